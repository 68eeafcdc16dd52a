// A hosted parameter's change reaching its mapped host control: MaFreeverb's parameter written
// during a gesture, its notice posted to a model thread's queue and run there, against the
// control set directly.
#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Audio/PluginHost/SlotUI/CMappedParameter.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginAdapter.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/System/Threads/IThreadInvoker.h"

#include "Support/RatioReporter.h"

#include <memory>
#include <utility>
#include <vector>

using namespace Velmor;
using namespace Velmor::Audio;

namespace
{

const char* const kFreeverbPlugin = "/usr/lib/vst/MaFreeverb-vst.so";

/** The model's thread as a queue the benchmark runs itself. */
class CModelQueue final : public System::IThreadInvoker
{
public:
    // Room for 16 waiting commands is made once, and clear() keeps it, so posting in the measured
    // loop does not allocate while no more than that wait.
    CModelQueue() { mQueue.reserve(16); }
    // Runs the command on the spot, ahead of anything still queued, and deletes it if the caller
    // handed over its ownership.
    bool Invoke(Core::ICommand* command, bool destroyAfter) override
    {
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    // Only stores the command. It must stay alive until RunAll(), which deletes it if destroyAfter
    // was set.
    bool Post(Core::ICommand* command, bool destroyAfter) override
    {
        mQueue.emplace_back(command, destroyAfter);
        return true;
    }
    // Answers false although all of it runs on one thread, so a caller that asks is told to hand
    // its work over.
    bool IsCurrentThread() override { return false; }
    void RunAll()
    {
        for (std::size_t i = 0; i < mQueue.size(); ++i)
        {
            // Copies the entry and reads the size anew each time round, because a command may post
            // another one while it runs: the vector may then move its storage, and the new command
            // still runs in this pass.
            auto [command, owned] = mQueue[i];
            command->Execute();
            if (owned)
                delete command;
        }
        mQueue.clear();
    }

private:
    std::vector<std::pair<Core::ICommand*, bool>> mQueue;
};

std::unique_ptr<DataModel::Objects::CCaptureParam> MakeControl()
{
    auto control = std::make_unique<DataModel::Objects::CCaptureParam>();
    control->GetInfoObject() = DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Real, "Control", nullptr,
                                                              nullptr, nullptr, 0.0, 10.0, 0.0);
    return control;
}

void RepeatedMapping(benchmark::internal::Benchmark* bench)
{
    bench->Repetitions(5)->ReportAggregatesOnly(false);
}

void BM_MappedParameter_HostedChangeToControl(benchmark::State& state)
{
    std::unique_ptr<VSTHost::CVSTPluginAdapter> plugin(VSTHost::CVSTPluginAdapter::Create(kFreeverbPlugin, 0));
    if (plugin == nullptr || plugin->GetProcessor().GetParamsCount() == 0)
    {
        state.SkipWithError("MaFreeverb is not installed");
        return;
    }
    auto control = MakeControl();
    CModelQueue model;
    PluginHost::CMappedParameter mapped;
    mapped.Connect(plugin->GetProcessor(), 0, *control, &model);
    auto& hosted = plugin->GetProcessor().GetParams().GetItem(0);
    hosted.BeginCapture();
    // Runs what the start of the gesture posted, so the loop meets only the notices of value
    // changes.
    model.RunAll();
    double value = 0.0;
    for (auto _ : state)
    {
        // Climbs by 0.01 to about 0.9 and falls back to 0, so no write repeats the value before
        // it.
        value = value < 0.9 ? value + 0.01 : 0.0;
        hosted.SetValue(value);
        model.RunAll();
        benchmark::DoNotOptimize(control->GetValue());
    }
    hosted.EndCapture();
    // Empties the queue while the mapping is still connected and its objects exist.
    model.RunAll();
    mapped.Disconnect();
}
BENCHMARK(BM_MappedParameter_HostedChangeToControl)->Apply(RepeatedMapping);

void BM_Ref_ControlSetDirectly(benchmark::State& state)
{
    auto control = MakeControl();
    control->BeginCapture();
    double value = 0.0;
    for (auto _ : state)
    {
        value = value < 0.9 ? value + 0.01 : 0.0;
        // The control's range is 0 to 10, so the unit value is scaled by 10: 0.25 is set as 2.5.
        control->SetValue(10.0 * value);
        benchmark::DoNotOptimize(control->GetValue());
    }
    control->EndCapture();
}
BENCHMARK(BM_Ref_ControlSetDirectly)->Apply(RepeatedMapping);

// Registered by a static initializer. The two names must match the benchmark names above exactly.
const bool gMappingRatios =
    VelmorBench::AddRatio("hosted parameter change to its mapped control, posted / control set directly",
                          "BM_MappedParameter_HostedChangeToControl", "BM_Ref_ControlSetDirectly");

} // namespace
