/*
 * Edits two parameters through a hand-built tree, a knob and a slider on a panel, with input sent
 * to the headless backend as a real window system would report it. The host adapter passes the
 * input down the tree, and the test reads the results from the parameters, the knob's state and
 * its gesture log. Sizes, ranges and frame counts are chosen so that pixel distances turn into
 * round values. The knob's steps form a chain: the drag gives it the focus and the value from
 * which the wheel and the key go on.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/HeadlessTreeSupport.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamKnob.h"
#include "Velmor/Views/GUIWidgets/CSkinLinearParamSlider.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/Screenshots.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace Velmor::DataModel::GUIWidgets
{
namespace
{

using Controls::Testing::CEventLog;
using Controls::Testing::MakeParam;
using Core::C2DPoint;
using Core::C2DSize;
using GUI::Private::EBackendInput;
using GUI::Private::SBackendInput;
using Objects::EParamType;
using Testing::Flat;

/** A vertical strip of frames 30 px square, frame f of grey 4 f, so the pixels tell the frame. */
std::unique_ptr<Graphics::CDIBBitmap> GreyStrip(int frames)
{
    // A row of 30 pixels at 32 bits is 120 bytes, a multiple of four, so it needs no padding and
    // the strip can be filled as one flat array.
    auto strip = std::make_unique<Graphics::CDIBBitmap>(C2DSize(30, 30 * frames), 32);
    auto* words = static_cast<uint32_t*>(strip->GetPixels());
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < 30 * 30; ++i)
        {
            // Keep to 64 frames at most: frame 63 gives 252, while frame 64 would give 256 and
            // spill into the next channel.
            const uint32_t g = static_cast<uint32_t>(4 * f);
            // A frame has 30 * 30 = 900 words, so frame f starts at f * 900. Frame 42 has grey
            // 168, the word 0xFFA8A8A8.
            words[f * 900 + i] = 0xFF000000u | g << 16 | g << 8 | g;
        }
    return strip;
}

/** A panel holding a knob at (20, 20) on one parameter and a horizontal slider at (70, 30) on
    another, in a host on the headless backend; input goes in as the backend reports it. */
struct STree
{
    STree()
    {
        knobLog.Listen(knobParam->GetBeginCaptureEventProvider(), "begin");
        knobLog.Listen(knobParam->GetEndCaptureEventProvider(), "end");
        auto* panel = new Testing::CTreePanel(C2DSize(160, 80), 30, 32, 40);
        knob = new CGUIImageParamKnob(knobParam.get());
        // The count matches both the frames in the strip and the whole values of the range 0..63,
        // so one frame stands for one unit.
        knob->GetKnobGraphics().SetImagesCount(64);
        // The four states share one strip, so the picture tells the value and not the state.
        knob->GetKnobGraphics().SetImage(PushableWidget::kNormal, strip.get(), nullptr);
        knob->GetKnobGraphics().SetImage(PushableWidget::kHover, strip.get(), nullptr);
        knob->GetKnobGraphics().SetImage(PushableWidget::kFocus, strip.get(), nullptr);
        knob->GetKnobGraphics().SetImage(PushableWidget::kPushed, strip.get(), nullptr);
        knob->GetKnobGraphics().FitSize();
        knob->SetPosition(C2DPoint(20, 20));
        slider = new CSkinLinearParamSlider(sliderParam.get());
        CSkinParamLinearSliderGraphics& g = slider->GetSliderGraphics();
        // Margins of 5 px at both ends leave 60 px of the 70 px track as the range.
        g.SetMargins(5, 5);
        for (int state = 0; state < 4; ++state)
        {
            g.GetTrack().GetUnselectedCatalog().SetImage(state, track.get(), nullptr);
            g.GetTrack().GetSelectedCatalog().SetImage(state, selected.get(), nullptr);
            g.GetThumb().GetCatalog().SetImage(state, thumb.get(), nullptr);
        }
        slider->SetHorizontal(true);
        // Track and thumb take their sizes from the images set above, and the natural size is read
        // after both have theirs.
        g.GetTrack().FitSizeToImages();
        g.GetThumb().FitSizeToImages();
        g.SetSize(g.GetNaturalSize());
        slider->SetPosition(C2DPoint(70, 30));
        panel->AddChild(*knob, true, nullptr);
        panel->AddChild(*slider, true, nullptr);
        host = std::make_unique<GUI::CLightWidgetAdapter>(backend, panel, true);
        host->Create({0, 0});
        host->SetFocus(true);
    }
    void Send(EBackendInput kind, int x, int y, int button, std::uint32_t buttons)
    {
        Testing::SendInput(backend, *host, time, kind, x, y, button, buttons);
    }

    // The widgets are given plain pointers to the parameters and bitmaps, so these stand above the
    // host and are destroyed after it.
    CEventLog knobLog;
    std::unique_ptr<Objects::CCaptureParam> knobParam = MakeParam(EParamType::Real, 0, 63, 0);
    std::unique_ptr<Objects::CCaptureParam> sliderParam = MakeParam(EParamType::Real, 0, 1, 0.25);
    std::unique_ptr<Graphics::CDIBBitmap> strip = GreyStrip(64);
    std::unique_ptr<Graphics::CDIBBitmap> track = Flat(C2DSize(70, 6), 0xFF2050A0u);
    std::unique_ptr<Graphics::CDIBBitmap> selected = Flat(C2DSize(70, 6), 0xFFE08020u);
    std::unique_ptr<Graphics::CDIBBitmap> thumb = Flat(C2DSize(9, 16), 0xFFF0F0F0u);
    Platform::HeadlessGUI::CHeadlessBackend backend;
    CGUIImageParamKnob* knob = nullptr;
    CSkinLinearParamSlider* slider = nullptr;
    std::unique_ptr<GUI::CLightWidgetAdapter> host;
    std::int64_t time = 1000;
};

TEST(HeadlessWidgetTreeTests, AHandBuiltTreeEditsItsParametersWithMouseWheelAndKeys)
{
    STree t;
    const std::uint32_t left = GUI::Private::kBackendButtonLeft;
    // A drag that leaves the knob keeps going through the capture.
    t.Send(EBackendInput::kMotion, 35, 45, -1, 0);
    t.Send(EBackendInput::kButtonDown, 35, 45, 0, left);
    EXPECT_EQ(t.knob->GetWidgetState().GetValue(), PushableWidget::kPushed);
    t.Send(EBackendInput::kMotion, 35, 25, -1, left);
    // The knob spans y 20 to 50: the move to 25 was still on it, this one to 5 is above it.
    t.Send(EBackendInput::kMotion, 35, 5, -1, left);
    t.Send(EBackendInput::kButtonUp, 35, 5, 0, 0);
    // From y 45 to y 5 is 40 px up, and 40 / 60 of 63 is 42.
    EXPECT_DOUBLE_EQ(t.knobParam->GetValue(), 42.0) << "40 px of 60 on 64 frames";
    EXPECT_EQ(t.knobLog.Take(), (std::vector<std::string>{"begin", "end"}));
    // The key input further down carries no position; it depends on the knob having the focus.
    EXPECT_TRUE(t.knob->HasFocus());

    SBackendInput wheel;
    wheel.kind = EBackendInput::kWheel;
    wheel.window = t.host->GetWindow();
    wheel.x = 35;
    wheel.y = 35;
    wheel.wheelY = 1.0;
    t.backend.Send(wheel);
    EXPECT_DOUBLE_EQ(t.knobParam->GetValue(), 43.0);

    SBackendInput key;
    key.kind = EBackendInput::kKeyDown;
    key.window = t.host->GetWindow();
    key.key = GUI::Keys::kVirtualKeyArrowDown;
    t.backend.Send(key);
    key.kind = EBackendInput::kKeyUp;
    t.backend.Send(key);
    EXPECT_DOUBLE_EQ(t.knobParam->GetValue(), 42.0);
    // The wheel notch and the key press are a gesture each, and the drag's events were already
    // taken out of the log.
    EXPECT_EQ(t.knobLog.Take(), (std::vector<std::string>{"begin", "end", "begin", "end"}));

    // A press on the slider's track jumps there: the range starts 5 px into it and is 60 px long.
    t.Send(EBackendInput::kButtonDown, 70 + 5 + 30, 38, 0, left);
    t.Send(EBackendInput::kButtonUp, 70 + 5 + 30, 38, 0, 0);
    // Window x 105 is 35 px into the slider and 30 px into its range, and 30 / 60 is 0.5.
    EXPECT_NEAR(t.sliderParam->GetValue(), 0.5, 1e-9);

    EXPECT_TRUE(t.host->Redraw());
    // The picture is written just when the variable names a folder; it comes after the redraw
    // because it is taken from the back buffer.
    if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"))
        GUI::Private::WriteBackBufferToPNGFile(t.backend, t.host->GetWindow(),
                                               (std::string(folder) + "/knob-and-slider.png").c_str());
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
