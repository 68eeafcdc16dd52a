// An open skin at rest and in motion: what a refresh of its model costs and what it repaints.
#include "SkinPictureTestSupport.h"
#include "SkinWidgetTestSupport.h"
#include "Support/AllocationCounter.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/CConstCaptureParamTimerProxy.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamMeters.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWidgetWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

// A knob and a meter of a level the host publishes, 16 pixels wide each, and a text, in a row of
// one height.
const char* const kRefreshSkin = "<SKIN width='64' height='16' background_color='#102030'>"
                                 "<PARAM id='gain' max='10'/>"
                                 "<ROW><IMAGE_PARAM_KNOB param_id='gain' image='knob.png' images_count='5'/>"
                                 "<IMAGE_PARAM_METER param_id='level' image='knob.png' images_count='5'/>"
                                 "<TEXT value='dB' width='32' height='16'/></ROW></SKIN>";

const Core::C2DRectangle kMeterRect{kFrame, 0, kFrame, kFrame};
constexpr int kMeterRefreshMs = 33; // about 30 Hz

/** The skin widget open over the skin, with the level a host publishes as a plug-in publishes its
    output meters: a read-only proxy refreshed by the model's timer. */
class SkinWidgetRefreshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLevel.GetInfoObject().CopyFrom(DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Real, "Level",
                                                                       "", "", nullptr, 0.0, 10.0, 0.0));
        const std::string path = mHost.Write(kRefreshSkin, "skin.xml");
        WriteStrip(path);
        CGUISkinWidget& widget = *mHost.widget;
        ISkinModelExposure* required = widget.PreParseSkin(path.c_str());
        ASSERT_NE(required, nullptr);
        ISkinModel& model = widget.GetSkinData().GetSkinModel();
        auto* proxy = new DataModel::Objects::CConstCaptureParamTimerProxy(mLevel, *model.GetTimerProvider());
        proxy->SetRefreshTime(kMeterRefreshMs);
        ASSERT_TRUE(model.AddConstParamTimerProxy("level", proxy, required, true));
        ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0)) << Report();
        ASSERT_TRUE(widget.CreateView({0, 0}));
        // Whatever opening queued and drew is done before the test looks.
        Tick();
        Adapter().Redraw();
    }

    /** The loading report shown last, "" when none was. */
    std::string Report() const
    {
        const auto& boxes = mHost.backend.GetShownMessageBoxes();
        return boxes.empty() ? std::string() : boxes.back().text;
    }
    GUI::CLightWidgetAdapter& Adapter() { return static_cast<GUI::CLightWidgetAdapter&>(*mHost.widget->GetWidget()); }
    const Platform::HeadlessGUI::CHeadlessBackend::CWindow& Window()
    {
        return *mHost.backend.FindWindow(Adapter().GetWindow());
    }
    /** What the editor's thread runs while time passes: the refreshes the changes posted, then
        the timers (a refresh keeping its spacing waits on one), then what they posted. */
    void Tick()
    {
        mHost.invoker.RunAll();
        const auto timers = mHost.timer.timers;
        for (const auto& [command, period] : timers)
            mHost.timer.Tick(command);
        mHost.invoker.RunAll();
    }

    // The level outlives the skin: the model's proxy reads it until the widget goes.
    DataModel::Objects::CCaptureParam mLevel;
    CSkinWidgetHost mHost;
};

TEST_F(SkinWidgetRefreshTest, ARefreshWithoutChangeAllocatesAndPaintsNothing)
{
    const std::size_t presented = Window().presented.size();
    EXPECT_TRUE(mHost.timer.timers.empty()) << "a still skin runs no timer";
    {
        Velmor::Testing::CAllocationCounter allocations;
        for (int i = 0; i < 30; ++i)
        {
            Tick();
            EXPECT_FALSE(Adapter().Redraw()) << "tick " << i;
        }
        EXPECT_EQ(allocations.GetCount(), 0);
    }
    EXPECT_EQ(Window().presented.size(), presented);
}

TEST_F(SkinWidgetRefreshTest, AMovingMeterRepaintsOnlyItsOwnRectangle)
{
    for (const double level : {2.5, 7.5, 10.0, 0.0})
    {
        SCOPED_TRACE(level);
        mLevel.SetValue(level);
        Tick();
        EXPECT_EQ(Adapter().GetDirtyRectangle(), kMeterRect);
        ASSERT_TRUE(Adapter().Redraw());
        ASSERT_FALSE(Window().presented.empty());
        EXPECT_EQ(Window().presented.back().x, kMeterRect.GetX());
        EXPECT_EQ(Window().presented.back().y, kMeterRect.GetY());
        EXPECT_EQ(Window().presented.back().width, kMeterRect.GetWidth());
        EXPECT_EQ(Window().presented.back().height, kMeterRect.GetHeight());
        cairo_surface_t* picture = Adapter().GetBackend().GetBackBuffer(Adapter().GetWindow());
        cairo_surface_flush(picture);
        EXPECT_TRUE(ShowsStripFrame([picture](int x, int y) { return SurfacePixel(picture, x, y); }, kFrame, 0,
                                    StripFrameOf(level, 10.0)));
        // Shown once, it stays still until the level moves again.
        Tick();
        EXPECT_FALSE(Adapter().Redraw());
    }
}

// Two level meters at the window's two ends, 80 pixels of range each, over the window's colour;
// a translucent text lies over the left one.
const char* const kMetersSkin =
    "<SKIN width='240' height='80' background_color='#102030'>"
    "<ROW><LAYER_STACK><IMAGE_PARAM_LINEAR_METER param_id='left' image='knob.png'/>"
    "<TEXT value='L' width='16' height='16' text_color='#ffffff' opacity='0.5'/></LAYER_STACK>"
    "<WIDGET width='208' height='80'/>"
    "<IMAGE_PARAM_LINEAR_METER param_id='right' image='knob.png'/></ROW></SKIN>";
constexpr double kLevelMax = 10.0; // one pixel of a meter: an eightieth of it

/** The two meters' levels as a host publishes them, at a zoom. */
class SkinMetersRepaintTest : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        for (DataModel::Objects::CCaptureParam* level : {&mLeft, &mRight})
        {
            level->GetInfoObject().CopyFrom(DataModel::Objects::CParamInfo(
                DataModel::Objects::EParamType::Real, "Level", "", "", nullptr, 0.0, kLevelMax, 0.0));
            level->SetValue(5.0);
        }
        const std::string path = mHost.Write(kMetersSkin, "skin.xml");
        WriteStrip(path);
        CGUISkinWidget& widget = *mHost.widget;
        ISkinModelExposure* required = widget.PreParseSkin(path.c_str());
        ASSERT_NE(required, nullptr);
        ISkinModel& model = widget.GetSkinData().GetSkinModel();
        for (auto [id, level] : {std::pair{"left", &mLeft}, std::pair{"right", &mRight}})
        {
            auto* proxy = new DataModel::Objects::CConstCaptureParamTimerProxy(*level, *model.GetTimerProvider());
            proxy->SetRefreshTime(kMeterRefreshMs);
            ASSERT_TRUE(model.AddConstParamTimerProxy(id, proxy, required, true));
        }
        ASSERT_TRUE(widget.LoadSkin(path.c_str(), GetParam()));
        ASSERT_TRUE(widget.CreateView({0, 0}));
        FindMeters(*widget.GetLightWidget(), {0, 0});
        ASSERT_EQ(mMeters.size(), 2u);
        mHost.invoker.RunAll();
        Adapter().Redraw();
    }

    void FindMeters(GUI::CLightWidget& widget, Core::C2DPoint origin)
    {
        const Core::C2DPoint at(origin.x + widget.GetPosition().x, origin.y + widget.GetPosition().y);
        if (dynamic_cast<DataModel::GUIWidgets::CGUIImageParamLinearMeter*>(&widget) != nullptr)
            mMeters.emplace_back(at, widget.GetSize());
        for (int i = 0; i < widget.GetChildCount(); ++i)
            FindMeters(*widget.GetChild(i), widget.GetParent() != nullptr ? at : Core::C2DPoint(0, 0));
    }
    GUI::CLightWidgetAdapter& Adapter() { return static_cast<GUI::CLightWidgetAdapter&>(*mHost.widget->GetWidget()); }
    std::vector<std::uint32_t> Pixels()
    {
        cairo_surface_t* picture = Adapter().GetBackend().GetBackBuffer(Adapter().GetWindow());
        cairo_surface_flush(picture);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < cairo_image_surface_get_height(picture); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(picture); ++x)
                pixels.push_back(SurfacePixel(picture, x, y));
        return pixels;
    }
    void Refresh()
    {
        mHost.invoker.RunAll();
        const auto timers = mHost.timer.timers;
        for (const auto& [command, period] : timers)
            mHost.timer.Tick(command);
        mHost.invoker.RunAll();
    }

    DataModel::Objects::CCaptureParam mLeft;
    DataModel::Objects::CCaptureParam mRight;
    CSkinWidgetHost mHost;
    std::vector<Core::C2DRectangle> mMeters; // left, right, in the window
};

TEST_P(SkinMetersRepaintTest, AMeterRepaintsAloneWhenItMovesAPixelAndTheResultEqualsAFullRepaint)
{
    struct SCase
    {
        const char* name;
        double left;
        double right;
        bool leftDirty;
        bool rightDirty;
    };
    const SCase cases[] = {
        {"both within a pixel", 5.03, 4.97, false, false},
        {"the left one a pixel up", 5.0 + kLevelMax / 80.0, 5.0, true, false},
        {"the right one to the top", 5.0, kLevelMax, false, true},
        {"the right one to the bottom", 5.0, 0.0, false, true},
        {"both, far apart", 0.0, 7.5, true, true},
    };
    const GUI::CWidgetWindow& window = *Adapter().GetOwnWidgetWindow();
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        mLeft.SetValue(5.0);
        mRight.SetValue(5.0);
        Refresh();
        (void)Adapter().Redraw();

        mLeft.SetValue(test.left);
        mRight.SetValue(test.right);
        Refresh();
        std::vector<Core::C2DRectangle> expected;
        if (test.leftDirty)
            expected.push_back(mMeters[0]);
        if (test.rightDirty)
            expected.push_back(mMeters[1]);
        std::vector<Core::C2DRectangle> dirty = window.GetDirtyRectangles();
        std::sort(dirty.begin(), dirty.end(), [](const auto& a, const auto& b) { return a.GetX() < b.GetX(); });
        EXPECT_EQ(dirty, expected);
        EXPECT_EQ(Adapter().Redraw(), !expected.empty());

        const std::vector<std::uint32_t> partial = Pixels();
        mHost.widget->GetLightWidget()->InvalidateAll();
        ASSERT_TRUE(Adapter().Redraw());
        EXPECT_EQ(Pixels(), partial) << "the partial repaint differs from a full one";
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, SkinMetersRepaintTest, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) { return info.param == 1.0 ? "Zoom1" : "Zoom2"; });

} // namespace
} // namespace Velmor::AppEngine::Testing
