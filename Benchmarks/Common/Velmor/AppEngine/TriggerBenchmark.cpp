// Action triggers: an "async" trigger's post to the model's thread and its run, per event, beside
// executing the same action directly.
#include "Support/HandScheduling.h"
#include "Support/InlineScheduling.h"
#include "Support/RatioReporter.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/CustomActions/ICustomAction.h"
#include "Velmor/AppEngine/CustomActions/ICustomActionFactory.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Velmor;

namespace
{

using VelmorBench::CIdleTimer;

// Both benchmarks bump this one counter; the write gives the action an effect that the optimizer
// must keep.
int gRuns = 0;

// The work is a single increment, so what the benchmarks measure is nearly all the cost of
// reaching Execute.
class CCountAction final : public AppEngine::ICustomAction
{
public:
    void Execute() override { benchmark::DoNotOptimize(++gRuns); }
    Core::IMessageLog* SetMessageLog(Core::IMessageLog*) override { return nullptr; }
    bool ConnectToModel(AppEngine::IAppModelConnect&) override { return true; }
    void DisconnectFromModel() override {}
};

class CCountFactory final : public AppEngine::ICustomActionFactory
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog*) override { return nullptr; }
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) const override
    {
        return new CCountAction();
    }
};

struct CTriggerModel
{
    CTriggerModel()
    {
        // The process id keeps two benchmark processes running at once from writing and removing
        // each other's file.
        const std::string path =
            (std::filesystem::temp_directory_path() / ("velmor-bench-trigger-" + std::to_string(::getpid()) + ".model"))
                .string();
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before ParseModel opens it.
        std::ofstream(path) << "<MODEL><PARAM id='e' max='1000000'/><ACTION type='Count' id='a'/>"
                               "<ACTION_TRIGGER action_id='a' event_id='e.value_changed' async='true'/></MODEL>";
        AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
        // The name has to equal the type='Count' in the model text, and the factory has to be
        // registered before the parse that meets it.
        factory.RegisterActionFactory("Count", new CCountFactory(), true);
        ok = factory.ParseModel(path.c_str(), false);
        std::filesystem::remove(path);
        auto* param = model.GetObjects().GetObject("e");
        auto* action = model.GetObjects().GetObject("a");
        event = param != nullptr ? Runtime::QueryInterfaceAs<DataModel::ICaptureParam>(*param) : nullptr;
        direct = action != nullptr ? Runtime::QueryInterfaceAs<DataModel::Objects::IConstAction>(*action) : nullptr;
        // True only when the parse succeeded and both interfaces were found, so a caller that
        // checks ok may use event and direct without null tests.
        ok = ok && event != nullptr && direct != nullptr;
    }
    // Members are destroyed in reverse order, so the parser and the model go before the log, queue
    // and timer whose addresses they were given.
    CIdleTimer timer;
    Velmor::Testing::CHandQueue invoker; // posts wait until RunAll
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model{&timer, &invoker, nullptr, &log};
    AppEngine::CSkinParser parser{&log};
    DataModel::ICaptureParam* event = nullptr;
    DataModel::Objects::IConstAction* direct = nullptr;
    bool ok = false;
};

void BM_Trigger_AsyncPostAndRun(benchmark::State& state)
{
    CTriggerModel setup;
    // After SkipWithError the loop below runs no iterations, so the null pointers of a failed
    // setup are not used.
    if (!setup.ok)
        state.SkipWithError("the model did not build");
    double value = 0;
    for (auto _ : state)
    {
        // The value goes 1, 2, up to 1000, then 0 and 1 again. Each write differs from the one
        // before it, so there is a change to report, and it stays far below the parameter's max of
        // 1000000.
        setup.event->SetValue(value = value < 1000 ? value + 1 : 0);
        // Draining inside the timed loop counts the action's run as well as the post, and keeps
        // the queue from growing with the iterations.
        setup.invoker.RunAll();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Trigger_AsyncPostAndRun);

void BM_Ref_ActionExecute(benchmark::State& state)
{
    CTriggerModel setup;
    if (!setup.ok)
        state.SkipWithError("the model did not build");
    for (auto _ : state)
        setup.direct->Execute();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Ref_ActionExecute);

// The initializer runs before main, which is how the ratio gets added; the two strings repeat the
// function names given to BENCHMARK.
const bool triggerRatios = VelmorBench::AddRatio("async trigger, post and run per event / the action executed",
                                                 "BM_Trigger_AsyncPostAndRun", "BM_Ref_ActionExecute");

} // namespace
