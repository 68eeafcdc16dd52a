/*
 * Checks how a linear slider turns thumb positions into parameter values and back, and that a text
 * control, a knob and a slider respond alike to the same mouse input. The slider's geometry
 * follows from the sizes of flat bitmaps and from its margins, and their different colours tell
 * which part covers a drawn pixel. Control runs both ways: a changed parameter moves the thumb,
 * and a drag changes the parameter by its distance over the thumb's travel. The last test builds
 * each widget from a table of factories and runs it on the parameter itself and through a proxy
 * refreshed by a timer.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamKnob.h"
#include "Velmor/Views/GUIWidgets/CGUIParamTextWidgets.h"
#include "Velmor/Views/GUIWidgets/CSkinLinearParamSlider.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamTimerProxy.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::DataModel::GUIWidgets
{
namespace
{

using Controls::Testing::CEventLog;
using Controls::Testing::MakeParam;
using Core::C2DPoint;
using Core::C2DSize;
using GUI::kModifierAlt;
using GUI::kModifierShift;
using Objects::EParamType;
using Testing::CTestEvent;
using Testing::Flat;

/** A horizontal slider 100 px long with margins 5 and 5 and a thumb 11 px wide. */
struct SSlider
{
    SSlider() : param(MakeParam(EParamType::Real, 0, 1, 0)), slider(param.get())
    {
        CSkinParamLinearSliderGraphics& g = slider.GetSliderGraphics();
        g.GetTrack().GetUnselectedCatalog().SetImage(GUI::kWidgetStateNormal, track.get(), nullptr);
        g.GetTrack().GetSelectedCatalog().SetImage(GUI::kWidgetStateNormal, selected.get(), nullptr);
        g.GetThumb().GetCatalog().SetImage(GUI::kWidgetStateNormal, thumb.get(), nullptr);
        g.SetMargins(5, 5);
        slider.SetHorizontal(true);
        // The images have to be set before this, because track and thumb take their sizes from
        // them. SetSize then lays out the whole slider.
        g.GetTrack().FitSizeToImages();
        g.GetThumb().FitSizeToImages();
        g.SetSize(C2DSize(100, 20));
    }
    /** The thumb's centre, relative to the track. */
    int ThumbCentre()
    {
        CSkinParamLinearSliderGraphics& g = slider.GetSliderGraphics();
        // The centre of an 11 px thumb is its column 5. Taking off the track's offset gives a
        // column of the track, wherever the track lies in the widget.
        return g.GetThumbPosition().x + 5 - g.GetTrackOffset().x;
    }

    // The slider's graphics get raw pointers to these bitmaps, so they are declared before it and
    // destroyed after it. The same holds for the parameter.
    std::unique_ptr<Graphics::CDIBBitmap> track = Flat(C2DSize(100, 10), 0xFF0000FFu);
    std::unique_ptr<Graphics::CDIBBitmap> selected = Flat(C2DSize(100, 10), 0xFFFF0000u);
    std::unique_ptr<Graphics::CDIBBitmap> thumb = Flat(C2DSize(11, 20), 0xFF00FF00u);
    std::unique_ptr<Objects::CCaptureParam> param;
    CSkinLinearParamSlider slider;
};

TEST(CSkinLinearParamSliderTests, TheThumbTravelsBetweenTheMarginsAndTheRangeIsTheTravel)
{
    SSlider s;
    EXPECT_EQ(s.slider.GetSliderGraphics().GetNaturalSize(), C2DSize(100, 20));
    // Margins of 5 leave columns 5 to 94 of the 100 px track for the centre: 0 puts it on the
    // first of these 90 columns and 1 on the last.
    EXPECT_EQ(s.ThumbCentre(), 5);
    s.param->SetValue(1.0);
    EXPECT_EQ(s.ThumbCentre(), 94);

    s.param->SetValue(0.0);
    CTestEvent press(C2DPoint(5, 10)); // on the thumb: no jump
    s.slider.GetUserMouseTarget().OnLeftButtonDown(press);
    CTestEvent drag(C2DPoint(50, 10));
    s.slider.GetUserMouseTarget().OnMouseMove(drag);
    EXPECT_DOUBLE_EQ(s.param->GetValue(), 0.5) << "45 px of a 90 px range";
    s.slider.GetUserMouseTarget().OnLeftButtonUp(drag);

    // Drawn at 0.5: the selected track up to the thumb centred at 50, the rest unselected.
    Graphics::CDIBBitmap target(s.slider.GetSize(), 32);
    {
        // The inner scope destroys the surface before the pixels are read.
        std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
        s.slider.DrawRecursive(*surface);
    }
    const auto* words = static_cast<const uint32_t*>(target.GetPixels());
    // The target is 100 px wide at 32 bits, one word per pixel, so row 10 starts at word 1000.
    const int row = 10 * 100; // through the track (rows 5 to 14)
    // Centred at 50, the 11 px thumb covers columns 45 to 55. Both of its edge columns are
    // checked, and 56 is the first one that shows the unselected track.
    EXPECT_EQ(words[row + 20], 0xFFFF0000u);
    EXPECT_EQ(words[row + 45], 0xFF00FF00u);
    EXPECT_EQ(words[row + 55], 0xFF00FF00u);
    EXPECT_EQ(words[row + 56], 0xFF0000FFu);
    EXPECT_EQ(words[0], 0u) << "no track above its band";
    EXPECT_EQ(words[50], 0xFF00FF00u) << "the thumb covers the full height";
}

TEST(CSkinLinearParamSliderTests, APressOnTheTrackJumpsThereAndTheDragContinues)
{
    SSlider s;
    CEventLog log;
    log.Listen(s.param->GetBeginCaptureEventProvider(), "begin");
    log.Listen(s.param->GetEndCaptureEventProvider(), "end");
    // At value 0 the thumb covers columns 0 to 10, so this press lands on the bare track and jumps
    // to (50 - 5) / 90 = 0.5.
    CTestEvent press(C2DPoint(50, 10));
    s.slider.GetUserMouseTarget().OnLeftButtonDown(press);
    EXPECT_DOUBLE_EQ(s.param->GetValue(), 0.5);
    // The drag goes on from the value jumped to: 9 px of 90 add 0.1. Jump and drag together are
    // one gesture.
    CTestEvent drag(C2DPoint(59, 10));
    s.slider.GetUserMouseTarget().OnMouseMove(drag);
    EXPECT_DOUBLE_EQ(s.param->GetValue(), 0.6);
    s.slider.GetUserMouseTarget().OnLeftButtonUp(drag);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin", "end"}));
    s.slider.GetControl().Disconnect(); // before the log goes
}

// The thumb is 31 px high with its centre at row 15, and that centre travels from row 10 to row 95
// of the 100 px track. It therefore reaches 5 px over the top and 11 px below the bottom, which
// gives a natural height of 100 + 5 + 11 = 116.
TEST(CSkinLinearParamSliderTests, AVerticalThumbOverhangsItsMarginsAndTheTrackTakesWhatIsLeft)
{
    auto param = MakeParam(EParamType::Real, 0, 1, 0);
    CSkinLinearParamSlider slider(param.get());
    const auto track = Flat(C2DSize(10, 100), 0xFF0000FFu);
    const auto thumb = Flat(C2DSize(20, 31), 0xFF00FF00u);
    CSkinParamLinearSliderGraphics& g = slider.GetSliderGraphics();
    g.SetMargins(4, 10); // 4 above the bottom, 10 below the top
    g.GetTrack().GetUnselectedCatalog().SetImage(GUI::kWidgetStateNormal, track.get(), nullptr);
    g.GetThumb().GetCatalog().SetImage(GUI::kWidgetStateNormal, thumb.get(), nullptr);
    g.GetTrack().FitSizeToImages();
    g.GetThumb().FitSizeToImages();

    // The thumb's centre (9, 15) reaches 5 px above the top margin and 11 px below the bottom one.
    EXPECT_EQ(g.GetNaturalSize(), C2DSize(20, 116));
    // The track is 10 px wide and the thumb 20, so beside the track there are pixels that neither
    // of them covers.
    EXPECT_TRUE(g.IsTransparent());
    auto centreY = [&] { return g.GetThumbPosition().y + 15 - g.GetTrackOffset().y; };
    // A vertical slider grows upwards: 0 puts the centre 4 px above the track's last row, 99 - 4 =
    // 95, and 1 puts it at the top margin, row 10.
    EXPECT_EQ(centreY(), 95);
    param->SetValue(1.0);
    EXPECT_EQ(centreY(), 10);

    g.SetSize(C2DSize(20, 216));
    // The overhang of 5 + 11 px does not stretch, so the track gets 216 - 16 = 200 px. Less the
    // margins of 4 and 10, the travel is 186 px.
    EXPECT_EQ(g.GetTrack().GetSize(), C2DSize(10, 200));
    param->SetValue(0.0);
    CTestEvent press(C2DPoint(9, g.GetThumbPosition().y + 15)); // on the thumb
    slider.GetUserMouseTarget().OnLeftButtonDown(press);
    // The thumb's position is read again here, which gives the same starting row only because a
    // press on the thumb does not move it. 93 px is half of the travel.
    CTestEvent drag(C2DPoint(9, g.GetThumbPosition().y + 15 - 93));
    slider.GetUserMouseTarget().OnMouseMove(drag);
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.5) << "the range is the new travel, 186 px";
    slider.GetUserMouseTarget().OnLeftButtonUp(drag);
}

/** One dragged widget of the table, with what the test needs to reach. */
struct SDragged
{
    std::unique_ptr<GUI::CLightWidget> widget;
    // This pointer and the next lead into the widget, so they are valid only as long as it lives.
    CPushableWidgetState* state;
    Controls::CParamControl* control;
};

struct SDraggedCase
{
    const char* name;
    // Builds the widget over the given object and sets it up so that 60 px cover the full range
    // and a wheel notch is 1 / 100 of it; the shared expectations depend on both.
    std::function<SDragged(Controls::IParamObject*)> make;
};

TEST(DraggedWidgetInputTests, EveryDraggedWidgetSharesTheInputConvention)
{
    // Keeps the slider's track bitmaps alive for the whole test, since the slider is given only a
    // raw pointer. Growth of the vector moves the owners, not the bitmaps.
    std::vector<std::unique_ptr<Graphics::CDIBBitmap>> pictures;
    const SDraggedCase cases[] = {
        {"text control",
         [](Controls::IParamObject* p) {
             auto text = std::make_unique<CGUIParamTextControl>(p);
             text->GetControl().SetPositionsCount(101);
             // The addresses are taken while the concrete type is still known. They stay valid
             // after the move, which hands over ownership and leaves the widget where it is.
             SDragged d{nullptr, &text->GetWidgetState(), &text->GetControl()};
             d.widget = std::move(text);
             return d;
         }},
        {"knob",
         [](Controls::IParamObject* p) {
             auto knob = std::make_unique<CGUIImageParamKnob>(p);
             knob->GetKnobGraphics().SetImagesCount(101);
             SDragged d{nullptr, &knob->GetWidgetState(), &knob->GetControl()};
             d.widget = std::move(knob);
             return d;
         }},
        {"slider",
         [&pictures](Controls::IParamObject* p) {
             auto slider = std::make_unique<CSkinLinearParamSlider>(p);
             pictures.push_back(Flat(C2DSize(4, 70), 0xFF0000FFu));
             slider->GetSliderGraphics().GetTrack().GetUnselectedCatalog().SetImage(GUI::kWidgetStateNormal,
                                                                                    pictures.back().get(), nullptr);
             slider->GetSliderGraphics().SetMargins(5, 5); // a 60 px range like the knob's
             slider->GetSliderGraphics().GetTrack().FitSizeToImages();
             slider->GetSliderGraphics().SetSize(C2DSize(4, 70));
             slider->GetControl().SetPositionsCount(101);
             SDragged d{nullptr, &slider->GetWidgetState(), &slider->GetControl()};
             d.widget = std::move(slider);
             return d;
         }},
    };
    for (const SDraggedCase& c : cases)
        for (const bool proxied : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (proxied ? " through the timer proxy" : ""));
            CEventLog log;
            auto param = MakeParam(EParamType::Real, 0, 10, 4);
            log.Listen(param->GetBeginCaptureEventProvider(), "begin");
            log.Listen(param->GetEndCaptureEventProvider(), "end");
            // The editor's route to a host parameter: a proxy refreshed by the GUI timer.
            Velmor::Testing::CManualTimerProvider timer;
            // Created in both runs, so the timer can be ticked even when the widget sits directly
            // on the parameter.
            Objects::CCaptureParamTimerProxy proxy(*param, timer);
            CEventLog proxyLog;
            proxyLog.Listen(proxy.GetBeginCaptureEventProvider(), "begin");
            proxyLog.Listen(proxy.GetEndCaptureEventProvider(), "end");
            // The two branches point to different classes, so one is cast to give the expression a
            // common type.
            SDragged d = c.make(proxied ? static_cast<Controls::IParamObject*>(&proxy) : param.get());
            GUI::IMouseTarget& mouse = d.widget->GetUserMouseTarget();

            // A left drag is one gesture that shows the pushed state; the slider's press jumps first.
            CTestEvent press(C2DPoint(2, 35));
            mouse.OnLeftButtonDown(press);
            // Read after the press, because the slider has already jumped by then; the drag is
            // measured from this value.
            const double start = param->GetValue();
            EXPECT_EQ(d.state->GetValue(), PushableWidget::kPushed);
            for (int y : {30, 20, 5})
            {
                CTestEvent move(C2DPoint(2, y));
                mouse.OnMouseMove(move);
                // Ticks between the moves so that the proxy refreshes in the middle of the drag,
                // where it could disturb the value or the open gesture.
                timer.Tick(timer.Only());
            }
            EXPECT_NEAR(param->GetValue(), start + 5.0, 1e-9) << "30 px up of a 60 px range";
            CTestEvent release(C2DPoint(2, 5));
            mouse.OnLeftButtonUp(release);
            EXPECT_NE(d.state->GetValue(), PushableWidget::kPushed);
            EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin", "end"}));
            if (proxied)
            {
                EXPECT_EQ(proxyLog.Take(), (std::vector<std::string>{"begin", "end"}))
                    << "the refresh ticks add no gesture";
            }

            // Shift: a tenth of the movement.
            CTestEvent finePress(C2DPoint(2, 5), {kModifierShift});
            mouse.OnLeftButtonDown(finePress);
            const double pressed = param->GetValue();
            CTestEvent fineMove(C2DPoint(2, 35), {kModifierShift});
            mouse.OnMouseMove(fineMove);
            // 30 px down of 60 would take 5 off a range of 10, and a tenth of that is 0.5.
            EXPECT_NEAR(param->GetValue(), pressed - 0.5, 1e-9);
            mouse.OnLeftButtonUp(fineMove);
            EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin", "end"}));

            // The reset modifier writes the default without pushing.
            CTestEvent reset(C2DPoint(2, 20), {kModifierAlt});
            mouse.OnLeftButtonDown(reset);
            EXPECT_DOUBLE_EQ(param->GetValue(), 4.0);
            EXPECT_NE(d.state->GetValue(), PushableWidget::kPushed);
            mouse.OnLeftButtonUp(reset);
            EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin", "end"}));

            // The wheel steps one of the 101 positions.
            CTestEvent notch = CTestEvent::Wheel(1);
            mouse.OnMouseWheel(notch);
            // 101 positions make 100 steps, so on 0..10 a notch adds 0.1 to the default 4 just
            // written by the reset.
            EXPECT_NEAR(param->GetValue(), 4.1, 1e-9);
            EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin", "end"}));
            d.control->Disconnect(); // before the parameter goes
        }
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
