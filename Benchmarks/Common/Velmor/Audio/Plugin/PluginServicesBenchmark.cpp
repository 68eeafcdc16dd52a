/*
 * Times the small services a plug-in leans on around its audio processing: handing over strings,
 * curves and properties, sharing output curves, converting controller values, buffering MIDI
 * events, and saving and loading default settings. For the hand-over, SInputs owns one-item lists,
 * the capture factories built on them and the items the reader holds; values go in through a
 * factory's SetValue and come out through Take(), which works under the lock the factories were
 * given. The other benchmarks build their objects locally and share nothing. Two reference
 * benchmarks do comparable work with plain atomics and a std::vector, to give the numbers a scale.
 */
#include "Velmor/Audio/MIDI/CBufferMIDITarget.h"
#include "Velmor/Audio/MIDI/CMIDIRoutingTable.h"
#include "Velmor/Audio/Plugin/Package/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/Package/CAudioPluginDllFilePaths.h"
#include "Velmor/Audio/Plugin/MIDIControl/CInputMIDICCSetting.h"
#include "Velmor/Audio/Plugin/Package/CPackageInfo.h"
#include "Velmor/Audio/Plugin/Model/TConstMTCaptureObjectFactories.h"
#include "Velmor/Audio/Plugin/Model/TMTRefCountCaptureObjectFactories.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/Objects/Params/MIDIControllerConversions.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include "Platform/UserFolders/UserFolders.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Velmor;
using namespace Velmor::Audio::Plugin;
using namespace Velmor::DataModel::Objects;

namespace
{

// Keeps the items in a deque, so growing the list at its end neither moves them nor breaks
// references already handed out by GetItem(). The index is not checked against the count.
template <class C, class I>
class TList final : public Containers::IConstVector<I>
{
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    const I& GetItem(int index) const override { return items[index]; }
    std::deque<C> items;
};

// Values in the shape the output factories read them, by count and index; the class derives from
// no interface.
class CCurves
{
public:
    int GetCount() const { return static_cast<int>(curves.size()); }
    const Math::IFunction& GetValue(int index) const { return curves[index]; }
    std::deque<Math::CConstantFunction> curves;
};

class CRoutingInfo final : public DataModel::CObjectInfo, public virtual IConstCustomPropertyInfo
{
public:
    CRoutingInfo() : DataModel::CObjectInfo("routing") {}
    // The pointer leads into this object, so it is good only as long as the info lives.
    const IDynamicPropertyValue* GetDefaultValue() const override { return &mDefault; }

private:
    Audio::MIDI::CMIDIRoutingTable mDefault;
};

/** One input string, curve and property, taken by the audio thread's reader step. */
struct SInputs
{
    // Each list gets its single item before a factory set is built over it; Take() then always
    // asks for index 0.
    SInputs()
    {
        strings.items.emplace_back("s", nullptr, "text");
        curves.items.emplace_back("c");
        properties.items.emplace_back();
        stringFactories = std::make_unique<TMTRefCountCaptureObjectFactories<IConstStringInfo>>(strings, &lock);
        curveFactories = std::make_unique<TMTRefCountCaptureObjectFactories<IConstCurveInfo>>(curves, &lock);
        propertyFactories =
            std::make_unique<TMTRefCountCaptureObjectFactories<IConstCustomPropertyInfo>>(properties, &lock);
    }
    // Gives back the reader's last items in the destructor's body, while the factories and lists
    // still exist. There is no null test, so Take() must have filled all three pointers before an
    // SInputs goes away.
    ~SInputs()
    {
        heldString->Release();
        heldCurve->Release();
        heldProperty->Release();
    }

    // The reader holds the input lock for the whole intake, as the processing does.
    int Take() noexcept
    {
        lock.Lock();
        // Nothing else assigns the held pointers, so TakeChanged is what replaces them; the three
        // results are added up into one number for the caller.
        int taken = stringFactories->GetFactory(0).TakeChanged(heldString);
        taken += curveFactories->GetFactory(0).TakeChanged(heldCurve);
        taken += propertyFactories->GetFactory(0).TakeChanged(heldProperty);
        lock.Unlock();
        return taken;
    }

    // The lock and the lists come before the factories that were given their addresses, so they
    // are destroyed after them.
    System::CCriticalSection lock;
    TList<CStringInfo, IConstStringInfo> strings;
    TList<CCurveInfo, IConstCurveInfo> curves;
    TList<CRoutingInfo, IConstCustomPropertyInfo> properties;
    std::unique_ptr<TMTRefCountCaptureObjectFactories<IConstStringInfo>> stringFactories;
    std::unique_ptr<TMTRefCountCaptureObjectFactories<IConstCurveInfo>> curveFactories;
    std::unique_ptr<TMTRefCountCaptureObjectFactories<IConstCustomPropertyInfo>> propertyFactories;
    Core::IRefCountItem<const char*>* heldString = nullptr;
    Core::IRefCountItem<const Math::IFunction&>* heldCurve = nullptr;
    Core::IRefCountItem<const IDynamicPropertyValue&>* heldProperty = nullptr;
};

void BM_InputFactories_TakeUnchanged(benchmark::State& state)
{
    SInputs inputs;
    // Takes the starting values outside the measured loop. Nothing is written afterwards, so the
    // loop times only takes that find no new value.
    inputs.Take();
    for (auto _ : state)
        benchmark::DoNotOptimize(inputs.Take());
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_InputFactories_TakeUnchanged);

void BM_InputFactories_TakeChanged(benchmark::State& state)
{
    SInputs inputs;
    // Rewritten with 1, 2, 3 and so on, so the curve set in one iteration always differs from the
    // one before.
    Math::CConstantFunction curve(1.0);
    // Two one-connection tables in turn: a table growing by one connection a block made each
    // write copy all earlier ones, and the run never ended.
    Audio::MIDI::CMIDIRoutingTable tables[2];
    tables[0].AddConnection({1, 0, 0, 0, 0});
    tables[1].AddConnection({2, 0, 0, 0, 0});
    int n = 0;
    for (auto _ : state)
    {
        state.PauseTiming(); // the writes run off the audio thread
        curve.SetValue(++n);
        // The parity of n picks the string and the table: n = 1 writes "a" and tables[1], n = 2
        // writes "b" and tables[0], so no write repeats the one before it.
        inputs.stringFactories->GetFactory(0).SetValue(n % 2 ? "a" : "b");
        inputs.curveFactories->GetFactory(0).SetValue(curve);
        inputs.propertyFactories->GetFactory(0).SetValue(tables[n % 2]);
        state.ResumeTiming();
        // Timed with its locking and unlocking, just as in the unchanged case, so the two results
        // can be compared.
        benchmark::DoNotOptimize(inputs.Take());
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_InputFactories_TakeChanged);

// Reference: three plain atomic exchanges, the least a hand-over can cost.
void BM_Ref_AtomicExchanges(benchmark::State& state)
{
    std::atomic<void*> slots[3] = {nullptr, nullptr, nullptr};
    int value = 0;
    for (auto _ : state)
    {
        // One exchange for each of the three inputs. No other thread touches the slots, so the
        // figure holds no contention.
        for (auto& slot : slots)
            benchmark::DoNotOptimize(slot.exchange(&value, std::memory_order_acq_rel));
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_Ref_AtomicExchanges);

// An audio block's worth of outputs: 25 values shared under one lock, then published together. The
// item count is 25 per iteration, so the rate reads as cost per output with its part of the
// locking and publishing.
void BM_OutputFactories_Share25AndPublish(benchmark::State& state)
{
    System::CCriticalSection lock;
    TList<CCurveInfo, IConstCurveInfo> infos;
    CCurves curves;
    for (int i = 0; i < 25; ++i)
    {
        infos.items.emplace_back("c");
        // Curve i is the constant i, which gives the outputs the distinct values 0 to 24.
        curves.curves.emplace_back(i);
    }
    TConstMTCaptureObjectFactories<IConstCurveInfo> factories(infos, curves, &lock);
    for (auto _ : state)
    {
        lock.Lock();
        for (int i = 0; i < 25; ++i)
            factories.GetFactory(i).ShareValue(curves.GetValue(i));
        lock.Unlock();
        // Publishing comes after the unlock but still inside the measured time.
        factories.PublishChanges();
    }
    state.SetItemsProcessed(state.iterations() * 25);
}
BENCHMARK(BM_OutputFactories_Share25AndPublish);

// Converts a normalized position to a parameter value and back, through a setting whose range of
// 100 to 8000 lies inside the parameter's 20 to 20000. Both directions count, hence two items per
// iteration.
void BM_CCMapping(benchmark::State& state)
{
    const CParamInfo info(EParamType::Real, "p", "", "", nullptr, 20.0, 20000.0, 1000.0);
    CInputMIDICCSetting setting;
    setting.SetMin(100.0);
    setting.SetMax(8000.0);
    // The benchmark argument is cast straight to the enum, so the registered range 0 to 12 must
    // match valid curve values.
    setting.SetCurve(static_cast<EParamValueCurve>(state.range(0)));
    double x = 0.0;
    for (auto _ : state)
    {
        // Walks the unit range in steps of a 7-bit controller, 1/127, 2/127 and so on, and starts
        // again at 0 once the sum passes 1.
        x += 1.0 / 127.0;
        if (x > 1.0)
            x = 0.0;
        const double value = NormalizedToParamValue(info, setting, x);
        benchmark::DoNotOptimize(ParamValueToNormalized(info, setting, value));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CCMapping)->ArgName("curve")->DenseRange(0, 12);

void BM_BufferMIDITarget_2048(benchmark::State& state)
{
    // The capacity equals the number of events sent per iteration, so the target is filled exactly
    // to its end.
    Audio::MIDI::CBufferMIDITarget target(2048);
    Audio::MIDI::CMIDIEvent event;
    for (auto _ : state)
    {
        for (int i = 0; i < 2048; ++i)
        {
            event.SetTime(i);
            target.ReceiveEvent(event);
        }
        benchmark::DoNotOptimize(target.GetEvents().GetItem(2047).GetTime());
        // Without emptying the target here, the next iteration would start on a full one.
        target.Clear();
    }
    state.SetItemsProcessed(state.iterations() * 2048);
}
BENCHMARK(BM_BufferMIDITarget_2048);

// Reference: the same events copied into a pre-reserved std::vector.
void BM_Ref_VectorPushBack_2048(benchmark::State& state)
{
    std::vector<Audio::MIDI::CMIDIEvent> events;
    // Reserving once is enough: clear() keeps the capacity, so no push_back in the loop allocates.
    events.reserve(2048);
    Audio::MIDI::CMIDIEvent event;
    for (auto _ : state)
    {
        for (int i = 0; i < 2048; ++i)
        {
            event.SetTime(i);
            events.push_back(event);
        }
        benchmark::DoNotOptimize(events.back().GetTime());
        events.clear();
    }
    state.SetItemsProcessed(state.iterations() * 2048);
}
BENCHMARK(BM_Ref_VectorPushBack_2048);

void BM_GlobalPref_SaveAndLoad(benchmark::State& state)
{
    const std::string root = (std::filesystem::temp_directory_path() / "velmor-bench-prefs").string();
    // Redirects the home folder before any settings object exists, so the saves land in the
    // temporary folder and not among the user's own files. The inner block below ends the settings
    // and paths objects before the redirection is lifted and the folder removed.
    Platform::UserFolders::SetHomeFolderForTesting(root.c_str());
    {
        const CPackageInfo package("Tarnwick Audio", "Tarnwick's Kordrax");
        // Built from the package's address, so the package is declared first and outlives it.
        const CAudioPluginDllFilePaths paths(&package, (root + "/Kordrax.so").c_str());
        TList<CParamInfo, IConstParamInfo> inputs;
        TList<CParamInfo, IConstParamInfo> outputs;
        for (int i = 0; i < 93; ++i)
            inputs.items.emplace_back(EParamType::Real, "in", "", "", nullptr, 0.0, 1.0, 0.0);
        for (int i = 0; i < 20; ++i)
            outputs.items.emplace_back(EParamType::Real, "out", "", "", nullptr, 0.0, 1.0, 0.0);
        CAudioPluginDefaultSettings settings(paths);
        settings.SetParamInfos(inputs, outputs);
        for (auto _ : state)
        {
            // Saving first means that the load has a file to read from the first iteration on.
            settings.Save();
            settings.Load();
        }
    }
    Platform::UserFolders::SetHomeFolderForTesting(nullptr);
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // end the run.
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_GlobalPref_SaveAndLoad)->Unit(benchmark::kMicrosecond);

} // namespace
