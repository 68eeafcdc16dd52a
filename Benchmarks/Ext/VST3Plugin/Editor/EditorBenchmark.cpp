// The product's editor through its bundle, opened as a host opens it: a host window on the X
// display, the view embedded in it, the host's UI loop lent to it, and what the editor draws seen
// from the host through the X server's damage reports. Each beside a reference in the same run:
// - opening (createView to the first paint) beside the skin builder loading the bundle's skin
//   into a widget on the headless display and painting it once, no plug-in around it;
// - an open editor with nothing changing, the UI thread's CPU over ten seconds of the host's
//   loop, beside the same loop without an editor and beside that loop waking every 10 ms for
//   nothing (the editor's loop runs its timers that often); paints counted;
// - a second of the editor's refresh while the host moves every parameter through the controller
//   at each refresh tick, beside rendering a second of audio at 48 kHz through the bundle;
// - an open editor while a steady tone or white noise plays, both analyzers on beside both off,
//   at zoom 1 and at zoom 2 (set through the state, as a restored project sets it).
// Without $DISPLAY the program starts a virtual X server of its own.
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPlugFrame.h"
#include "Platform/VST3/IPlugView.h"
#include "Platform/VST3Hosting/HostObjects.h"
#include "EditorHost.h"
#include "MinimalEditor.h"
#include "Support/BundleHost.h"
#include "Support/HostRunLoop.h"
#include "Support/InTurns.h"
#include "Support/InlineScheduling.h"
#include "Support/OwnDisplay.h"
#include "Support/RatioReporter.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace VelmorBench;
using namespace VelmorEditorBench;

// ---- opening ----

void BM_Editor_OpenToFirstPaint(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    double first = -1.0;
    double total = 0.0;
    int width = 0;
    int height = 0;
    for (auto _ : state)
    {
        // A new instance each time: a host opens the editor of an instance that never showed it.
        CEditorSession session(*host);
        if (!session.IsReady())
        {
            state.SkipWithError("no instance");
            break;
        }
        host->display.ResetCounts();
        const Clock::time_point start = Clock::now();
        if (!session.Open() || !session.WaitForPaint())
        {
            state.SkipWithError("the editor did not open or paint");
            break;
        }
        const double seconds = Since(start);
        state.SetIterationTime(seconds);
        total += seconds;
        if (first < 0.0)
        {
            first = seconds;
            session.Picture("editor-first-paint.png");
        }
        width = session.Width();
        height = session.Height();
    }
    if (first >= 0.0)
    {
        state.counters["first_ms"] = first * 1e3;
        state.counters["mean_ms"] = total * 1e3 / static_cast<double>(state.iterations());
        state.counters["width"] = width;
        state.counters["height"] = height;
    }
}
BENCHMARK(BM_Editor_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

/** Calls back with every id of a set that is no other's prefix: the objects a skin names. */
class CLeafIds final : public Velmor::Core::TIArgCommand<const char*>
{
public:
    void Execute(const char* id) override { ids.emplace_back(id); }
    std::vector<std::string> Leaves() const
    {
        std::vector<std::string> leaves;
        for (const std::string& id : ids)
            if (std::none_of(ids.begin(), ids.end(), [&id](const std::string& other) {
                    return other.size() > id.size() && other.compare(0, id.size(), id) == 0 &&
                           (other[id.size()] == '.' || other[id.size()] == '[');
                }))
                leaves.push_back(id);
        return leaves;
    }
    std::vector<std::string> ids;
};

/** The bundle's skin in the skin widget on the headless display, without the plug-in: what the
    editor would give the skin is stood in for by plain objects (curves for the output curves,
    parameters for the plug-in's other ids, the zoom and the preset's flag, a string for the
    preset's name, actions for the capitalised names, the controls' setup menus among them); the
    skin makes its own objects itself. */
struct SBareSkin
{
    SBareSkin() : widget(backend, nullptr, &invoker, &timer) { widget.SetShowLoadingReport(false); }
    ~SBareSkin()
    {
        widget.DestroyView();
        widget.UnloadSkin();
    }
    bool LoadAndPaint()
    {
        Velmor::AppEngine::ISkinModelExposure* required = widget.PreParseSkin(SkinPath().c_str());
        if (required == nullptr)
            return false;
        CLeafIds named;
        required->EnumerateObjectIds(named, nullptr, nullptr);
        Velmor::AppEngine::ISkinModel& model = widget.GetSkinData().GetSkinModel();
        namespace Objects = Velmor::DataModel::Objects;
        const auto startsWith = [](const std::string& id, const char* prefix) { return id.rfind(prefix, 0) == 0; };
        for (const std::string& id : named.Leaves())
        {
            if (id == "current_preset.name")
                (void)model.AddConstString(id.c_str(), new Objects::CCaptureString(), nullptr, true);
            else if (startsWith(id, "dsp.output_curve"))
                (void)model.AddConstCurve(id.c_str(), new Objects::CCaptureCurve(), nullptr, true);
            else if (startsWith(id, "dsp.") || startsWith(id, "gui.") || startsWith(id, "current_preset."))
            {
                auto* param = new Objects::CCaptureParam();
                param->GetInfoObject().CopyFrom(
                    Objects::CParamInfo(Objects::EParamType::Real, id.c_str(), "", "", nullptr, 0.0, 1.0, 0.5));
                (void)model.AddCaptureParam(id.c_str(), param, nullptr, true);
            }
            else if (!id.empty() && std::isupper(static_cast<unsigned char>(id[0])) != 0)
                (void)model.AddAction(id.c_str(), new Objects::CAction(), nullptr, true);
        }
        return widget.LoadSkin(SkinPath().c_str(), 1.0) && widget.CreateView({0, 0}) &&
               static_cast<Velmor::GUI::CLightWidgetAdapter&>(*widget.GetWidget()).Redraw();
    }

    Velmor::Platform::HeadlessGUI::CHeadlessBackend backend;
    Velmor::Testing::CManualTimerProvider timer;
    CInlineInvoker invoker;
    Velmor::AppEngine::CGUISkinWidget widget;
};

void BM_Ref_SkinAlone_LoadToFirstPaint(benchmark::State& state)
{
    double first = -1.0;
    for (auto _ : state)
    {
        SBareSkin skin;
        const Clock::time_point start = Clock::now();
        if (!skin.LoadAndPaint())
        {
            skin.widget.SetShowLoadingReport(true);
            skin.widget.UnloadSkin();
            (void)skin.widget.PreParseSkin(SkinPath().c_str());
            (void)skin.widget.LoadSkin(SkinPath().c_str(), 1.0);
            for (const auto& box : skin.backend.GetShownMessageBoxes())
                fprintf(stderr, "%s\n%s\n", box.title.c_str(), box.text.c_str());
            state.SkipWithError("the skin did not load or paint");
            break;
        }
        const double seconds = Since(start);
        state.SetIterationTime(seconds);
        if (first < 0.0)
            first = seconds;
    }
    if (first >= 0.0)
        state.counters["first_ms"] = first * 1e3;
}
BENCHMARK(BM_Ref_SkinAlone_LoadToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

/** The minimal editor made and shown in a host window, as often as the product's. */
void BM_Ref_MinimalEditor_OpenToFirstPaint(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    for (auto _ : state)
    {
        CMinimalEditor editor(*host);
        host->display.ResetCounts();
        const Clock::time_point start = Clock::now();
        if (!editor.Open() || !editor.WaitForPaint())
        {
            state.SkipWithError("the minimal editor did not open or paint");
            break;
        }
        state.SetIterationTime(Since(start));
    }
}
BENCHMARK(BM_Ref_MinimalEditor_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

// ---- idle ----

/** The UI thread's and the process's CPU over one window of the host's loop, with the paints and
    the plug-in's wake-ups in it, as counters. */
void MeasureIdle(benchmark::State& state, SHost& host, std::chrono::seconds window)
{
    for (auto _ : state)
    {
        host.display.ResetCounts();
        host.loop.counts = {};
        const double thread = CPUSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double process = CPUSeconds(CLOCK_PROCESS_CPUTIME_ID);
        host.loop.RunFor(window);
        const double threadCPU = CPUSeconds(CLOCK_THREAD_CPUTIME_ID) - thread;
        const double processCPU = CPUSeconds(CLOCK_PROCESS_CPUTIME_ID) - process;
        host.display.Sync();
        host.display.Drain();
        state.SetIterationTime(threadCPU);
        const double seconds = std::chrono::duration<double>(window).count();
        state.counters["window_s"] = seconds;
        state.counters["ui_cpu_pct"] = 100.0 * threadCPU / seconds;
        state.counters["process_cpu_pct"] = 100.0 * processCPU / seconds;
        state.counters["paints"] = static_cast<double>(host.display.paints);
        state.counters["damage"] = static_cast<double>(host.display.damageReports);
        state.counters["timer_calls"] = static_cast<double>(host.loop.counts.plugTimers);
        state.counters["fd_calls"] = static_cast<double>(host.loop.counts.plugDescriptors);
        // Every call of the host's loop into the editor, timers and descriptors alike.
        state.counters["wakeups_per_s"] =
            static_cast<double>(host.loop.counts.plugTimers + host.loop.counts.plugDescriptors) / seconds;
    }
}

void BM_Editor_Idle(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    CEditorSession session(*host);
    if (!session.IsReady() || !session.OpenAndShow())
    {
        state.SkipWithError("the editor did not open or paint");
        return;
    }
    MeasureIdle(state, *host, kIdleWindow);
    session.Picture("editor-idle.png");
}
BENCHMARK(BM_Editor_Idle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

/** The minimal editor open with nothing changing: its 30 Hz idle is all that runs. */
void BM_Ref_MinimalEditor_Idle(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    CMinimalEditor editor(*host);
    if (!editor.OpenAndShow())
    {
        state.SkipWithError("the minimal editor did not open or paint");
        return;
    }
    const long long before = editor.idleCalls;
    MeasureIdle(state, *host, kIdleWindow);
    state.counters["idle_calls"] = static_cast<double>(editor.idleCalls - before);
}
BENCHMARK(BM_Ref_MinimalEditor_Idle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

/** Arg: 0 for the loop with nothing in it, 1 with an empty host tick every 10 ms in it (the
    wake-ups alone of a loop that runs a timer as often as the editor's). */
void BM_Ref_Loop_Idle_NoEditor(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    CEditorSession session(*host);
    if (!session.IsReady())
    {
        state.SkipWithError("no instance");
        return;
    }
    if (state.range(0) != 0)
        host->loop.SetOwnTick(std::chrono::milliseconds(10), [] {});
    MeasureIdle(state, *host, kIdleWindow);
    host->loop.SetOwnTick({}, {});
}
BENCHMARK(BM_Ref_Loop_Idle_NoEditor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// ---- automation ----

/** The parameters a host offers to automate: not the outputs, nor the MIDI mapping's. */
std::vector<VST3::ParamID> AutomatableIds(VST3::IEditController& controller)
{
    std::vector<VST3::ParamID> ids;
    for (VST3::int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        VST3::ParameterInfo info{};
        if (controller.getParameterInfo(i, info) == VST3::kResultOk &&
            (info.flags & VST3::ParameterInfo::kCanAutomate) != 0)
            ids.push_back(info.id);
    }
    return ids;
}

/** Arg: the host's refresh rate in Hz. Every tick, every parameter gets a new value through the
    controller, as a host plays automation back to an open editor. */
void BM_Editor_AutomatedSecond(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    CEditorSession session(*host);
    if (!session.IsReady() || !session.OpenAndShow())
    {
        state.SkipWithError("the editor did not open or paint");
        return;
    }
    VST3::IEditController& controller = *session.controller;
    const std::vector<VST3::ParamID> ids = AutomatableIds(controller);
    int tick = 0;
    host->loop.SetOwnTick(std::chrono::milliseconds(1000 / state.range(0)), [&] {
        ++tick;
        for (std::size_t i = 0; i < ids.size(); ++i)
            (void)controller.setParamNormalized(ids[i], 0.5 + 0.45 * std::sin(0.3 * tick + static_cast<double>(i)));
    });
    // The first ticks of a changing editor, before the seconds measured.
    host->loop.RunFor(std::chrono::milliseconds(250));
    MeasureIdle(state, *host, std::chrono::seconds(1));
    host->loop.SetOwnTick({}, {});
    session.Picture(state.range(0) == 30 ? "editor-automated-30.png" : "editor-automated-60.png");
    state.counters["params"] = static_cast<double>(ids.size());
    state.counters["ticks"] = static_cast<double>(host->loop.counts.hostTicks);
}
BENCHMARK(BM_Editor_AutomatedSecond)
    ->Arg(30)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void BM_Ref_Bundle_RenderSecond(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    VST3::IComponent* component = host->module->Create();
    if (component == nullptr)
    {
        state.SkipWithError("no instance");
        return;
    }
    {
        CHostedPlug plug(component, kAudioBlock, kRate);
        if (!plug.IsReady())
            state.SkipWithError("the plug-in did not start");
        for (int i = 0; plug.IsReady() && i < 16; ++i)
            (void)plug.Process();
        for (auto _ : state)
        {
            const double start = CPUSeconds(CLOCK_THREAD_CPUTIME_ID);
            for (int i = 0; i < kBlocksPerSecond; ++i)
                benchmark::DoNotOptimize(plug.Process());
            state.SetIterationTime(CPUSeconds(CLOCK_THREAD_CPUTIME_ID) - start);
        }
    }
    SModule::Destroy(component);
    state.counters["block"] = kAudioBlock;
}
BENCHMARK(BM_Ref_Bundle_RenderSecond)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ---- playing, with the analyzers ----

/** Args: 1 with both sections' "Analysis" on, 0 with both off; the editor's zoom in tenths; the
    signal, 0 a steady tone (the same block again and again: a spectrum that settles), 1 white
    noise (a spectrum that moves at every frame). The editor open while a thread of the host's
    plays the signal at 48 kHz through the same instance in real time; the UI thread's CPU over ten
    seconds of the host's loop: the analyzers' spectra and every curve the editor draws are the
    difference between on and off at each zoom and signal. */
void BM_Editor_Playing(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    CEditorSession session(*host);
    VST3::ParamID ids[2]{};
    if (!session.IsReady() || !FindParamId(*session.controller, "Pre Analysis", ids[0]) ||
        !FindParamId(*session.controller, "Post Analysis", ids[1]))
    {
        state.SkipWithError("no instance, or no analysis parameters");
        return;
    }
    const double zoom = static_cast<double>(state.range(1)) / 10.0;
    if (!SetZoomThroughState(*session.Component(), zoom))
    {
        state.SkipWithError("the zoom could not be set through the state");
        return;
    }
    const double on = state.range(0) != 0 ? 1.0 : 0.0;
    for (const VST3::ParamID id : ids)
        (void)session.controller->setParamNormalized(id, on);
    CHostedPlug plug(session.Component(), kAudioBlock, kRate);
    if (!plug.IsReady() || !session.OpenAndShow())
    {
        state.SkipWithError("the plug-in did not start, or the editor did not open");
        return;
    }
    plug.inputChanges.Prepare({ids[0], ids[1]}, 4);
    const bool noise = state.range(2) != 0;
    std::atomic<bool> playing{true};
    std::thread audio([&] {
        std::uint32_t seed = 1;
        // Each block at its time: a second of audio takes a second, as in a host.
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kAudioBlock / kRate));
        auto next = Clock::now();
        for (int block = 0; playing.load(std::memory_order_relaxed); ++block)
        {
            plug.inputChanges.Clear();
            VST3::int32 index = 0;
            for (const VST3::ParamID id : ids)
                if (VST3::IParamValueQueue* queue = plug.inputChanges.addParameterData(id, index))
                    (void)queue->addPoint(0, on, index);
            if (float* input = plug.Input(); noise && input != nullptr)
                for (int k = 0; k < kAudioBlock; ++k)
                {
                    seed = seed * 1664525u + 1013904223u;
                    input[k] = 0.25f * (static_cast<float>(seed >> 8) * 0x1p-23f - 1.0f);
                }
            (void)plug.Process();
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
    host->loop.RunFor(std::chrono::seconds(1)); // the spectra fill before the seconds measured
    MeasureIdle(state, *host, kIdleWindow);
    playing = false;
    audio.join();
    const std::string picture = std::string(on != 0.0 ? "editor-playing-analysis" : "editor-playing") +
                                (noise ? "-noise" : "") + "-zoom" + std::to_string(state.range(1)) + ".png";
    session.Picture(picture.c_str());
    state.counters["zoom"] = zoom;
    state.counters["width"] = session.Width();
}
BENCHMARK(BM_Editor_Playing)
    ->ArgsProduct({{1, 0}, {10, 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

const bool gRatios =
    AddRatio("editor createView to first paint / skin alone load + paint", "BM_Editor_OpenToFirstPaint",
             "BM_Ref_SkinAlone_LoadToFirstPaint") &&
    AddRatio("editor createView to first paint / minimal editor of our own", "BM_Editor_OpenToFirstPaint",
             "BM_Ref_MinimalEditor_OpenToFirstPaint") &&
    AddRatio("idle editor, UI CPU over 10 s / minimal editor with a 30 Hz idle", "BM_Editor_Idle",
             "BM_Ref_MinimalEditor_Idle") &&
    AddRatio("idle editor, UI CPU over 10 s / same loop without editor", "BM_Editor_Idle",
             "BM_Ref_Loop_Idle_NoEditor/0") &&
    AddRatio("idle editor, UI CPU over 10 s / loop with an empty 10 ms tick", "BM_Editor_Idle",
             "BM_Ref_Loop_Idle_NoEditor/1") &&
    AddRatio("editor, 1 s of 30 Hz automation of all params / 1 s audio", "BM_Editor_AutomatedSecond/30",
             "BM_Ref_Bundle_RenderSecond") &&
    AddRatio("editor, 1 s of 60 Hz automation of all params / 1 s audio", "BM_Editor_AutomatedSecond/60",
             "BM_Ref_Bundle_RenderSecond") &&
    AddRatio("editor playing a tone at zoom 1, UI CPU over 10 s: analyzers on / off", "BM_Editor_Playing/1/10/0",
             "BM_Editor_Playing/0/10/0") &&
    AddRatio("editor playing a tone at zoom 2, UI CPU over 10 s: analyzers on / off", "BM_Editor_Playing/1/20/0",
             "BM_Editor_Playing/0/20/0") &&
    AddRatio("editor playing noise at zoom 1, UI CPU over 10 s: analyzers on / off", "BM_Editor_Playing/1/10/1",
             "BM_Editor_Playing/0/10/1") &&
    AddRatio("editor playing noise at zoom 2, UI CPU over 10 s: analyzers on / off", "BM_Editor_Playing/1/20/1",
             "BM_Editor_Playing/0/20/1");

} // namespace

int main(int argc, char** argv)
{
    const COwnDisplay display;
    if (display.Failed())
        return 1;
    ServerPid() = display.ServerPid();
    return RunWithRatios(argc, argv);
}
