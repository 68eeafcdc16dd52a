// The product's editor open while audio plays through the bundle, as a user leaves it during a
// session: the UI thread's CPU and the X server's over ten seconds with the meters moving, beside
// the same editor idle (nothing playing), at zoom 1 and 2 (the state's "skinZoom", as a host
// restores it). What the editor sent the server shows in the damage counters: paints, and the
// pixels presented per second against the window's.
#include "EditorHost.h"
#include "Support/InTurns.h"
#include "Support/RatioReporter.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{

using namespace VelmorEditorBench;

/** A signal whose level moves as music's does: noise under a swell of a few hertz and a slower
    one, so that the level meters move at every refresh. */
class CMovingLevel
{
public:
    void Fill(float* out, int count)
    {
        for (int i = 0; i < count; ++i, ++mSample)
        {
            mNoise = mNoise * 1664525u + 1013904223u;
            const double noise = static_cast<double>(mNoise >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
            const double t = static_cast<double>(mSample) / kRate;
            const double swell = 0.5 + 0.45 * std::sin(2.0 * 3.14159265358979 * 3.0 * t) *
                                           std::sin(2.0 * 3.14159265358979 * 0.37 * t);
            out[i] = static_cast<float>(0.7 * swell * noise);
        }
    }

private:
    std::uint32_t mNoise = 12345u;
    long long mSample = 0;
};

/** The UI thread's CPU, the X server's and the counters over the window. */
void MeasureWindow(benchmark::State& state, SHost& host, int windowArea)
{
    host.display.ResetCounts();
    host.loop.counts = {};
    const double load = LoadAverage();
    const double thread = CPUSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double server = ServerCPUSeconds();
    host.loop.RunFor(kIdleWindow);
    const double threadCPU = CPUSeconds(CLOCK_THREAD_CPUTIME_ID) - thread;
    const double serverCPU = server >= 0.0 ? ServerCPUSeconds() - server : -1.0;
    host.display.Sync();
    host.display.Drain();
    state.SetIterationTime(threadCPU);
    const double seconds = std::chrono::duration<double>(kIdleWindow).count();
    state.counters["ui_cpu_pct"] = 100.0 * threadCPU / seconds;
    state.counters["x_cpu_pct"] = serverCPU >= 0.0 ? 100.0 * serverCPU / seconds : -1.0;
    state.counters["paints"] = static_cast<double>(host.display.paints);
    state.counters["damage"] = static_cast<double>(host.display.damageReports);
    // The share of the window's pixels sent per paint, and in all per second.
    state.counters["px_per_paint_pct"] =
        host.display.paints > 0 && windowArea > 0
            ? 100.0 * static_cast<double>(host.display.damagedPixels) / static_cast<double>(host.display.paints) /
                  windowArea
            : 0.0;
    state.counters["windows_per_s"] =
        windowArea > 0 ? static_cast<double>(host.display.damagedPixels) / windowArea / seconds : 0.0;
    state.counters["load_avg"] = load;
}

/** Args: the zoom in percent, and 1 to play (the meters move) or 0 for the idle editor. */
void BM_Editor_PlayingMeters(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    const double zoom = static_cast<double>(state.range(0)) / 100.0;
    const bool play = state.range(1) != 0;
    CEditorSession session(*host);
    if (!session.IsReady() || !SetZoomThroughState(*session.Component(), zoom))
    {
        state.SkipWithError("no instance, or no zoom in its state");
        return;
    }
    CHostedPlug plug(session.Component(), kAudioBlock, kRate);
    if (!plug.IsReady() || !session.OpenAndShow())
    {
        state.SkipWithError("the plug-in did not start, or the editor did not open");
        return;
    }
    std::atomic<bool> playing{true};
    std::thread audio([&] {
        // Each block at its time, as in a host; silence while idle (a host still calls process).
        CMovingLevel signal;
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kAudioBlock / kRate));
        auto next = Clock::now();
        while (playing.load(std::memory_order_relaxed))
        {
            if (float* in = plug.Input(); in != nullptr)
            {
                if (play)
                    signal.Fill(in, kAudioBlock);
                else
                    std::fill(in, in + kAudioBlock, 0.0f);
            }
            (void)plug.Process();
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
    host->loop.RunFor(std::chrono::seconds(1)); // the meters reach their motion before the seconds measured
    for (auto _ : state)
        MeasureWindow(state, *host, session.Width() * session.Height());
    playing = false;
    audio.join();
    state.counters["width"] = session.Width();
    state.counters["height"] = session.Height();
    const std::string picture =
        std::string(play ? "editor-playing-meters-" : "editor-idle-") + std::to_string(state.range(0)) + ".png";
    session.Picture(picture.c_str());
}
BENCHMARK(BM_Editor_PlayingMeters)
    ->ArgNames({"zoom", "playing"})
    ->Args({100, 1})
    ->Args({100, 0})
    ->Args({200, 1})
    ->Args({200, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

const bool gRatios =
    AddRatio("editor, meters moving / idle, UI CPU over 10 s, zoom 1", "BM_Editor_PlayingMeters/zoom:100/playing:1",
             "BM_Editor_PlayingMeters/zoom:100/playing:0") &&
    AddRatio("editor, meters moving / idle, UI CPU over 10 s, zoom 2", "BM_Editor_PlayingMeters/zoom:200/playing:1",
             "BM_Editor_PlayingMeters/zoom:200/playing:0") &&
    AddCounterRatio("editor, meters moving / idle, X server CPU, zoom 1", "BM_Editor_PlayingMeters/zoom:100/playing:1",
                    "BM_Editor_PlayingMeters/zoom:100/playing:0", "x_cpu_pct") &&
    AddCounterRatio("editor, meters moving / idle, X server CPU, zoom 2", "BM_Editor_PlayingMeters/zoom:200/playing:1",
                    "BM_Editor_PlayingMeters/zoom:200/playing:0", "x_cpu_pct");

} // namespace
