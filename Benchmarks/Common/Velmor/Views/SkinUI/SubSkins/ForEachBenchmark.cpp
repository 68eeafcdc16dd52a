// Collections in a skin: a FOREACH over 100 items, each building its own copy of a parameter text
// in place, beside the same 100 parameter texts written out in one skin.
#include "Support/InlineScheduling.h"
#include "Support/RatioReporter.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Views/SkinUI/CGUISkinData.h"
#include "Velmor/Views/SkinUI/CSkinUIFactory.h"
#include "Velmor/Views/SkinUI/ISkinWidget.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Velmor;

namespace
{

// Sizes the collection and the written-out list alike, so the two skins stay comparable.
constexpr int kForEachItems = 100;

// Both texts are built on the first call and kept for the whole run, so the returned reference
// stays valid and later calls cost no string building.
const std::string& ForEachSkinText(bool writtenOut)
{
    static const auto make = [](bool flat) {
        // The collection is part of both texts; only the way the row gets its parameter texts
        // differs.
        std::string skin = "<SKIN><COLLECTION id='C' count='" + std::to_string(kForEachItems) +
                           "'><PARAM id='$item_id$.v' max='10'/></COLLECTION><ROW>";
        // Spells out the ids the loop form reaches through its item variable, from C[0].v to
        // C[99].v.
        if (flat)
            for (int i = 0; i < kForEachItems; ++i)
                skin += "<PARAM_TEXT param_id='C[" + std::to_string(i) + "].v'/>";
        else
            skin += "<FOREACH id='F' collection_id='C'><PARAM_TEXT param_id='$C_item_id$.v'/></FOREACH>";
        return skin + "</ROW></SKIN>";
    };
    static const std::string forEach = make(false);
    static const std::string flat = make(true);
    return writtenOut ? flat : forEach;
}

/** A light-widget host with nothing to configure. */
class CBenchSkinHost final : public AppEngine::ISkinWidget
{
public:
    explicit CBenchSkinHost(AppEngine::ISkinUI& skinUI) : mSkinUI(skinUI) {}
    GUI::CWidget* GetWidget() override { return nullptr; }
    GUI::CLightWidget* GetLightWidget() override { return &mLight; }
    AppEngine::ISkinUI& GetSkinUI() override { return mSkinUI; }
    void SetName(const char*) override {}
    void SetAuthor(const char*) override {}
    void SetComment(const char*) override {}
    void SetLanguageVersion(const char*) override {}
    void SetEngineVersion(const char*) override {}
    void SetShowInfo(bool) override {}
    void SetShowWarnings(bool) override {}
    void SetRefreshPriority(int) override {}
    bool IsLoaded() const override { return false; }
    Core::IEventProvider& GetLoadedChangedEvent() override { return mLoaded; }
    // The host has no use for a background but is handed a raw pointer, so it frees the drawer
    // here instead of keeping it; null is harmless to delete.
    void SetBackground(Graphics::I2DGraphics* drawer) override { delete drawer; }
    void SetOpacity(double) override {}
    double GetOpacity() const override { return 1.0; }
    void SetRightClickAction(const DataModel::Objects::IConstAction*, bool) override {}
    void ConnectRightClickAction(const DataModel::Objects::IConstAction*) override {}
    const DataModel::Objects::IConstAction* GetRightClickAction() const override { return nullptr; }

private:
    AppEngine::ISkinUI& mSkinUI;
    GUI::LightWidgets::CGraphicsLightWidget mLight{new Graphics::C2DEmptyGraphics(), true};
    // Exists so that the getter has an event to return; nothing in this class raises it.
    Core::CEventProvider mLoaded;
};

// Shared body of both benchmarks, so they differ in the skin text alone. The timer, invoker and
// log are made once and reused, while the skin data, host, parser and factory are new in each
// iteration.
void LoadForEachSkin(benchmark::State& state, bool writtenOut)
{
    VelmorBench::CIdleTimer timer;
    VelmorBench::CInlineInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    for (auto _ : state)
    {
        // The order follows the references: the host takes the data, and the factory takes the
        // parser and the host. Destruction runs backwards, so nothing outlives what it refers to.
        AppEngine::CGUISkinData data(&timer, &invoker, nullptr, &log);
        CBenchSkinHost host(data);
        AppEngine::CSkinParser parser(&log);
        AppEngine::CSkinUIFactory factory(&log, parser, host);
        if (!factory.LoadFromString(ForEachSkinText(writtenOut).c_str(), nullptr))
            state.SkipWithError("the skin does not load");
        // Runs while the host and factory still exist. Timing is not paused, so unloading and
        // destruction count in both results.
        data.Unload();
        // Keeps messages from piling up over the iterations and making later ones slower.
        log.Clear();
    }
}

void BM_ForEach100(benchmark::State& state)
{
    LoadForEachSkin(state, false);
}
BENCHMARK(BM_ForEach100)->Unit(benchmark::kMillisecond);

void BM_Ref_WrittenOut100(benchmark::State& state)
{
    LoadForEachSkin(state, true);
}
BENCHMARK(BM_Ref_WrittenOut100)->Unit(benchmark::kMillisecond);

// Initialised at namespace scope to register the pair; the strings must match the benchmark
// function names, which are the names BENCHMARK registers.
const bool forEachRatios =
    VelmorBench::AddRatio("FOREACH over 100 items / the same 100 written out", "BM_ForEach100", "BM_Ref_WrittenOut100");

} // namespace
