// The skin model against the plain dictionary work under it: registering parameters with their
// sub-object families, a model state round trip, a tick of timer proxies, and id exposure.
#include "Support/InlineScheduling.h"
#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/DataModel/CDynamicObjectContext.h"
#include "Velmor/DataModel/Groups/CObjectsGroup.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/CConstCaptureParamTimerProxy.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

using namespace Velmor;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;

namespace
{

// A timer whose commands run only when the benchmark ticks them.
class CTickTimer final : public System::ITimerProvider
{
public:
    // The interval is ignored; the commands run in the order they were started, once per Tick.
    void StartTimer(int, Core::ICommand* command) override { commands.push_back(command); }
    // Takes every entry of the command out of the list before the optional delete, so Tick does
    // not meet a freed pointer. The destroy flag decides whether the command is deleted here or
    // left to the caller.
    void StopTimer(Core::ICommand* command, bool destroy) override
    {
        std::erase(commands, command);
        if (destroy)
            delete command;
    }
    void Tick()
    {
        // Loops over the list itself, so a command must not start or stop a timer while it runs:
        // that would change the vector in the middle of the loop.
        for (Core::ICommand* command : commands)
            command->Execute();
    }
    std::vector<Core::ICommand*> commands;
};

using VelmorBench::CInlineInvoker;

// The caller owns the parameters and has to keep the vector for as long as a model or proxy uses
// them. Each one is allocated separately, so its address stays the same when the vector grows or
// is moved.
std::vector<std::unique_ptr<CCaptureParam>> MakeParams(int count)
{
    std::vector<std::unique_ptr<CCaptureParam>> params;
    for (int i = 0; i < count; ++i)
    {
        auto param = std::make_unique<CCaptureParam>();
        param->GetInfoObject().CopyFrom(CParamInfo(EParamType::Real, "Gain", "dB", "", nullptr, -24.0, 12.0, 0.0));
        params.push_back(std::move(param));
    }
    return params;
}

std::string IdOf(const char* prefix, int i)
{
    return prefix + std::to_string(i);
}

// ---- registration ----

constexpr int kParams = 1000;

void BM_SkinModel_AddParam(benchmark::State& state)
{
    CTickTimer timer;
    CInlineInvoker invoker;
    const auto params = MakeParams(kParams);
    int objects = 0;
    for (auto _ : state)
    {
        // A new model in each iteration, so the ids p0 to p999 are free again. The parameters are
        // made once outside and outlive every model.
        AppEngine::CSkinModel model(&timer, &invoker);
        for (int i = 0; i < kParams; ++i)
            benchmark::DoNotOptimize(model.AddParam(IdOf("p", i).c_str(), params[i].get(), nullptr, false));
        state.PauseTiming();
        // Counts the names in the dictionary, sub-objects included, with the clock stopped.
        // Starting from 0 each time makes the figure that of one model: 5,000 names would be
        // reported as 5 objects per parameter.
        objects = 0;
        std::unique_ptr<Containers::IConstValueIterator<const char*>> names(model.GetObjects().CreateNamesIterator());
        for (names->First(); !names->IsDone(); names->Next())
            ++objects;
        // The iterator is released before Clear empties the dictionary it was walking.
        names.reset();
        model.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kParams);
    state.counters["objects_per_param"] = static_cast<double>(objects) / kParams;
}
BENCHMARK(BM_SkinModel_AddParam)->Unit(benchmark::kMicrosecond);

// Reference: the parameter alone wrapped and added to a dictionary, no sub-objects.
void BM_Ref_DictionaryAdd(benchmark::State& state)
{
    const auto params = MakeParams(kParams);
    const DataModel::CDynamicObjectContext context;
    for (auto _ : state)
    {
        AppEngine::CAppObjectsDictionary objects;
        for (int i = 0; i < kParams; ++i)
        {
            DataModel::ICaptureParam* param = params[i].get();
            benchmark::DoNotOptimize(
                objects.AddObject(IdOf("p", i).c_str(), DataModel::CreateDynamicObject(context, param, false), 1));
        }
        state.PauseTiming();
        // Emptied with the clock stopped, as in the benchmark above, so both sides measure adding
        // without removal.
        objects.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kParams);
    state.counters["objects_per_param"] = 1.0;
}
BENCHMARK(BM_Ref_DictionaryAdd)->Unit(benchmark::kMicrosecond);

// ---- state round trip ----

struct SStateModel
{
    // The model is declared last, so the parameters, timer and invoker exist before it is
    // constructed and are destroyed after it.
    SStateModel() : params(MakeParams(1000)), model(&timer, &invoker)
    {
        for (int i = 0; i < 1000; ++i)
        {
            const std::string id = IdOf("p", i);
            model.AddParam(id.c_str(), params[i].get(), nullptr, false);
            // Spreads the values from -12 to 7, inside the range of -24 to 12 set by MakeParams:
            // p25 gets -12 + 5 = -7.
            params[i]->SetValue(-12.0 + i % 20);
        }
        for (int i = 0; i < 50; ++i)
        {
            curves.push_back(std::make_unique<DataModel::Objects::CCaptureCurve>());
            model.AddCurve(IdOf("c", i).c_str(), curves.back().get(), nullptr, false);
        }
        for (int g = 0; g < 10; ++g)
        {
            groups.push_back(std::make_unique<DataModel::CObjectsGroup>());
            // The groups hold objects the model already has, under the names m0 to m9. Group g3
            // takes p30 to p39, and the ten groups together cover p0 to p99 without overlap.
            for (int i = 0; i < 10; ++i)
                groups.back()->AddObject(IdOf("m", i).c_str(),
                                         model.GetObjects().GetObject(IdOf("p", g * 10 + i).c_str()));
            model.AddObjectsGroup(IdOf("g", g).c_str(), groups.back().get(), nullptr, false);
        }
        auto& objects = model.GetObjects();
        std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
        // The ids are copied out first and registered after the walk, so AddPersistentObject
        // cannot disturb the iterator or the names it returns.
        std::vector<std::string> ids;
        for (names->First(); !names->IsDone(); names->Next())
        {
            const std::string id = names->GetValue();
            // Keeps ids without a dot: p0, c0 and g0 stay, while a name such as p0.x is passed
            // over.
            if (id.find('.') == std::string::npos)
                ids.push_back(id);
        }
        for (const std::string& id : ids)
            model.AddPersistentObject(id.c_str(), nullptr, true);
    }
    // Empties the model while the parameters, curves and groups it refers to are still alive.
    ~SStateModel() { model.Clear(); }

    CTickTimer timer;
    CInlineInvoker invoker;
    std::vector<std::unique_ptr<CCaptureParam>> params;
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureCurve>> curves;
    std::vector<std::unique_ptr<DataModel::CObjectsGroup>> groups;
    AppEngine::CSkinModel model;
};

// The fixture is built before the loop and reused. Each pass takes a new stream from make, so
// creating that stream and deleting the one before it are part of the time.
template <class TStream>
void StateRoundTrip(benchmark::State& state, TStream& (*make)())
{
    SStateModel fixture;
    for (auto _ : state)
    {
        TStream& stream = make();
        // Writes the state and reads it back into the same model, so the model ends each pass with
        // the values it began with and the next pass has the same work.
        benchmark::DoNotOptimize(fixture.model.SerializeTo(stream));
        benchmark::DoNotOptimize(fixture.model.DeSerializeFrom(stream));
    }
    state.SetItemsProcessed(state.iterations());
}

// Deletes the stream of the previous call, so a returned reference is good only until the next
// call. On the first call the pointer is null, and deleting null does nothing.
Serialization::CMemDataObject& FreshMemory()
{
    static Serialization::CMemDataObject* stream = nullptr;
    delete stream;
    stream = new Serialization::CMemDataObject;
    return *stream;
}

// Works like FreshMemory, with the same limit on how long the reference is valid.
Serialization::CXmlDataObject& FreshXml()
{
    static Serialization::CXmlDataObject* stream = nullptr;
    delete stream;
    stream = new Serialization::CXmlDataObject("Root");
    return *stream;
}

void BM_SkinModel_StateRoundTrip_Memory(benchmark::State& state)
{
    StateRoundTrip(state, &FreshMemory);
}
BENCHMARK(BM_SkinModel_StateRoundTrip_Memory)->Unit(benchmark::kMicrosecond);

void BM_SkinModel_StateRoundTrip_Xml(benchmark::State& state)
{
    StateRoundTrip(state, &FreshXml);
}
BENCHMARK(BM_SkinModel_StateRoundTrip_Xml)->Unit(benchmark::kMicrosecond);

// Reference: the same 1,100 parameter values written and read as plain named doubles.
template <class TStream>
void PlainRoundTrip(benchmark::State& state, TStream& (*make)())
{
    std::vector<std::string> names;
    // The 1,100 are the 1,000 parameters plus the members of 10 groups with 10 each. The names are
    // made before the loop, so only writing and reading are timed.
    for (int i = 0; i < 1100; ++i)
        names.push_back(IdOf("p", i));
    for (auto _ : state)
    {
        TStream& stream = make();
        for (int i = 0; i < 1100; ++i)
            stream.WriteDouble(names[i].c_str(), i * 0.5);
        double sum = 0.0;
        for (int i = 0; i < 1100; ++i)
        {
            double value = 0.0;
            (void)stream.ReadDouble(names[i].c_str(), value);
            // Adding the values up gives every read a use, and DoNotOptimize below then keeps the
            // sum.
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Ref_PlainValues_Memory(benchmark::State& state)
{
    PlainRoundTrip(state, &FreshMemory);
}
BENCHMARK(BM_Ref_PlainValues_Memory)->Unit(benchmark::kMicrosecond);

void BM_Ref_PlainValues_Xml(benchmark::State& state)
{
    PlainRoundTrip(state, &FreshXml);
}
BENCHMARK(BM_Ref_PlainValues_Xml)->Unit(benchmark::kMicrosecond);

// ---- timer proxies ----

constexpr int kProxies = 200;

void BM_TimerProxies_Tick(benchmark::State& state)
{
    // Chooses between two cases: with 0 the proxies are ticked while the sources stay as they are,
    // with 1 each source gets a new value before every tick and the writes are timed too.
    const bool changed = state.range(0) != 0;
    CTickTimer timer;
    auto sources = MakeParams(kProxies);
    std::vector<std::unique_ptr<DataModel::Objects::CConstCaptureParamTimerProxy>> proxies;
    // The proxies are built on references to the sources and the timer. They are declared last and
    // so destroyed first, while both still exist.
    for (auto& source : sources)
        proxies.push_back(std::make_unique<DataModel::Objects::CConstCaptureParamTimerProxy>(*source, timer));
    double value = 0.0;
    for (auto _ : state)
    {
        if (changed)
        {
            // Switches between 0 and 1, both within the range of the parameters, so every write is
            // a change and not a repeat of the value already held.
            value = value == 0.0 ? 1.0 : 0.0;
            for (auto& source : sources)
                source->SetValue(value);
        }
        timer.Tick();
    }
    state.SetItemsProcessed(state.iterations() * kProxies);
}
// Registers two runs, changed:0 and changed:1.
BENCHMARK(BM_TimerProxies_Tick)->ArgName("changed")->Arg(0)->Arg(1);

// Reference: the source writes alone, and the flag exchange a tick cannot do without.
void BM_Ref_SourceWrites(benchmark::State& state)
{
    auto sources = MakeParams(kProxies);
    double value = 0.0;
    // The same alternation as in the proxy benchmark, so the time found here can be subtracted
    // from its changed:1 run to leave the share of the tick.
    for (auto _ : state)
    {
        value = value == 0.0 ? 1.0 : 0.0;
        for (auto& source : sources)
            source->SetValue(value);
    }
    state.SetItemsProcessed(state.iterations() * kProxies);
}
BENCHMARK(BM_Ref_SourceWrites);

void BM_Ref_AtomicFlags(benchmark::State& state)
{
    // Sized once and for good: atomics can be neither copied nor moved, so this vector could not
    // grow. The flags start as false and nothing raises them, so the exchange is timed on clear
    // flags and set stays 0.
    std::vector<std::atomic<bool>> flags(kProxies);
    for (auto _ : state)
    {
        int set = 0;
        for (auto& flag : flags)
            set += flag.exchange(false, std::memory_order_acq_rel) ? 1 : 0;
        benchmark::DoNotOptimize(set);
    }
    state.SetItemsProcessed(state.iterations() * kProxies);
}
BENCHMARK(BM_Ref_AtomicFlags);

// ---- exposure ----

std::vector<std::string> ExposureIds()
{
    std::vector<std::string> ids;
    // Gives 50 sections of 20 parameters each: i = 123 becomes dsp.section23.param123. The number
    // at the end makes every id different.
    for (int i = 0; i < 1000; ++i)
        ids.push_back("dsp.section" + std::to_string(i % 50) + ".param" + std::to_string(i));
    return ids;
}

void BM_Exposure_IsObjectIdIncluded(benchmark::State& state)
{
    const auto ids = ExposureIds();
    AppEngine::CSkinModelExposure exposure;
    // Adds just the even ids, so the lookups alternate between an id that was added and one that
    // was not.
    for (int i = 0; i < 1000; i += 2)
        exposure.AddObjectId(ids[i].c_str());
    // The patterns begin with meters and the ids looked up begin with dsp, so they add patterns to
    // the exposure without naming any id of the test.
    for (int p = 0; p < 20; ++p)
        exposure.AddObjectId(("meters.bank" + std::to_string(p) + ".*").c_str());
    std::size_t at = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(exposure.IsObjectIdIncluded(ids[at].c_str()));
        // Steps through the 1,000 ids and goes from 999 back to 0, so successive lookups ask for
        // different ids and the index stays in range.
        at = at + 1 == ids.size() ? 0 : at + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Exposure_IsObjectIdIncluded);

// Reference: the hash lookup of the same ids, without patterns.
void BM_Ref_HashSetLookup(benchmark::State& state)
{
    const auto ids = ExposureIds();
    std::unordered_set<std::string> set;
    for (int i = 0; i < 1000; i += 2)
        set.insert(ids[i]);
    std::size_t at = 0;
    for (auto _ : state)
    {
        // The set's keys are std::string, so the C string is turned into a temporary string for
        // each lookup, and that cost is included in the reference.
        benchmark::DoNotOptimize(set.count(ids[at].c_str()));
        at = at + 1 == ids.size() ? 0 : at + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Ref_HashSetLookup);

} // namespace
