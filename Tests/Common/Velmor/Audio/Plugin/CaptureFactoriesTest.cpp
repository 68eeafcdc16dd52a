/*
 * Checks how values pass between an audio thread and the other threads of a plug-in through
 * capture factories. Input factories take values from a writer, by copy or by taking them over,
 * and a reader picks up the latest one as a counted item; replaced items that may not be freed on
 * the spot wait in a release list. Output factories refer to values the DSP owns, announce changes
 * when published and make copies for readers. Instance counts, allocation counts and event counts
 * show who copied, freed or notified, and when. The last test runs both directions at once on two
 * threads.
 */
#include "Velmor/Audio/Plugin/Model/TConstMTCaptureObjectFactories.h"
#include "Velmor/Audio/Plugin/Model/TMTRefCountCaptureObjectFactories.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include "PluginTestSupport.h"
#include "Support/AllocationCounter.h"
#include "Support/AtOnce.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace Velmor;
using namespace Velmor::Audio::Plugin;
using namespace Velmor::DataModel::Objects;
using Velmor::Audio::Plugin::Testing::CEventCounter;
using Velmor::Audio::Plugin::Testing::TObjectList;
using Velmor::Testing::CAllocationCounter;

namespace
{

/** A property value that counts its live instances. */
class CCountedValue final : public IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{5E7B0B43-2E5D-4F55-9C59-0D6A3F0B1C11}";
    // Static, so the counts run on across tests and include the defaults held by property infos.
    // Tests therefore compare with a count taken earlier, not with a fixed number. Atomic because
    // some tests create and free values on other threads.
    static inline std::atomic<int> live{0};
    static inline std::atomic<int> clones{0};

    explicit CCountedValue(int value = 0) : value(value) { ++live; }
    ~CCountedValue() override { --live; }
    void* QueryInterface(const char* id) override { return std::strcmp(id, ClassId) == 0 ? this : nullptr; }
    const void* QueryInterface(const char* id) const override { return std::strcmp(id, ClassId) == 0 ? this : nullptr; }
    IDynamicPropertyValue* Clone() const override
    {
        ++clones;
        // Goes through the int constructor so that the copy is added to live. The implicit copy
        // constructor would not add it, while the destructor would still subtract it.
        return new CCountedValue(value);
    }
    bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        // A value of another class answers null for this id and so counts as unequal, without
        // being cast blindly.
        const auto* counted = static_cast<const CCountedValue*>(other.QueryInterface(ClassId));
        return counted != nullptr && counted->value == value;
    }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

    int value;
};

using CPropertyFactories = TMTRefCountCaptureObjectFactories<IConstCustomPropertyInfo>;
using CStringFactories = TMTRefCountCaptureObjectFactories<IConstStringInfo>;
using CPropertyItem = Core::IRefCountItem<const IDynamicPropertyValue&>;
using CStringItem = Core::IRefCountItem<const char*>;

// The item must not be null and must hold a CCountedValue, as the cast is not checked.
int ValueOf(const CPropertyItem* item)
{
    return static_cast<const CCountedValue&>(item->GetItem()).value;
}

/** A property info whose default is a counted value of 7. */
class CCountedPropertyInfo final : public DataModel::CObjectInfo, public virtual IConstCustomPropertyInfo
{
public:
    CCountedPropertyInfo() : DataModel::CObjectInfo("p") {}
    // The value stays a member of the info. It counts as one live instance for as long as the info
    // exists.
    const IDynamicPropertyValue* GetDefaultValue() const override { return &mDefault; }

private:
    CCountedValue mDefault{7};
};

// One property info and the lock that go with a factory list. Tests declare this before the
// factories, so it is destroyed after them and the references they were given stay valid.
struct SPropertyInputs
{
    SPropertyInputs() { infos.items.emplace_back(); }
    TObjectList<CCountedPropertyInfo, IConstCustomPropertyInfo> infos;
    System::CCriticalSection lock;
};

// A list of start values for output factories. A vector can't hold references, so for a reference
// type it stores reference_wrapper, which GetValue turns back into the reference to the same
// object; pointers are stored as they are.
template <class T>
class TValueList
{
public:
    int GetCount() const { return static_cast<int>(values.size()); }
    T GetValue(int index) const { return values[index]; }
    std::vector<std::conditional_t<std::is_reference_v<T>, std::reference_wrapper<std::remove_reference_t<T>>, T>>
        values;
};

} // namespace

TEST(TMTRefCountCaptureObjectFactory, HandsOnlyTheLatestValueAndFreesOffTheAudioThread)
{
    const int liveBefore = CCountedValue::live;
    {
        SPropertyInputs inputs;
        CPropertyFactories factories(inputs.infos, &inputs.lock);
        auto& factory = factories.GetFactory(0);
        CEventCounter changes(factory.GetValueChangedEventProvider());
        // The reader's slot. It starts as null, and each successful TakeChanged puts the newest
        // item in it and gives up the one it held before.
        CPropertyItem* held = nullptr;

        // The first intake hands the default over.
        EXPECT_TRUE(factory.TakeChanged(held));
        EXPECT_EQ(ValueOf(held), 7);
        EXPECT_FALSE(factory.TakeChanged(held));

        // Taken after the first intake, so it already covers the info's default and the factory's
        // 7. Value 2 is the one instance more: value 1 was replaced before a reader took it and
        // could be freed at once, while 7 has to stay for the reader.
        const int live = CCountedValue::live;
        factory.SetValue(CCountedValue(1));
        factory.SetValue(CCountedValue(2));
        EXPECT_EQ(changes.Get(), 2);
        EXPECT_EQ(CCountedValue::live, live + 1); // value 1 already gone; 7 is still held
        {
            // Taking a value is the audio thread's part, so it may not allocate, whether there is
            // something new or not.
            CAllocationCounter allocations;
            EXPECT_TRUE(factory.TakeChanged(held));
            EXPECT_FALSE(factory.TakeChanged(held));
            EXPECT_EQ(allocations.GetCount(), 0);
        }
        EXPECT_EQ(ValueOf(held), 2);
        EXPECT_EQ(CCountedValue::live, live + 1); // 7 is listed, not freed by the reader
        EXPECT_EQ(factory.GetReleaseListSize(), 1);
        // With 7 given up by the reader, this call frees it and the count falls back by one,
        // leaving value 2 in its place.
        factory.ReleaseUnusedValues();
        EXPECT_EQ(CCountedValue::live, live);
        EXPECT_EQ(factory.GetReleaseListSize(), 0);

        std::unique_ptr<IDynamicPropertyValue> copy(factory.CreateValue());
        EXPECT_EQ(static_cast<CCountedValue&>(*copy).value, 2);
        // The reader's own reference has to be given up by hand. Otherwise value 2 would outlive
        // the factories and the final count would be one too high.
        held->Release();
    }
    EXPECT_EQ(CCountedValue::live, liveBefore);
}

TEST(TMTRefCountCaptureObjectFactory, EqualWritesInstallNothing)
{
    SPropertyInputs inputs;
    CPropertyFactories factories(inputs.infos, &inputs.lock);
    auto& factory = factories.GetFactory(0);
    CPropertyItem* held = nullptr;
    ASSERT_TRUE(factory.TakeChanged(held));
    CEventCounter changes(factory.GetValueChangedEventProvider());
    const int clones = CCountedValue::clones;
    const int live = CCountedValue::live;

    // Equal to the default already in place. The comparison comes before the copy, so the clone
    // count does not move.
    factory.SetValue(CCountedValue(7));
    EXPECT_EQ(CCountedValue::clones, clones);
    EXPECT_FALSE(factory.HasChanged());
    // Ownership passes even when the value is not installed, so the factory must delete it here or
    // live would stay one higher.
    factory.AdoptValue(new CCountedValue(7)); // taken over and disposed of
    EXPECT_EQ(CCountedValue::live, live);
    EXPECT_EQ(changes.Get(), 0);
    EXPECT_FALSE(factory.HasChanged());
    factory.AdoptValue(new CCountedValue(8));
    EXPECT_TRUE(factory.TakeChanged(held));
    EXPECT_EQ(ValueOf(held), 8);
    EXPECT_EQ(changes.Get(), 1);
    held->Release();
}

TEST(TMTRefCountCaptureObjectFactory, NullTextIsTheEmptyTextAndAlwaysANewItem)
{
    TObjectList<CStringInfo, IConstStringInfo> infos;
    // The third argument is the default text, which the first intake hands over.
    infos.items.emplace_back("s", nullptr, "start");
    CStringFactories factories(infos, nullptr);
    auto& factory = factories.GetFactory(0);
    CStringItem* held = nullptr;
    ASSERT_TRUE(factory.TakeChanged(held));
    EXPECT_STREQ(held->GetItem(), "start");
    // Compared by content, so equal text installs nothing. Null is the exception, tested next.
    factory.SetValue("start");
    EXPECT_FALSE(factory.HasChanged());
    CEventCounter changes(factory.GetValueChangedEventProvider());
    // The second null arrives when the text is already empty, yet it still makes a new item and a
    // second event.
    for (int i = 0; i < 2; ++i)
    {
        factory.SetValue(nullptr);
        ASSERT_TRUE(factory.TakeChanged(held));
        EXPECT_STREQ(held->GetItem(), "");
    }
    EXPECT_EQ(changes.Get(), 2);
    char* copy = factory.CreateValue();
    EXPECT_STREQ(copy, "");
    delete[] copy;
    // Made with new[] as the factory takes over the array itself. The comparison of addresses
    // below would fail if it had made a copy.
    char* adopted = new char[4]{'a', 'b', 'c', 0};
    factory.AdoptValue(adopted);
    ASSERT_TRUE(factory.TakeChanged(held));
    EXPECT_EQ(held->GetItem(), adopted); // taken over, not copied
    held->Release();
}

TEST(TMTRefCountCaptureObjectFactory, BoundFactoryFreesOnlyOnItsThread)
{
    SPropertyInputs inputs;
    CPropertyFactories factories(inputs.infos, &inputs.lock);
    auto& factory = factories.GetFactory(0);
    // From here on replaced values may be freed on the test's thread alone.
    factory.BindReleaseThread(System::GetCurrentThreadHandle());
    // Writing 0, 1 and 2 replaces 7, 0 and 1, which makes three values to free. The writer is not
    // the bound thread, so they are listed, and its own release call leaves them there.
    std::thread writer([&] {
        for (int i = 0; i < 3; ++i)
            factory.SetValue(CCountedValue(i));
        factory.ReleaseUnusedValues();
    });
    writer.join();
    EXPECT_EQ(factory.GetReleaseListSize(), 3);
    const int live = CCountedValue::live;
    factory.ReleaseUnusedValues();
    EXPECT_EQ(factory.GetReleaseListSize(), 0);
    EXPECT_EQ(CCountedValue::live, live - 3);
    factory.UnbindReleaseThread();
    // Without a bound thread the writer may free what it replaces: value 2 goes at once and the
    // list stays empty.
    std::thread other([&] { factory.SetValue(CCountedValue(9)); });
    other.join();
    EXPECT_EQ(factory.GetReleaseListSize(), 0);
}

TEST(TMTRefCountCaptureObjectFactory, AHeldItemOutlivesPurgesAndTheFactory)
{
    const int live = CCountedValue::live;
    CPropertyItem* held = nullptr;
    {
        SPropertyInputs inputs;
        CPropertyFactories factories(inputs.infos, &inputs.lock);
        auto& factory = factories.GetFactory(0);
        factory.SetValue(CCountedValue(3));
        ASSERT_TRUE(factory.TakeChanged(held));
        // Value 3 moves to the release list, but the purge that follows must skip it while the
        // reader still has a reference.
        factory.SetValue(CCountedValue(4));
        factory.ReleaseUnusedValues();
        EXPECT_EQ(factory.GetReleaseListSize(), 1); // 3 is still held by the reader
    }
    // The factory and its infos are gone by now. The reader's reference alone keeps the item
    // readable, and giving it up frees the value.
    EXPECT_EQ(ValueOf(held), 3);
    held->Release();
    EXPECT_EQ(CCountedValue::live, live);
}

TEST(TMTRefCountCaptureObjectFactory, PostCreateCallbackRunsOnEveryCopy)
{
    struct SCallback final : Core::TIArgCommand<IDynamicPropertyValue*>
    {
        // Keeps a reference to the test's counter, so the runs can be read after the callback has
        // been handed to the factory.
        explicit SCallback(int& runs) : runs(runs) {}
        void Execute(IDynamicPropertyValue* value) override
        {
            ++runs;
            static_cast<CCountedValue*>(value)->value += 100;
        }
        int& runs;
    };
    SPropertyInputs inputs;
    CPropertyFactories factories(inputs.infos, &inputs.lock);
    auto& factory = factories.GetFactory(0);
    int runs = 0;
    // Set after the factories were built, so the copy of the default is not among the runs
    // counted.
    factory.SetPostCreateCallback(new SCallback(runs));
    factory.SetValue(CCountedValue(1));
    // SetValue(1) made a copy, which ran the callback once. An adopted value is not a copy, so 2
    // arrives as 2 and not as 102.
    factory.AdoptValue(new CCountedValue(2));
    CPropertyItem* held = nullptr;
    ASSERT_TRUE(factory.TakeChanged(held));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ValueOf(held), 2);
    held->Release();
}

TEST(TMTCaptureObjectFactory, PublishesSharedOutputsAndCopiesForReaders)
{
    System::CCriticalSection lock;
    TObjectList<CCurveInfo, IConstCurveInfo> infos;
    infos.items.emplace_back("a");
    infos.items.emplace_back("b");
    Math::CConstantFunction first(1.0);
    Math::CConstantFunction second(2.0);
    TValueList<const Math::IFunction&> values;
    values.values = {first, second};
    // The functions are passed by reference and stay with the test, so they must outlive the
    // factories.
    TConstMTCaptureObjectFactories<IConstCurveInfo> factories(infos, values, &lock);
    ASSERT_EQ(factories.GetCount(), 2);
    EXPECT_STREQ(factories.GetItem(1).GetInfo().GetName(), "b");
    CEventCounter a(factories.GetFactory(0).GetValueChangedEventProvider());
    CEventCounter b(factories.GetFactory(1).GetValueChangedEventProvider());

    {
        // Begins after the event counters have been attached, so what they needed is not counted
        // with the publishing.
        CAllocationCounter allocations;
        factories.PublishChanges(); // every output once at first
        factories.PublishChanges();
        // The DSP changes its function and shares it under the lock that the factories were also
        // given, so that a reader does not copy a value halfway through a change.
        lock.Lock();
        first.SetValue(3.0);
        factories.GetFactory(0).ShareValue(first);
        first.SetValue(4.0);
        factories.GetFactory(0).ShareValue(first);
        lock.Unlock();
        // Two shares since the last publishing make one event. Output a thus has 2 events, the
        // initial one and this one, while b has only its initial one.
        factories.PublishChanges();
        EXPECT_EQ(allocations.GetCount(), 0);
    }
    EXPECT_EQ(a.Get(), 2);
    EXPECT_EQ(b.Get(), 1);
    std::unique_ptr<Math::IFunction> copy(factories.GetItem(0).CreateValue());
    // Shows 4.0, the value set last, as the factory refers to the function itself and copies it
    // only now.
    EXPECT_EQ(copy->Evaluate(0.0), 4.0);
}

// The output factories describe themselves by the DSP's own infos: every instance of a
// plug-in would otherwise hold a copy of each, names and metadata allocated apart.
TEST(TMTCaptureObjectFactory, OutputFactoriesShareTheDSPsInfosWithoutCopies)
{
    TObjectList<CCurveInfo, IConstCurveInfo> infos;
    for (const char* name : {"Input Waveform", "Response", "Output Values"})
        infos.items.emplace_back(name);
    Math::CConstantFunction value(1.0);
    TValueList<const Math::IFunction&> values;
    values.values = {value, value, value};
    const CAllocationCounter allocations;
    const TConstMTCaptureObjectFactories<IConstCurveInfo> factories(infos, values, nullptr);
    EXPECT_EQ(allocations.GetCount(), 1); // the factories' array
    ASSERT_EQ(factories.GetCount(), 3);
    for (int i = 0; i < factories.GetCount(); ++i)
    {
        // Addresses are compared rather than contents, since a copy would have equal names and
        // pass unnoticed.
        EXPECT_EQ(&factories.GetItem(i).GetInfo(), &infos.GetItem(i));
        EXPECT_EQ(&factories.GetItem(i).GetObjectInfo(), &static_cast<const DataModel::IConstObjectInfo&>(infos.GetItem(i)));
    }
}

// The input factories share the DSP's infos as well, but for one with metadata: a state restores
// that into the factory's info, so every instance keeps a copy of its own.
TEST(TMTRefCountCaptureObjectFactory, InputFactoriesShareTheDSPsInfosButCopyThoseWithMetadata)
{
    TObjectList<CStringInfo, IConstStringInfo> infos;
    infos.items.emplace_back("Plain", nullptr, "a");
    infos.items.emplace_back("Locked", nullptr, "b");
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddLockedParam(false);
    infos.items[1].SetMetadata(&metadata);

    // Two lists built from the same infos stand for two instances of a plug-in.
    const CStringFactories first(infos, nullptr), second(infos, nullptr);
    ASSERT_EQ(first.GetCount(), 2);
    for (const CStringFactories* factories : {&first, &second})
    {
        EXPECT_EQ(&factories->GetItem(0).GetInfo(), &infos.GetItem(0));
        EXPECT_EQ(&factories->GetItem(0).GetObjectInfo(),
                  &static_cast<const DataModel::IConstObjectInfo&>(infos.GetItem(0)));
        const IConstStringInfo& copy = factories->GetItem(1).GetInfo();
        EXPECT_NE(&copy, &infos.GetItem(1));
        EXPECT_STREQ(copy.GetName(), "Locked");
        ASSERT_NE(copy.GetMetadata(), nullptr);
        // The metadata must be copied along with the info. If both infos pointed to one object,
        // restoring a state in one instance would change it for the rest.
        EXPECT_NE(copy.GetMetadata(), infos.GetItem(1).GetMetadata());
        EXPECT_EQ(&factories->GetItem(1).GetObjectInfo(), &static_cast<const DataModel::IConstObjectInfo&>(copy));
        // The text is a new array that the caller owns, hence the array form of unique_ptr, which
        // frees it with delete[].
        const std::unique_ptr<char[]> value(factories->GetItem(1).CreateValue());
        EXPECT_STREQ(value.get(), "b");
    }
    EXPECT_NE(first.GetItem(1).GetInfo().GetMetadata(), second.GetItem(1).GetInfo().GetMetadata());
}

TEST(TMTCaptureObjectFactory, SetValueCopiesUnlessEqualButAlwaysNotifies)
{
    TObjectList<CStringInfo, IConstStringInfo> infos;
    infos.items.emplace_back("s");
    TValueList<const char*> values;
    values.values = {nullptr};
    TConstMTCaptureObjectFactories<IConstStringInfo> strings(infos, values, nullptr);
    auto& factory = strings.GetFactory(0);
    // Uses up the initial event that each output publishes once, so the counter below starts with
    // nothing pending.
    factory.PublishChange();
    CEventCounter changes(factory.GetValueChangedEventProvider());
    // Null over null changes nothing, but SetValue still notifies. CreateValue then returns null,
    // where an input factory would give an empty text.
    factory.SetValue(nullptr);
    EXPECT_EQ(changes.Get(), 1);
    EXPECT_EQ(factory.CreateValue(), nullptr);
    std::string text = "dsp";
    // Keeps the pointer without copying and notifies nobody until published. That is why the test
    // ends with 3 events, one for each SetValue.
    factory.ShareValue(text.c_str());
    factory.SetValue("mine");
    text = "xxx"; // the factory holds its own copy now
    char* copy = factory.CreateValue();
    EXPECT_STREQ(copy, "mine");
    delete[] copy;
    factory.SetValue(nullptr);
    EXPECT_EQ(factory.CreateValue(), nullptr);
    EXPECT_EQ(changes.Get(), 3);

    Math::CConstantFunction held(1.0);
    TObjectList<CCurveInfo, IConstCurveInfo> curveInfos;
    curveInfos.items.emplace_back("c");
    TValueList<const Math::IFunction&> curveValues;
    curveValues.values = {held};
    TConstMTCaptureObjectFactories<IConstCurveInfo> curves(curveInfos, curveValues, nullptr);
    auto& curve = curves.GetFactory(0);
    // Being the same object, it stays shared, so the change to 5.0 made afterwards shows in the
    // copy.
    curve.SetValue(held); // the very object: nothing copied
    held.SetValue(5.0);
    std::unique_ptr<Math::IFunction> shared(curve.CreateValue());
    EXPECT_EQ(shared->Evaluate(0.0), 5.0);
    // The argument is a temporary that ends with this statement, so it must be copied even though
    // it equals the current value. Sharing it would leave a dangling reference, and staying with
    // held would give 6.0 below.
    curve.SetValue(Math::CConstantFunction(5.0)); // same shape, other object: copied
    held.SetValue(6.0);
    std::unique_ptr<Math::IFunction> copied(curve.CreateValue());
    EXPECT_EQ(copied->Evaluate(0.0), 5.0);
}

TEST(TMTCaptureObjectFactory, CaptureNotifiesOnlyOnChange)
{
    TObjectList<CStringInfo, IConstStringInfo> infos;
    infos.items.emplace_back("s");
    TValueList<const char*> values;
    values.values = {"x"};
    TConstMTCaptureObjectFactories<IConstStringInfo> strings(infos, values, nullptr);
    auto& factory = strings.GetFactory(0);
    CEventCounter begins(factory.GetBeginCaptureEventProvider());
    CEventCounter ends(factory.GetEndCaptureEventProvider());
    // Ending a capture that was never begun raises no event, and neither does the second
    // BeginCapture below.
    factory.EndCapture();
    factory.BeginCapture();
    factory.BeginCapture();
    EXPECT_TRUE(factory.IsCapturing());
    factory.EndCapture();
    EXPECT_EQ(begins.Get(), 1);
    EXPECT_EQ(ends.Get(), 1);
}

// Outputs nobody shows (a host without the editor open) make no providers: their changes and
// gestures meanwhile go to nobody and allocate nothing, and a listener that comes later hears
// what follows.
TEST(TMTCaptureObjectFactory, OutputsNobodyListensToMakeNoProviders)
{
    constexpr int kCurves = 16;
    TObjectList<CCurveInfo, IConstCurveInfo> infos;
    for (int i = 0; i < kCurves; ++i)
        infos.items.emplace_back("c");
    Math::CConstantFunction held(1.0);
    TValueList<const Math::IFunction&> values;
    values.values.assign(kCurves, held);
    // Also measures bytes: 16 factories may use 16 * 1250 = 20000 together.
    const CAllocationCounter built;
    TConstMTCaptureObjectFactories<IConstCurveInfo> curves(infos, values, nullptr);
    // The descriptions' copies: three providers of 120 bytes for each would go beyond.
    EXPECT_LE(built.GetBytes(), kCurves * 1250);
    {
        const CAllocationCounter unheard;
        for (int i = 0; i < kCurves; ++i)
        {
            auto& factory = curves.GetFactory(i);
            factory.ShareValue(held);
            factory.BeginCapture();
            factory.EndCapture();
        }
        // Publishes the pending changes although nobody listens. They are used up here and not
        // kept for a later listener.
        curves.PublishChanges();
        EXPECT_EQ(unheard.GetCount(), 0);
    }
    auto& factory = curves.GetFactory(kCurves - 1);
    CEventCounter changes(factory.GetValueChangedEventProvider());
    CEventCounter begins(factory.GetBeginCaptureEventProvider());
    // Shared anew, as the earlier share has already been published. The counter therefore hears
    // exactly one change.
    factory.ShareValue(held);
    curves.PublishChanges();
    factory.BeginCapture();
    EXPECT_EQ(changes.Get(), 1);
    EXPECT_EQ(begins.Get(), 1);
}

// The first threads to ask for a factory's providers (an editor's loop, a host's thread) may race
// each other and a thread that publishes: all of them get the same providers.
TEST(TMTCaptureObjectFactory, ProvidersAskedForOnTwoThreadsAtOnceAreOneSet)
{
    TObjectList<CStringInfo, IConstStringInfo> infos;
    infos.items.emplace_back("s");
    TValueList<const char*> values;
    values.values = {"x"};
    for (int round = 0; round < 50; ++round)
    {
        // A new factory for each round, because providers are made when first asked for and the
        // race can happen only once per factory.
        TConstMTCaptureObjectFactories<IConstStringInfo> strings(infos, values, nullptr);
        auto& factory = strings.GetFactory(0);
        Core::IEventProvider* changed[2] = {};
        Core::IEventProvider* ended[2] = {};
        // Each asking thread writes to its own index, so the arrays need no lock. They are
        // compared after RunAtOnce has returned.
        const auto ask = [&](int t) {
            changed[t] = factory.GetValueChangedEventProvider();
            ended[t] = factory.GetEndCaptureEventProvider();
        };
        Velmor::Testing::RunAtOnce({[&] { ask(0); }, [&] { ask(1); },
                                    [&] {
                                        for (int i = 0; i < 20; ++i)
                                        {
                                            factory.SetValue(i % 2 == 0 ? "a" : "b");
                                            factory.BeginCapture();
                                            factory.EndCapture();
                                        }
                                    }});
        ASSERT_NE(changed[0], nullptr);
        EXPECT_EQ(changed[0], changed[1]);
        EXPECT_EQ(ended[0], ended[1]);
        // One event from one write shows that the factory notifies the same provider that the
        // threads were given.
        CEventCounter changes(changed[1]);
        factory.SetValue("c");
        EXPECT_EQ(changes.Get(), 1);
    }
}

TEST(CaptureFactories, AudioAndModelThreadsHandOverWithoutRaces)
{
    // Inputs: the main thread writes texts, the audio thread takes them.
    TObjectList<CStringInfo, IConstStringInfo> infos;
    infos.items.emplace_back("s", nullptr, "0");
    System::CCriticalSection inputLock;
    CStringFactories inputs(infos, &inputLock);
    auto& input = inputs.GetFactory(0);

    // Outputs: the audio thread shares and publishes, the main thread copies.
    System::CCriticalSection outputLock;
    TObjectList<CCurveInfo, IConstCurveInfo> curveInfos;
    curveInfos.items.emplace_back("c");
    Math::CConstantFunction dspCurve(0.0);
    TValueList<const Math::IFunction&> curveValues;
    curveValues.values = {dspCurve};
    TConstMTCaptureObjectFactories<IConstCurveInfo> outputs(curveInfos, curveValues, &outputLock);

    constexpr int kWrites = 2000;
    std::atomic<bool> done{false};
    std::atomic<long long> audioAllocations{0};
    // Plays the audio thread: takes inputs and publishes outputs, block after block, without
    // allocating.
    std::thread audio([&] {
        CStringItem* held = nullptr;
        int last = 0;
        // The main thread allocates texts all the while, so the zero expected below is about this
        // thread alone.
        CAllocationCounter allocations;
        // Goes on until the main thread has finished and nothing is left to take. The writer sets
        // done after its last write, so the loop can't end before text 2000 has been taken. The
        // default is pending from the start, so at least one pass runs and held is not null
        // afterwards.
        for (int block = 0; !done.load() || input.HasChanged(); ++block)
        {
            if (input.TakeChanged(held))
            {
                const int value = std::atoi(held->GetItem());
                EXPECT_GE(value, last); // never an older value
                // Texts may be skipped when the writer is faster, as only the latest is handed
                // over, but the numbers may not go down.
                last = value;
            }
            // Holds off the main thread's CreateValue while the curve changes. Publishing comes
            // after the unlock, so listeners are not called with the lock held.
            outputLock.Lock();
            dspCurve.SetValue(block);
            outputs.GetFactory(0).ShareValue(dspCurve);
            outputLock.Unlock();
            outputs.PublishChanges();
        }
        // Read before the checks and the release that follow, so only the loop is measured.
        audioAllocations = allocations.GetCount();
        EXPECT_EQ(last, kWrites);
        held->Release();
    });
    for (int i = 1; i <= kWrites; ++i)
    {
        input.SetValue(std::to_string(i).c_str());
        // Every 16th write, 125 times in all, the main thread copies the output and frees the
        // texts the audio thread has given up, so that both run in the middle of the exchange.
        if (i % 16 == 0)
        {
            std::unique_ptr<Math::IFunction> copy(outputs.GetItem(0).CreateValue());
            EXPECT_GE(copy->Evaluate(0.0), 0.0);
            input.ReleaseUnusedValues();
        }
    }
    done = true;
    audio.join();
    EXPECT_EQ(audioAllocations.load(), 0);
    // The audio thread has ended and released its item, so nothing on the list is held any longer
    // and one purge must empty it.
    input.ReleaseUnusedValues();
    EXPECT_EQ(input.GetReleaseListSize(), 0);
}
