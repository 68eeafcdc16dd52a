/*
 * Checks the two display-only meters, one showing a frame of a film strip and one a track with a
 * thumb. Each test feeds in flat or numbered pictures, sets the parameter or disables the meter,
 * and has PixelAt render the widget afresh to see from the colour which picture was used.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamMeters.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <gtest/gtest.h>

#include <memory>

namespace Velmor::DataModel::GUIWidgets
{
namespace
{

using Controls::Testing::MakeParam;
using Core::C2DSize;
using Objects::EParamType;
using Testing::Flat;

uint32_t PixelAt(GUI::CLightWidget& widget, int x, int y)
{
    const C2DSize size = widget.GetSize();
    Graphics::CDIBBitmap target(size, 32);
    {
        // The inner scope ends the surface before the pixels are read, so drawing is finished by
        // then.
        std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
        widget.DrawRecursive(*surface);
    }
    return static_cast<const uint32_t*>(target.GetPixels())[y * size.width + x];
}

TEST(CGUIImageParamMetersTests, AnImageMeterShowsTheRoundedFrameAndItsDisabledStrip)
{
    auto param = MakeParam(EParamType::Real, 0, 1, 0);
    CGUIImageParamMeter meter(param.get());
    EXPECT_FALSE(meter.IsMouseSensitive());
    // Frame f of the normal strip is blue f; the disabled strip is red.
    auto strip = std::make_unique<Graphics::CDIBBitmap>(C2DSize(4, 4 * 64), 32);
    // A frame is 4 × 4 = 16 pixels, so i / 16 is its number: pixels 16 to 31 belong to frame 1.
    auto* words = static_cast<uint32_t*>(strip->GetPixels());
    for (int i = 0; i < 4 * 4 * 64; ++i)
        words[i] = 0xFF000000u | static_cast<uint32_t>(i / 16);
    const auto disabled = Flat(C2DSize(4, 4 * 64), 0xFFFF0000u);
    CGUIImageParamMeterGraphics& g = meter.GetMeterGraphics();
    g.SetImagesCount(64);
    g.SetImage(InactiveWidget::kActive, strip.get(), nullptr);
    g.SetImage(InactiveWidget::kInactive, disabled.get(), nullptr);
    g.FitSize();
    ASSERT_EQ(meter.GetSize(), C2DSize(4, 4));

    // The frame is int(63 × value + 0.5): 0.3 gives 18.9 + 0.5, so 19, where plain truncation
    // would show 18.
    const struct
    {
        double value;
        uint32_t frame;
    } cases[] = {{0.0, 0}, {0.3, 19}, {0.5, 32}, {1.0, 63}};
    for (const auto& c : cases)
    {
        param->SetValue(c.value);
        EXPECT_EQ(PixelAt(meter, 1, 1) & 0xFFu, c.frame) << c.value;
    }
    meter.SetEnabled(false);
    EXPECT_EQ(PixelAt(meter, 1, 1), 0xFFFF0000u);
}

TEST(CGUIImageParamMetersTests, ADisabledLinearMeterShowsTheDisabledTrackSelectionAndThumb)
{
    auto param = MakeParam(EParamType::Real, 0, 1, 0.5);
    CGUIImageParamLinearMeter meter(param.get());
    EXPECT_FALSE(meter.IsMouseSensitive());
    // Normal: selected red, unselected blue, thumb green; disabled: each darker.
    const auto pictures = {Flat(C2DSize(40, 4), 0xFFFF0000u), Flat(C2DSize(40, 4), 0xFF0000FFu),
                           Flat(C2DSize(4, 4), 0xFF00FF00u),  Flat(C2DSize(40, 4), 0xFF800000u),
                           Flat(C2DSize(40, 4), 0xFF000080u), Flat(C2DSize(4, 4), 0xFF008000u)};
    // Walks the pictures in step with the loop below, so their order has to stay selected,
    // unselected, thumb, first active and then inactive.
    const auto* p = pictures.begin();
    CGUIImageParamLinearMeterGraphics& g = meter.GetMeterGraphics();
    g.SetHorizontal(true);
    for (int state : {InactiveWidget::kActive, InactiveWidget::kInactive})
    {
        g.GetTrack().GetSelectedCatalog().SetImage(state, (p++)->get(), nullptr);
        g.GetTrack().GetUnselectedCatalog().SetImage(state, (p++)->get(), nullptr);
        g.GetThumb().GetCatalog().SetImage(state, (p++)->get(), nullptr);
    }
    g.GetTrack().FitSizeToImages();
    g.GetThumb().FitSizeToImages();
    // The natural size is asked for after track and thumb have been fitted, as it is made up of
    // both.
    g.SetSize(g.GetNaturalSize());
    ASSERT_EQ(meter.GetSize(), C2DSize(43, 4)) << "the thumb reaches 1 px before the track and 2 past it";

    // The 4 px thumb travels 43 − 4 = 39 px, so at 0.5 it starts at 19 or 20 and covers x = 20
    // either way. That leaves x = 5 on the selected part and x = 30 on the unselected one.
    EXPECT_EQ(PixelAt(meter, 5, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(meter, 20, 1), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(meter, 30, 1), 0xFF0000FFu);
    meter.SetEnabled(false);
    EXPECT_EQ(PixelAt(meter, 5, 1), 0xFF800000u);
    EXPECT_EQ(PixelAt(meter, 20, 1), 0xFF008000u);
    EXPECT_EQ(PixelAt(meter, 30, 1), 0xFF000080u);
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
