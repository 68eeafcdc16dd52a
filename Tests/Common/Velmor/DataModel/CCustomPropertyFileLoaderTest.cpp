/*
 * Checks how a file path is turned into a loader name, looked up in a property's metadata and used
 * to load a value into that property. Fake metadata creates fake loaders, and both write to one
 * log that the tests compare afterwards. The log therefore has to outlive the metadata, the
 * loaders and the initializer. A last test covers the factory template that offers a single loader
 * class under one name.
 */
#include "Velmor/DataModel/CCustomPropertyFileLoader.h"

#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInit.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"
#include "Velmor/DataModel/Objects/TClassObjectFactory.h"
#include "Velmor/Runtime/CObjectsFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velmor::DataModel
{
namespace
{

using Objects::IDynamicPropertyValue;
using Objects::IDynamicPropertyValueLoader;

/** A property value that remembers the file it came from. */
class CPathValue final : public IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{3A6E2C51-0C7B-4B8E-9F0D-6E1A4F2B7C90}";

    explicit CPathValue(std::string path = {}) : path(std::move(path)) {}
    // Answers to its own class id alone and hands out a CPathValue pointer as void, so callers
    // must cast the result back to exactly that type.
    void* QueryInterface(const char* id) override { return Runtime::AreIdsEqual(id, ClassId) ? this : nullptr; }
    const void* QueryInterface(const char* id) const override
    {
        return Runtime::AreIdsEqual(id, ClassId) ? this : nullptr;
    }
    IDynamicPropertyValue* Clone() const override { return new CPathValue(*this); }
    bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        // A value of another class answers null here and so compares as unequal.
        const auto* value = static_cast<const CPathValue*>(other.QueryInterface(ClassId));
        return value != nullptr && value->path == path;
    }
    const char* GetTypeId() const override { return ClassId; }
    // Reports success without writing the path, so a value does not survive a round trip through a
    // stream.
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

    std::string path;
};

struct SLoaderLog
{
    std::vector<std::string> asked;    // loader names the metadata was asked for
    std::vector<std::string> loadedBy; // names of the loaders that ran
    int hooksRun = 0;
    // Raised by the constructor of CLoggingLoader and lowered by its destructor, so zero means
    // that each loader created so far has been deleted.
    int loadersAlive = 0;
};

class CLoggingLoader final : public IDynamicPropertyValueLoader
{
public:
    CLoggingLoader(SLoaderLog& log, std::string name, bool succeeds)
        : mLog(log), mName(std::move(name)), mSucceeds(succeeds)
    {
        ++mLog.loadersAlive;
    }
    ~CLoggingLoader() override { --mLog.loadersAlive; }

    IDynamicPropertyValue* LoadValue(const char* path, IValueHook* hook) override
    {
        // Recorded before the outcome is decided, so a failing loader shows up in the log too.
        mLog.loadedBy.push_back(mName);
        if (!mSucceeds)
            return nullptr;
        auto* value = new CPathValue(path);
        // The hook sees the finished value before the caller receives it.
        if (hook != nullptr)
            hook->Execute(value);
        return value;
    }

private:
    SLoaderLog& mLog;
    std::string mName;
    bool mSucceeds;
};

/** Metadata with loaders under chosen names; a name in failing gives a loader that loads nothing. */
class CLoaderMetadata final : public Runtime::IClonableNamedObjectsFactory
{
public:
    CLoaderMetadata(SLoaderLog& log, std::set<std::string> names, std::set<std::string> failing = {})
        : mLog(&log), mNames(std::move(names)), mFailing(std::move(failing))
    {
    }
    void* GetObject(const char* name, const char* interfaceId, void*) const override
    {
        // Logged before the lookup, so names without a loader are recorded as well. This is what
        // makes the fallback order visible to the tests.
        mLog->asked.push_back(name);
        if (!HasObject(name, interfaceId))
            return nullptr;
        // Held as the interface type before it becomes a void pointer, because the receiver casts
        // it back to that interface and not to CLoggingLoader.
        IDynamicPropertyValueLoader* loader = new CLoggingLoader(*mLog, name, mFailing.count(name) == 0);
        return loader;
    }
    bool HasObject(const char* name, const char* interfaceId) const override
    {
        return mNames.count(name) != 0 && Runtime::AreIdsEqual(interfaceId, IDynamicPropertyValueLoader::InterfaceId);
    }
    Containers::IConstValueIterator<const char*>* GetNames() const override { return nullptr; }
    IClonableNamedObjectsFactory* Clone() const override { return new CLoaderMetadata(*this); }

private:
    // Clone copies this pointer, so clones write to the same log.
    SLoaderLog* mLog;
    std::set<std::string> mNames;
    std::set<std::string> mFailing;
};

// Stands in for a property initializer: it counts its runs and reports the connected info through
// a reference to the test's own variable, which must outlive it.
class CCountingInit final : public Objects::ICustomPropertyInit
{
public:
    explicit CCountingInit(SLoaderLog& log, const Objects::IConstCustomPropertyInfo*& connected)
        : mLog(log), mConnected(connected)
    {
    }
    void Connect(const Objects::IConstCustomPropertyInfo* info) override { mConnected = info; }
    void Disconnect() override {}
    void Execute(IDynamicPropertyValue*) override { ++mLog.hooksRun; }

private:
    SLoaderLog& mLog;
    const Objects::IConstCustomPropertyInfo*& mConnected;
};

// Gives "(none)" when the property holds a value of another class, which is how the tests see that
// nothing was loaded.
std::string LoadedPath(const Objects::CCaptureCustomProperty& property)
{
    const auto* value = static_cast<const CPathValue*>(property.GetValue().QueryInterface(CPathValue::ClassId));
    return value != nullptr ? value->path : "(none)";
}

TEST(CCustomPropertyFileLoader, PicksTheLoaderByTheFileNamesExtension)
{
    // The name is the lower-cased extension plus "_file_loader", with "ANY_file_loader" asked next
    // if that one is missing: "room.aiff" asks for "aiff_file_loader", then for the general one.
    // The last dot counts, so "archive.tar.gz" gives "gz". In "/my.irs/impulse" the dot belongs to
    // a folder; the metadata offers "irs/impulse_file_loader" so that a search over the whole path
    // would be caught.
    const struct
    {
        const char* path;
        std::set<std::string> loaders;
        std::vector<std::string> asked;
        const char* loadedBy; // null: nothing loads
    } cases[] = {
        {"/irs/Voice.WAV", {"wav_file_loader", "ANY_file_loader"}, {"wav_file_loader"}, "wav_file_loader"},
        {"/irs/hall.Flac", {"flac_file_loader"}, {"flac_file_loader"}, "flac_file_loader"},
        {"/irs/room.aiff",
         {"wav_file_loader", "ANY_file_loader"},
         {"aiff_file_loader", "ANY_file_loader"},
         "ANY_file_loader"},
        {"/irs/room.aiff", {"wav_file_loader"}, {"aiff_file_loader", "ANY_file_loader"}, nullptr},
        {"/irs/archive.tar.gz", {"gz_file_loader"}, {"gz_file_loader"}, "gz_file_loader"},
        {"/irs/.wav", {"wav_file_loader"}, {"wav_file_loader"}, "wav_file_loader"},
        // No extension in the file's own name: nothing is asked.
        {"/irs/impulse", {"ANY_file_loader"}, {}, nullptr},
        {"/irs/impulse.", {"ANY_file_loader"}, {}, nullptr},
        {"/my.irs/impulse", {"irs/impulse_file_loader", "ANY_file_loader"}, {}, nullptr},
        {"", {"ANY_file_loader"}, {}, nullptr},
        {nullptr, {"ANY_file_loader"}, {}, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
        SLoaderLog log;
        // Declared before the property, which receives its address, so it is destroyed after it.
        CLoaderMetadata metadata(log, c.loaders);
        Objects::CCaptureCustomProperty property;
        property.GetInfoObject().SetMetadata(&metadata);
        CCustomPropertyFileLoader loader(property, nullptr);

        EXPECT_EQ(loader.LoadFile(c.path), c.loadedBy != nullptr);
        EXPECT_EQ(log.asked, c.asked);
        // The loader obtained from the metadata must be gone by the time LoadFile returns.
        EXPECT_EQ(log.loadersAlive, 0);
        if (c.loadedBy != nullptr)
        {
            EXPECT_EQ(log.loadedBy, std::vector<std::string>{c.loadedBy});
            EXPECT_EQ(LoadedPath(property), c.path);
        }
        else
        {
            EXPECT_EQ(LoadedPath(property), "(none)");
        }
    }
}

TEST(CCustomPropertyFileLoader, FailingLoaderOrNoMetadataLeavesTheValue)
{
    SLoaderLog log;
    Objects::CCaptureCustomProperty property;
    CCustomPropertyFileLoader loader(property, nullptr);
    EXPECT_FALSE(loader.LoadFile("/a.wav")); // no metadata yet

    // The file loader already exists at this point, so the load below works only if the metadata
    // is looked up later than in the constructor.
    CLoaderMetadata metadata(log, {"wav_file_loader", "flac_file_loader"}, {"flac_file_loader"});
    property.GetInfoObject().SetMetadata(&metadata);
    ASSERT_TRUE(loader.LoadFile("/a.wav"));
    // The flac loader is found and runs but returns null, so the value from the earlier load has
    // to stay.
    EXPECT_FALSE(loader.LoadFile("/b.flac"));
    EXPECT_EQ(LoadedPath(property), "/a.wav");
    EXPECT_EQ(log.loadersAlive, 0);
}

TEST(CCustomPropertyFileLoader, ConnectsItsInitializerAndHandsItToTheLoader)
{
    SLoaderLog log;
    const Objects::IConstCustomPropertyInfo* connected = nullptr;
    Objects::CCaptureCustomProperty property;
    CLoaderMetadata metadata(log, {"wav_file_loader"});
    property.GetInfoObject().SetMetadata(&metadata);
    CCustomPropertyFileLoader loader(property, new CCountingInit(log, connected));

    ASSERT_TRUE(loader.LoadFile("/x.wav"));
    EXPECT_EQ(connected, &property.GetInfo());
    // CLoggingLoader runs its hook once per successful load, so 1 shows that the initializer ran
    // and was not run a second time.
    EXPECT_EQ(log.hooksRun, 1);
}

TEST(TClassObjectFactory, MakesItsClassOnlyUnderItsExactName)
{
    struct CDefaultLoader final : IDynamicPropertyValueLoader
    {
        IDynamicPropertyValue* LoadValue(const char*, IValueHook*) override { return nullptr; }
    };
    const Objects::TClassObjectFactory<IDynamicPropertyValueLoader, CDefaultLoader> factory("wav_file_loader");
    // The clone goes through the same checks as the original, so it must carry over the registered
    // name.
    std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(factory.Clone());
    const Runtime::IClonableNamedObjectsFactory* factories[] = {&factory, clone.get()};
    for (const Runtime::IClonableNamedObjectsFactory* f : factories)
    {
        // The caller owns the object it gets from GetObject, hence the unique_ptr around the cast.
        std::unique_ptr<IDynamicPropertyValueLoader> made(static_cast<IDynamicPropertyValueLoader*>(
            f->GetObject("wav_file_loader", IDynamicPropertyValueLoader::InterfaceId, nullptr)));
        EXPECT_NE(made, nullptr);
        // The factory compares names with case, so lower-casing is up to whoever asks. A wrong
        // interface id or a null name also gives null.
        EXPECT_EQ(f->GetObject("WAV_file_loader", IDynamicPropertyValueLoader::InterfaceId, nullptr), nullptr);
        EXPECT_EQ(f->GetObject("wav_file_loader", IDynamicPropertyValue::InterfaceId, nullptr), nullptr);
        EXPECT_EQ(f->GetObject(nullptr, IDynamicPropertyValueLoader::InterfaceId, nullptr), nullptr);
        EXPECT_EQ(f->GetNames(), nullptr);
    }
}

} // namespace
} // namespace Velmor::DataModel
