/*
 * Times a panel of 100 image knobs against cairo painting 100 frames of the same strip directly.
 * Both sides take their picture from MakeStrip and their values from ValueAt, so they are driven
 * by the same sequence. The widget side sets every parameter and then draws the panel into a
 * bitmap, while the reference works out each frame number and clips the frame in by hand. The two
 * are paired by name for the ratio reporter that main runs.
 */
#include "Support/RatioReporter.h"

#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamKnob.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <vector>

namespace
{

using namespace Velmor;
using namespace Velmor::DataModel::GUIWidgets;
using VelmorBench::AddRatio;

constexpr int kSide = 40;   // one frame
constexpr int kFrames = 64; // per strip
constexpr int kPerRow = 10; // 100 knobs in 400 × 400
constexpr int kKnobs = 100;

std::unique_ptr<Graphics::CDIBBitmap> MakeStrip()
{
    auto strip = std::make_unique<Graphics::CDIBBitmap>(Core::C2DSize(kSide, kSide * kFrames), 32);
    auto* words = static_cast<std::uint32_t*>(strip->GetPixels());
    for (int i = 0; i < kSide * kSide * kFrames; ++i)
        words[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    return strip;
}

class CPanel final : public GUI::CLightWidget
{
public:
    CPanel()
    {
        mDrawer.SetSize(Core::C2DSize(kPerRow * kSide, kPerRow * kSide));
        ConnectGraphics();
    }
    ~CPanel() override { DisconnectGraphics(); }
    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }

private:
    Graphics::C2DEmptyGraphics mDrawer;
};

struct SKnobs
{
    SKnobs()
    {
        for (int i = 0; i < kKnobs; ++i)
        {
            params.push_back(std::make_unique<DataModel::Objects::CCaptureParam>());
            auto knob = std::make_unique<CGUIImageParamKnob>(params.back().get());
            knob->GetKnobGraphics().SetImagesCount(kFrames);
            knob->GetKnobGraphics().SetImage(PushableWidget::kNormal, strip.get(), nullptr);
            knob->GetKnobGraphics().FitSize();
            // Ten per row: knob 37 lands at x = 7 * 40 = 280, y = 3 * 40 = 120.
            knob->SetPosition(Core::C2DPoint(i % kPerRow * kSide, i / kPerRow * kSide));
            panel.AddChild(*knob, false, nullptr);
            knobs.push_back(std::move(knob));
        }
    }
    // The panel refers to knobs it was given by reference, so they are detached before the vector
    // destroys them.
    ~SKnobs() { panel.RemoveAllChildren(); }

    // Declaration order matters: members die in reverse, so the knobs go before the panel, and
    // before the parameters and strip they were given pointers to.
    std::unique_ptr<Graphics::CDIBBitmap> strip = MakeStrip();
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
    CPanel panel;
    std::vector<std::unique_ptr<CGUIImageParamKnob>> knobs;
};

// Yields k / 63 for k in 0..63; knob 3 in round 2 gives (21 + 26) % 64 = 47, so 47 / 63. A round
// adds 13 modulo 64, so each knob's value differs from the one before.
double ValueAt(int knob, int round)
{
    return ((knob * 7 + round * 13) % kFrames) / double(kFrames - 1);
}

void BM_Knobs_100ValueChangesRedrawnThroughWidgets(benchmark::State& state)
{
    SKnobs scene;
    Graphics::CDIBBitmap target(scene.panel.GetSize(), 32);
    std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
    int round = 0;
    for (auto _ : state)
    {
        ++round;
        for (int i = 0; i < kKnobs; ++i)
            scene.params[i]->SetValue(ValueAt(i, round));
        scene.panel.DrawRecursive(*surface);
    }
}
BENCHMARK(BM_Knobs_100ValueChangesRedrawnThroughWidgets)->Unit(benchmark::kMicrosecond);

void BM_Ref_100RawCairoFramePaints(benchmark::State& state)
{
    const auto strip = MakeStrip();
    // Cairo uses these pixels without copying them, so the strip has to outlive the surface.
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(strip->GetPixels()), CAIRO_FORMAT_ARGB32, kSide, kSide * kFrames, kSide * 4);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPerRow * kSide, kPerRow * kSide);
    cairo_t* cr = cairo_create(target);
    int round = 0;
    for (auto _ : state)
    {
        ++round;
        for (int i = 0; i < kKnobs; ++i)
        {
            // Undoes the division in ValueAt; the 0.5 rounds to nearest, so 47 / 63 comes back as
            // frame 47 rather than being truncated to 46.
            const int frame = static_cast<int>((kFrames - 1) * ValueAt(i, round) + 0.5);
            const double x = i % kPerRow * kSide, y = i / kPerRow * kSide;
            // A clip can only shrink, so without the save and restore the second knob's rectangle
            // would intersect the first one's to nothing.
            cairo_save(cr);
            cairo_rectangle(cr, x, y, kSide, kSide);
            cairo_clip(cr);
            // Moves the strip up until the wanted frame starts at y; frame 47 shifts it by 1880
            // rows and the clip hides the rest.
            cairo_set_source_surface(cr, source, x, y - frame * kSide);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_surface_flush(target);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    cairo_surface_destroy(source);
}
BENCHMARK(BM_Ref_100RawCairoFramePaints)->Unit(benchmark::kMicrosecond);

const bool gRatios = AddRatio("100 knobs: value change and redraw through widgets / raw cairo frame paints",
                              "BM_Knobs_100ValueChangesRedrawnThroughWidgets", "BM_Ref_100RawCairoFramePaints");

} // namespace

int main(int argc, char** argv)
{
    return VelmorBench::RunWithRatios(argc, argv);
}
