// Sub-skins: a loaded sub-skin reloaded in place (its persistent values captured, the skin unloaded,
// both passes run again and the values restored) beside the first load of the same skin text into
// a fresh sub-skin.
#include "Support/InlineScheduling.h"
#include "Support/RatioReporter.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Views/SkinUI/CGUISkinData.h"
#include "Velmor/Views/SkinUI/CGUISubSkinLightWidget.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Velmor;

namespace
{

using VelmorBench::CIdleTimer;
using VelmorBench::CInlineInvoker;

constexpr int kParams = 100;

// Built on the first call and kept for the life of the program, so the pointer from c_str() that
// each sub-skin receives stays valid. With i = 7 the loop adds a PARAM with id p7 and a PARAM_TEXT
// whose param_id refers to it.
const std::string& SubSkinText()
{
    static const std::string text = [] {
        std::string skin = "<SKIN><ROW>";
        for (int i = 0; i < kParams; ++i)
        {
            const std::string id = "p" + std::to_string(i);
            skin += "<PARAM id='" + id + "' max='10' persistent='true'/><PARAM_TEXT param_id='" + id + "'/>";
        }
        return skin + "</ROW></SKIN>";
    }();
    return text;
}

// Member order matters: data takes the addresses of timer, invoker and log, and parserState is
// made by parser, so each is declared after what it uses and destroyed before it.
struct CEnclosing
{
    CIdleTimer timer;
    CInlineInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    AppEngine::CGUISkinData data{&timer, &invoker, nullptr, &log};
    AppEngine::CSkinParser parser{&log};
    std::unique_ptr<AppEngine::CSkinParser::CPublicState> parserState{parser.CreatePublicState(15)};

    std::unique_ptr<AppEngine::CGUISubSkinLightWidget> MakeSubSkin()
    {
        auto subSkin = std::make_unique<AppEngine::CGUISubSkinLightWidget>(
            data, AppEngine::CSkinUIElementsHandler::CHandlerState{}, *parserState);
        subSkin->SetShowLoadingReport(false);
        subSkin->SetDeclaredSource(SubSkinText().c_str(), AppEngine::CGUISubSkinLightWidget::kInline);
        return subSkin;
    }
};

void BM_SubSkinReload(benchmark::State& state)
{
    CEnclosing enclosing;
    const auto subSkin = enclosing.MakeSubSkin();
    // SkipWithError does not leave the function, but after it the loop below runs no iterations.
    if (!subSkin->Load())
        state.SkipWithError("the sub-skin does not load");
    // One sub-skin serves every iteration, so its first load stays outside the measured time.
    for (auto _ : state)
        benchmark::DoNotOptimize(subSkin->Reload(nullptr));
}
BENCHMARK(BM_SubSkinReload)->Unit(benchmark::kMillisecond);

void BM_Ref_SubSkinFirstLoad(benchmark::State& state)
{
    CEnclosing enclosing;
    for (auto _ : state)
    {
        // Making and destroying the sub-skin fall inside the measured time along with Load; the
        // enclosing objects are shared by all iterations.
        const auto subSkin = enclosing.MakeSubSkin();
        benchmark::DoNotOptimize(subSkin->Load());
    }
}
BENCHMARK(BM_Ref_SubSkinFirstLoad)->Unit(benchmark::kMillisecond);

// Initialising this constant registers the ratio before main runs; both names must match the
// registered benchmarks.
const bool subSkinRatios =
    VelmorBench::AddRatio("sub-skin reload / its first load", "BM_SubSkinReload", "BM_Ref_SubSkinFirstLoad");

} // namespace

int main(int argc, char** argv)
{
    return VelmorBench::RunWithRatios(argc, argv);
}
