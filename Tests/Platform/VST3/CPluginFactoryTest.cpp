/*
 * Registers one small class with a plug-in factory and checks the factory through its interfaces:
 * identity, class descriptions, object creation and its own lifetime. Objects are reference
 * counted by hand, so each test releases what it was given, and the final release destroys the
 * factory. The created objects keep a global count of those alive, which shows whether the factory
 * let go of its own reference.
 */
#include <cstring>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "Platform/VST3/CPluginFactory.h"
#include "Platform/VST3/IComponent.h"

namespace Velmor::Platform::VST3
{
namespace
{

constexpr InterfaceId kClassId = MakeInterfaceId(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
constexpr InterfaceId kOtherId = MakeInterfaceId(0xFFFFFFFF, 0, 0, 1);

// Counts the objects alive, so a test sees whether the factory released what it created.
int gAlive = 0;

// Answers to FUnknown alone, so a request for any other interface fails after the object was
// already created. It starts with one reference, which belongs to whoever created it.
class CPlainObject final : public FUnknown
{
public:
    CPlainObject() { ++gAlive; }
    tresult queryInterface(const TUID interfaceId, void** obj) override
    {
        if (IsSameId(interfaceId, FUnknown::iid))
        {
            // The caller receives a reference of its own and has to release it.
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++mCount; }
    uint32 release() override
    {
        // Kept in a local because mCount no longer exists once the object has deleted itself.
        const uint32 count = --mCount;
        if (count == 0)
            delete this;
        return count;
    }

private:
    // Private, so that only release can destroy an object.
    ~CPlainObject() { --gAlive; }
    uint32 mCount = 1;
};

FUnknown* CreatePlain(void*)
{
    return new CPlainObject;
}

// Taking the array by reference supplies its size. At most N - 1 characters are copied over the
// zeros, so a text that is too long is cut and still ends with a zero.
template <std::size_t N>
void Copy(char (&target)[N], const char* text)
{
    std::memset(target, 0, N);
    std::strncpy(target, text, N - 1);
}

PClassInfo2 MakeClassInfo()
{
    PClassInfo2 info{};
    std::memcpy(info.cid, kClassId.data(), 16);
    info.cardinality = kManyInstances;
    Copy(info.category, kVstAudioEffectClass);
    Copy(info.name, "Caf\xE9 Gain");
    Copy(info.subCategories, "Fx|Distortion");
    Copy(info.vendor, "Vendor");
    Copy(info.version, "1.2.3");
    Copy(info.sdkVersion, "VST 3.6.13");
    return info;
}

// The caller owns the one reference and must release it.
CPluginFactory* MakeFactory()
{
    PFactoryInfo info{};
    Copy(info.vendor, "Vendor");
    info.flags = kUnicode;
    auto* factory = new CPluginFactory(info);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a pointer.
    EXPECT_TRUE(factory->RegisterClass(MakeClassInfo(), &CreatePlain));
    return factory;
}

std::u16string Text(const char16* text)
{
    return std::u16string(text);
}

TEST(CPluginFactory, AnswersEveryFactoryGenerationAsOneObject)
{
    CPluginFactory* factory = MakeFactory();
    for (const InterfaceId* id : {&FUnknown::iid, &IPluginFactory::iid, &IPluginFactory2::iid, &IPluginFactory3::iid})
    {
        void* obj = nullptr;
        ASSERT_EQ(factory->queryInterface(id->data(), &obj), kResultOk);
        EXPECT_EQ(obj, static_cast<IPluginFactory3*>(factory));
        // Gives back the reference from the successful query; otherwise the last release in this
        // test would not return 0.
        factory->release();
    }
    // Starts non-null to show that a failed query clears the pointer.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->queryInterface(IComponent::iid.data(), &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(factory->release(), 0u);
}

TEST(CPluginFactory, DescribesItsClassInEveryGeneration)
{
    CPluginFactory* factory = MakeFactory();
    ASSERT_EQ(factory->countClasses(), 1);

    PClassInfo info1{};
    ASSERT_EQ(factory->getClassInfo(0, &info1), kResultOk);
    EXPECT_EQ(std::memcmp(info1.cid, kClassId.data(), 16), 0);
    EXPECT_EQ(info1.cardinality, kManyInstances);
    EXPECT_STREQ(info1.category, "Audio Module Class");

    PClassInfo2 info2{};
    ASSERT_EQ(factory->getClassInfo2(0, &info2), kResultOk);
    EXPECT_STREQ(info2.subCategories, "Fx|Distortion");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.6.13");

    // Each byte becomes one unit, so a Latin-1 byte keeps its code.
    PClassInfoW wide{};
    ASSERT_EQ(factory->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(Text(wide.name), u"Caf\u00E9 Gain");
    EXPECT_EQ(Text(wide.vendor), u"Vendor");
    EXPECT_EQ(Text(wide.version), u"1.2.3");
    EXPECT_EQ(Text(wide.sdkVersion), u"VST 3.6.13");
    EXPECT_STREQ(wide.category, "Audio Module Class");
    EXPECT_STREQ(wide.subCategories, "Fx|Distortion");

    // With one class registered, these are the nearest indices outside either end.
    for (int32 index : {-1, 1})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(factory->getClassInfo(index, &info1), kInvalidArgument);
        EXPECT_EQ(factory->getClassInfo2(index, &info2), kInvalidArgument);
        EXPECT_EQ(factory->getClassInfoUnicode(index, &wide), kInvalidArgument);
    }
    EXPECT_EQ(factory->getClassInfo2(0, nullptr), kInvalidArgument);
    factory->release();
}

TEST(CPluginFactory, UnicodeClassIsNotDescribedIn8Bit)
{
    PFactoryInfo info{};
    auto* factory = new CPluginFactory(info);
    PClassInfoW wide{};
    std::memcpy(wide.cid, kClassId.data(), 16);
    // U+0416 does not fit in one byte, so this name has no 8-bit form.
    wide.name[0] = u'\u0416';
    ASSERT_TRUE(factory->RegisterClass(wide, &CreatePlain));

    PClassInfo2 info2;
    // The filler shows that the refused call clears the struct and does not leave it as it was.
    std::memset(&info2, 0x55, sizeof(info2));
    EXPECT_EQ(factory->getClassInfo2(0, &info2), kResultFalse);
    EXPECT_EQ(info2.cid[0], 0);
    PClassInfoW back{};
    ASSERT_EQ(factory->getClassInfoUnicode(0, &back), kResultOk);
    EXPECT_EQ(back.name[0], u'\u0416');
    factory->release();
}

TEST(CPluginFactory, CreatesOnlyKnownClassesWithKnownInterfaces)
{
    CPluginFactory* factory = MakeFactory();
    const struct
    {
        const char* name;
        const InterfaceId& cid;
        const InterfaceId& iid;
        tresult result;
    } cases[] = {
        {"known class and interface", kClassId, FUnknown::iid, kResultOk},
        {"interface the object lacks", kClassId, IComponent::iid, kNoInterface},
        {"unknown class", kOtherId, FUnknown::iid, kNoInterface},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->createInstance(c.cid.data(), c.iid.data(), &obj), c.result);
        if (c.result == kResultOk)
        {
            ASSERT_NE(obj, nullptr);
            // The object starts with one reference and the query adds a second. The factory must
            // drop the first, so that the single release below brings the count to 0 and destroys
            // the object.
            EXPECT_EQ(gAlive, 1);
            static_cast<FUnknown*>(obj)->release();
        }
        else
        {
            EXPECT_EQ(obj, nullptr);
        }
        // Also holds for the interface the object lacks: the object was created, so the factory
        // has to destroy it when the query fails.
        EXPECT_EQ(gAlive, 0);
    }
    EXPECT_EQ(factory->createInstance(kClassId.data(), FUnknown::iid.data(), nullptr), kInvalidArgument);
    factory->release();
}

TEST(CPluginFactory, LastReleaseClearsItsOwnerSlot)
{
    std::mutex lock;
    CPluginFactory* slot = MakeFactory();
    slot->SetOwnerSlot(&slot, lock);
    // Brings the count to 2, so the first release leaves the slot alone and the second one empties
    // it.
    EXPECT_TRUE(slot->TryAddRef());
    slot->release();
    EXPECT_NE(slot, nullptr);
    slot->release();
    EXPECT_EQ(slot, nullptr);
}

} // namespace
} // namespace Velmor::Platform::VST3
