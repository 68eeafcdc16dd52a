// The product's model load: an instance whose model file names every input and output of the
// product (each linked to a model parameter of its own, with its MIDI CC setting), beside the same
// instance without a model file. The load runs on the loader thread while the creating thread
// waits, so the difference of the two is the load.
#include "Support/PluginBenchmarkSupport.h"
#include "Support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace
{

using namespace VelmorBench;
using Clock = std::chrono::steady_clock;

constexpr const char* kEveryObject = R"(<MODEL>
  <REPEAT count="$PLUGIN_INPUT_PARAMS_COUNT$">
    <PARAM id="in$index$" max="1"/>
    <PARAM_LINK from="dsp.input$index$" to="in$index$"/>
    <PARAM id="cc$index$" max="127"/>
    <PARAM_LINK from="midi.input$index$.cc" to="cc$index$"/>
  </REPEAT>
  <REPEAT count="$PLUGIN_OUTPUT_PARAMS_COUNT$">
    <PARAM id="out$index$" max="1"/>
    <PARAM_LINK from="dsp.output$index$" to="out$index$"/>
  </REPEAT>
  <REPEAT count="$PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT$">
    <PARAM id="meter$index$" max="1"/>
    <PARAM_LINK from="dsp.private_output$index$" to="meter$index$"/>
  </REPEAT>
</MODEL>
)";

/** Arg: 1 with the model file, 0 without. A first instance lives beside, as in a host. */
void BM_Instance_ModelFile(benchmark::State& state)
{
    CTempFolder folder;
    CBenchConfig config(folder.Path());
    if (state.range(0) != 0)
    {
        config.paths.model = folder.Path() + "/model.model";
        std::ofstream(config.paths.model) << kEveryObject;
    }
    auto make = [&] {
        Velmor::Audio::Plugin::CAudioPluginCreationInfo info;
        info.filter = NewKordrax();
        auto internals = std::make_unique<Velmor::Audio::Plugin::CAudioPluginInternalsBase>(info, "VST3", config);
        auto adapters = std::make_unique<CAdapters>(internals->GetInputParamsInfo());
        internals->SetHostConnections(adapters.get(), nullptr, nullptr, nullptr);
        return std::make_pair(std::move(internals), std::move(adapters));
    };
    auto first = make();
    if (state.range(0) != 0 && first.first->GetPluginModel().GetModel() == nullptr)
        state.SkipWithError("the model file did not load");
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto instance = make();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        instance.first.reset();
    }
    first.first.reset();
}
BENCHMARK(BM_Instance_ModelFile)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

const bool gModelRatios = AddRatio("instance with a model of every object / without a model", "BM_Instance_ModelFile/1",
                                   "BM_Instance_ModelFile/0");

} // namespace
