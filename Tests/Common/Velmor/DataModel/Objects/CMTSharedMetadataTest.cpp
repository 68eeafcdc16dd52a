/*
 * Exercises a metadata container that keeps named objects, passes them out directly or as proxies,
 * and lets added factories answer before its own objects do. Adders put objects under fixed names;
 * the tests then look them up by name plus an identifier that selects kind and access. What
 * GetObject returns belongs to the caller, while what FindObject returns stays with the container.
 * Later tests follow copying: copies read common objects until one hands something out, and from
 * then on its writes stay apart from the others. Two tests run clones on or against other threads.
 */
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"

#include "ModelTestObjects.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/DataModel/MetadataItems.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Velmor::Containers::IConstValueIterator;
using Velmor::DataModel::TCaptureObjectKind;
using Velmor::DataModel::TICaptureObject;
using Velmor::DataModel::TIConstCaptureObject;
using Velmor::DataModel::Objects::CMTSharedMetadata;
using Velmor::DataModel::Objects::IConstParamInfo;
using Velmor::DataModel::Objects::IConstStringInfo;
using Velmor::DataModel::Testing::CNameIterator;
using Velmor::DataModel::Testing::Names;
using Velmor::DataModel::Testing::TextOf;
using Velmor::Runtime::IClonableNamedObjectsFactory;

namespace
{

using ParamKind = TCaptureObjectKind<IConstParamInfo>;
using StringKind = TCaptureObjectKind<IConstStringInfo>;
using IConstParam = TIConstCaptureObject<double, IConstParamInfo>;
using IParam = TICaptureObject<double, IConstParamInfo>;
using IConstString = TIConstCaptureObject<const char*, IConstStringInfo>;

// Borrows the read-only interface of a named object, so the result must not be deleted and is
// valid no longer than the metadata. An unknown name gives null. FindObject counts as handing an
// object out, so calling this on a copy ends its sharing.
const IConstParam* ConstParam(const CMTSharedMetadata& metadata, const char* name)
{
    const auto* object = metadata.FindObject(name);
    return object ? static_cast<const IConstParam*>(object->QueryInterface(ParamKind::ConstObjectId)) : nullptr;
}

// Same lookup through the writable identifier. FindObject yields a pointer to const, hence the
// const_cast; an object with read-only access is still held back, because it does not answer
// ParamKind::ObjectId.
IParam* WritableParam(const CMTSharedMetadata& metadata, const char* name)
{
    auto* object = const_cast<Velmor::Runtime::IDynamicObject*>(metadata.FindObject(name));
    return object ? static_cast<IParam*>(object->QueryInterface(ParamKind::ObjectId)) : nullptr;
}

/** Knows one name and answers a new string holding its tag for it. */
class CTaggedFactory : public IClonableNamedObjectsFactory
{
public:
    CTaggedFactory(std::string name, std::string tag) : mName(std::move(name)), mTag(std::move(tag)) {}
    void* GetObject(const char* name, const char*, void*) const override
    {
        // The identifier is ignored, so the name alone decides. Each hit allocates a new string
        // that the caller must delete as std::string.
        return name != nullptr && mName == name ? new std::string(mTag) : nullptr;
    }
    bool HasObject(const char* name, const char*) const override { return name != nullptr && mName == name; }
    IConstValueIterator<const char*>* GetNames() const override { return new CNameIterator({mName}); }
    IClonableNamedObjectsFactory* Clone() const override { return new CTaggedFactory(mName, mTag); }

private:
    std::string mName;
    std::string mTag;
};

} // namespace

TEST(CMTSharedMetadata, StandardParamsCarryTheirInfoValueAndText)
{
    struct Case
    {
        const char* label;
        // Captureless lambdas convert to this plain function pointer, so a row can name an adder
        // together with its argument.
        void (*add)(CMTSharedMetadata&);
        const char* name;
        bool writable;
        const char* infoName;
        const char* comment;
        double max;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"const locked", [](CMTSharedMetadata& m) { m.AddConstLockedParam(); }, "locked", false, "Locked",
         "Item is Locked when loading presets", 1, 1, "On"},
        {"locked off", [](CMTSharedMetadata& m) { m.AddLockedParam(false); }, "locked", true, "Locked",
         "If true, item is Locked when loading presets", 1, 0, "Off"},
        {"locked on", [](CMTSharedMetadata& m) { m.AddLockedParam(true); }, "locked", true, "Locked",
         "If true, item is Locked when loading presets", 1, 1, "On"},
        {"is reference", [](CMTSharedMetadata& m) { m.AddIsReferenceParam(); }, "is_reference", false,
         "Is Reference Type", "Object can be cloned without much memory usage", 1, 1, "Yes"},
        {"max slope", [](CMTSharedMetadata& m) { m.AddMaxSlopeParam(10); }, "max_slope", false, "Max Parameter Slope",
         "", 10, 10, "10.00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        CMTSharedMetadata metadata;
        c.add(metadata);
        EXPECT_TRUE(metadata.HasObject(c.name, ParamKind::ConstObjectId)); // writable ones read too
        EXPECT_EQ(metadata.HasObject(c.name, ParamKind::ObjectId), c.writable);
        // A writable row is fetched through the writable identifier and then converted to its
        // read-only base, so both kinds of row share the checks below. Asking WritableParam for a
        // read-only row would give null.
        const IConstParam* param = c.writable ? static_cast<const IConstParam*>(WritableParam(metadata, c.name))
                                              : ConstParam(metadata, c.name);
        ASSERT_NE(param, nullptr);
        const IConstParamInfo& info = param->GetInfo();
        EXPECT_STREQ(info.GetName(), c.infoName);
        EXPECT_STREQ(info.GetComment(), c.comment);
        EXPECT_STREQ(info.GetUnit(), "");
        EXPECT_EQ(info.GetMinValue(), 0.0);
        EXPECT_EQ(info.GetMaxValue(), c.max);
        EXPECT_EQ(param->GetValue(), c.value);
        EXPECT_EQ(TextOf(*param), c.text);
    }
}

TEST(CMTSharedMetadata, ContextStringsHoldTheGivenTextWithTheirAccess)
{
    CMTSharedMetadata metadata;
    ASSERT_NE(metadata.AddLockContextString("Preset;Undo"), nullptr);
    ASSERT_NE(metadata.AddPersistenceContextString("Session"), nullptr);

    EXPECT_TRUE(metadata.HasObject("lock_context", StringKind::ObjectId));
    EXPECT_TRUE(metadata.HasObject("persistence_context", StringKind::ConstObjectId));
    EXPECT_FALSE(metadata.HasObject("persistence_context", StringKind::ObjectId));
    // A known name is not enough: the identifier must also fit the kind of object. Here a string
    // is asked for as a parameter.
    EXPECT_FALSE(metadata.HasObject("lock_context", ParamKind::ConstObjectId));
    EXPECT_FALSE(metadata.HasObject("missing", StringKind::ConstObjectId));

    const auto* persistence = static_cast<const IConstString*>(
        metadata.FindObject("persistence_context")->QueryInterface(StringKind::ConstObjectId));
    EXPECT_STREQ(persistence->GetValue(), "Session");
    EXPECT_STREQ(persistence->GetInfo().GetName(), "Persistence Context");
    // The lock context is writable, so it is read back through the writable identifier, unlike the
    // persistence context above, which offers read-only access.
    const auto* lockContext = static_cast<const TICaptureObject<const char*, IConstStringInfo>*>(
        metadata.FindObject("lock_context")->QueryInterface(StringKind::ObjectId));
    EXPECT_STREQ(lockContext->GetValue(), "Preset;Undo");
    EXPECT_STREQ(lockContext->GetInfo().GetName(), "Lock Context");
}

TEST(CMTSharedMetadata, TakenNameIsRefusedAndTheFirstObjectKept)
{
    CMTSharedMetadata metadata;
    auto* first = metadata.AddLockedParam(false);
    ASSERT_NE(first, nullptr);
    // The name decides, not the access: a read-only lock is refused because the writable one
    // already holds "locked". Code that adds twice must be ready for null.
    EXPECT_EQ(metadata.AddConstLockedParam(), nullptr);
    ASSERT_NE(metadata.AddLockContextString("x"), nullptr);
    EXPECT_EQ(metadata.AddLockContextString("y"), nullptr);
    // Both sides are brought to IParam* first, since a pointer to a derived object and one to its
    // base can hold different addresses.
    EXPECT_EQ(WritableParam(metadata, "locked"), static_cast<IParam*>(first));
    EXPECT_EQ(first->GetValue(), 0.0);
}

TEST(CMTSharedMetadata, CloneKeepsAccessAndCurrentValuesAndIsIndependent)
{
    CMTSharedMetadata source;
    // Values are changed after adding, so they differ from the adders' arguments: 0 becomes 1,
    // "Preset" becomes "Preset;Undo" and 4 becomes 2.5. A clone rebuilt from the arguments would
    // fail below. The adder returns a settable object even for the slope, which lookups offer as
    // read-only.
    source.AddLockedParam(false)->SetValue(1.0);
    source.AddLockContextString("Preset")->SetValue("Preset;Undo");
    source.AddMaxSlopeParam(4)->SetValue(2.5);

    std::unique_ptr<IClonableNamedObjectsFactory> cloned(source.Clone());
    const auto& copy = dynamic_cast<const CMTSharedMetadata&>(*cloned);

    IParam* locked = WritableParam(copy, "locked");
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->GetValue(), 1.0);
    EXPECT_STREQ(locked->GetInfo().GetComment(), "If true, item is Locked when loading presets");
    EXPECT_TRUE(copy.HasObject("lock_context", StringKind::ObjectId));
    const auto* slope = ConstParam(copy, "max_slope");
    ASSERT_NE(slope, nullptr);
    EXPECT_FALSE(copy.HasObject("max_slope", ParamKind::ObjectId));
    EXPECT_EQ(slope->GetValue(), 2.5);
    // The limit stays at the 4 given to the adder while the value is 2.5, so info and value are
    // copied separately.
    EXPECT_EQ(slope->GetInfo().GetMaxValue(), 4.0);

    // Clearing the lock in the copy must leave the source at 1.
    locked->SetValue(0.0);
    EXPECT_EQ(WritableParam(source, "locked")->GetValue(), 1.0);
}

TEST(CMTSharedMetadata, FurtherFactoriesAnswerFirstAndNameLast)
{
    CMTSharedMetadata metadata;
    metadata.AddLockedParam(false);
    // GetObject returns an untyped pointer to something new. The cast has to name the interface
    // that the identifier stands for, and the unique_ptr then owns it.
    std::unique_ptr<IParam> own(static_cast<IParam*>(metadata.GetObject("locked", ParamKind::ObjectId, nullptr)));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetValue(), 0.0);
    EXPECT_EQ(Names(metadata), std::vector<std::string>{"locked"});

    // The argument is a temporary that is gone after this statement, so the metadata has to keep a
    // copy of its own for the queries below.
    metadata.AddMetadataFactory(CTaggedFactory("locked", "loader"));
    // Casting to std::string is right only because the added factory answers before the metadata's
    // own lock. If that order were reversed, this would treat a parameter proxy as a string.
    std::unique_ptr<std::string> answer(
        static_cast<std::string*>(metadata.GetObject("locked", ParamKind::ObjectId, nullptr)));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(*answer, "loader");
    EXPECT_TRUE(metadata.HasObject("locked", "{any}"));
    // Names are joined without removing duplicates: one "locked" comes from the own object and one
    // from the added factory.
    EXPECT_EQ(Names(metadata), (std::vector<std::string>{"locked", "locked"}));

    std::unique_ptr<IClonableNamedObjectsFactory> copy(metadata.Clone());
    // The clone carries the added factory along, so it gives the same answer as its source.
    std::unique_ptr<std::string> copied(static_cast<std::string*>(copy->GetObject("locked", "{any}", nullptr)));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(*copied, "loader");
}

TEST(CMTSharedMetadata, OwnObjectsAreHandedOutAsProxiesOfTheirAccess)
{
    CMTSharedMetadata constLocked;
    constLocked.AddConstLockedParam();
    EXPECT_TRUE(constLocked.HasObject("locked", ParamKind::ConstObjectId));
    EXPECT_FALSE(constLocked.HasObject("locked", ParamKind::ObjectId));
    EXPECT_EQ(constLocked.GetObject("locked", ParamKind::ObjectId, nullptr), nullptr);
    std::unique_ptr<IConstParam> constProxy(
        static_cast<IConstParam*>(constLocked.GetObject("locked", ParamKind::ConstObjectId, nullptr)));
    ASSERT_NE(constProxy, nullptr);
    EXPECT_NE(constProxy.get(), ConstParam(constLocked, "locked")); // a proxy, never the object
    EXPECT_EQ(constProxy->GetValue(), 1.0);
    EXPECT_EQ(TextOf(*constProxy), "On");

    CMTSharedMetadata writable;
    writable.AddLockedParam(false);
    std::unique_ptr<IParam> proxy(static_cast<IParam*>(writable.GetObject("locked", ParamKind::ObjectId, nullptr)));
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(TextOf(*proxy), "Off");
    // Trace of both directions: the proxy writes 1 and the object reads 1, then the object is set
    // to 0 and the proxy reads 0.
    proxy->SetValue(1.0);
    EXPECT_EQ(WritableParam(writable, "locked")->GetValue(), 1.0);
    WritableParam(writable, "locked")->SetValue(0.0);
    EXPECT_EQ(proxy->GetValue(), 0.0); // a proxy without a thread of its own reads when asked
}

TEST(CMTSharedMetadata, CloneWhileAnotherThreadWritesSeesAWholeValue)
{
    CMTSharedMetadata source;
    auto* locked = source.AddLockedParam(false);
    auto* context = source.AddLockContextString("Preset");
    std::atomic<bool> stop{false};
    // The writer captures by reference, so source, both pointers and the flag have to outlive it.
    // It keeps using pointers obtained before cloning starts, which is the situation a clone has
    // to cope with.
    std::thread writer([&] {
        for (int i = 0; !stop.load(); ++i)
        {
            locked->SetValue(i % 2);
            context->SetValue(i % 2 ? "Preset;Undo" : "Preset");
        }
    });
    for (int i = 0; i < 50; ++i)
    {
        std::unique_ptr<IClonableNamedObjectsFactory> copy(source.Clone());
        const auto& metadata = dynamic_cast<const CMTSharedMetadata&>(*copy);
        const double value = WritableParam(metadata, "locked")->GetValue();
        // Lock and text are checked separately. They are written by two calls, so a clone made
        // between these may pair a new lock with an old text.
        EXPECT_TRUE(value == 0.0 || value == 1.0);
        // The characters are copied into a std::string, so both comparisons and the failure
        // message work on one fixed text.
        const std::string text =
            static_cast<const IConstString*>(metadata.FindObject("lock_context")->QueryInterface(StringKind::ObjectId))
                ->GetValue();
        EXPECT_TRUE(text == "Preset" || text == "Preset;Undo") << text;
    }
    // The flag is set before joining because the writer loops until it sees it; join would
    // otherwise wait forever.
    stop = true;
    writer.join();
}

namespace
{

/** A copy of metadata with a writable lock and a slope, as built: its copies share its objects. */
CMTSharedMetadata SharedLockAndSlope()
{
    CMTSharedMetadata built;
    built.AddLockedParam(false);
    built.AddMaxSlopeParam(4);
    // A copy is returned, not the built object: the adders have already handed out pointers into
    // that one, and the "adder" case below shows that this ends sharing.
    return CMTSharedMetadata(built);
}

// Reads the number without handing an object out, so it leaves sharing as it is, unlike
// WritableParam. The fallback of -1 lies outside the lock's range of 0 to 1, so a missing value
// fails comparisons with either.
double Locked(const IClonableNamedObjectsFactory& metadata)
{
    return Velmor::DataModel::ReadMetadataNumber(metadata, "locked").value_or(-1.0);
}

} // namespace

// Every parameter description of every instance carries a copy: one is its interfaces, the body
// it shares and a guard word, not a mutex of its own besides.
TEST(CMTSharedMetadata, ACopyIsItsSharedBodyAndAGuardWord)
{
    // A shared_ptr has the same size for int as for the real body in common implementations. With
    // 8-byte interfaces, a 16-byte shared_ptr and 8-byte pointers, the limit is 8 + 8 + 16 + 8 =
    // 40 bytes.
    EXPECT_LE(sizeof(CMTSharedMetadata),
              sizeof(IClonableNamedObjectsFactory) + sizeof(Velmor::DataModel::IReadableNamedObjects) +
                  sizeof(std::shared_ptr<int>) + sizeof(void*));
}

TEST(CMTSharedMetadata, CopiesShareTheirObjectsUntilOneHandsOneOutAndNoWriteReachesAnother)
{
    struct Case
    {
        const char* label;
        // One way of letting something out of the copy. Each is expected to end sharing, even
        // where the result is read-only or dropped.
        void (*handOut)(CMTSharedMetadata&);
    };
    const Case cases[] = {
        {"writable proxy",
         [](CMTSharedMetadata& m) {
             // The proxy is deleted at once, yet the copy must still report that it no longer
             // shares: releasing what was handed out does not restore sharing.
             delete static_cast<IParam*>(m.GetObject("locked", ParamKind::ObjectId, nullptr));
         }},
        {"read-only proxy",
         [](CMTSharedMetadata& m) {
             delete static_cast<IConstParam*>(m.GetObject("max_slope", ParamKind::ConstObjectId, nullptr));
         }},
        {"found object", [](CMTSharedMetadata& m) { (void)m.FindObject("max_slope"); }},
        {"lock", [](CMTSharedMetadata& m) { (void)m.GetLock(); }},
        {"adder", [](CMTSharedMetadata& m) { (void)m.AddIsReferenceParam(); }},
        {"further factory", [](CMTSharedMetadata& m) { m.AddMetadataFactory(CTaggedFactory("tag", "x")); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Built anew for each case, because handing out changes the state of the copy.
        const CMTSharedMetadata source = SharedLockAndSlope();
        CMTSharedMetadata a(source);
        std::unique_ptr<IClonableNamedObjectsFactory> b(a.Clone());
        ASSERT_TRUE(a.SharesObjects());

        // Reading leaves them shared.
        EXPECT_EQ(Locked(a), 0.0);
        EXPECT_EQ(Velmor::DataModel::ReadMetadataNumber(a, "max_slope"), 4.0);
        EXPECT_TRUE(a.HasObject("locked", ParamKind::ObjectId));
        EXPECT_EQ(Names(a), (std::vector<std::string>{"locked", "max_slope"}));
        EXPECT_TRUE(a.SharesObjects());

        c.handOut(a);
        EXPECT_FALSE(a.SharesObjects());
        // WritableParam hands an object out too, which is why it comes after the SharesObjects
        // check; before it, it would hide a case that failed to end sharing.
        WritableParam(a, "locked")->SetValue(1.0);
        EXPECT_EQ(Locked(a), 1.0);
        EXPECT_EQ(Locked(*b), 0.0);
        EXPECT_EQ(Locked(source), 0.0);

        // A copy of one that handed objects out has its own, and later writes stay apart.
        std::unique_ptr<IClonableNamedObjectsFactory> c2(a.Clone());
        // Cloning does not make the original share again. The clone takes the value of that
        // moment: it reads 1, and still reads 1 after the original goes back to 0.
        EXPECT_FALSE(a.SharesObjects());
        EXPECT_EQ(Locked(*c2), 1.0);
        WritableParam(a, "locked")->SetValue(0.0);
        EXPECT_EQ(Locked(*c2), 1.0);
        EXPECT_EQ(Velmor::DataModel::ReadMetadataNumber(*c2, "max_slope"), 4.0);
    }
}

TEST(CMTSharedMetadata, CopiesMadeWrittenAndDroppedOnSeveralThreadsStayApart)
{
    const CMTSharedMetadata source = SharedLockAndSlope();
    std::vector<std::thread> threads;
    // Threads count mismatches here, and the main thread checks the total once they have finished.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&source, &failures, t] {
            for (int i = 0; i < 200; ++i)
            {
                std::unique_ptr<IClonableNamedObjectsFactory> copy(source.Clone());
                std::unique_ptr<IClonableNamedObjectsFactory> reader(copy->Clone());
                if (Locked(*copy) != 0.0)
                    ++failures;
                // Adding the thread number staggers the writes: in the same round, even threads
                // write while odd ones just read. Each thread writes in 100 of its 200 rounds.
                if ((i + t) % 2 == 0)
                {
                    // The proxy lives in this block, so it is released before the copy it came
                    // from.
                    std::unique_ptr<IParam> lock(
                        static_cast<IParam*>(copy->GetObject("locked", ParamKind::ObjectId, nullptr)));
                    lock->SetValue(1.0);
                    if (Locked(*copy) != 1.0 || Locked(*reader) != 0.0)
                        ++failures;
                }
                reader.reset();
            }
        });
    // Joining comes before the checks because the threads use source and failures by reference,
    // and the total is final only after the last one ends.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(Locked(source), 0.0);
}
