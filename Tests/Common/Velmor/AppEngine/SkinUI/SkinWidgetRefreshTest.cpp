// An open skin at rest and in motion: what a refresh of its model costs and what it repaints.
#include "SkinPictureTestSupport.h"
#include "SkinWidgetTestSupport.h"
#include "Support/AllocationCounter.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/DataModel/Objects/CCaptureParam.h"
#include "Velmor/DataModel/Objects/CConstCaptureParamTimerProxy.h"
#include "Velmor/DataModel/Objects/CParamInfo.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"

#include <gtest/gtest.h>

#include <string>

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
        mTick = mHost.timer.Only();
        ASSERT_NE(mTick, nullptr);
        // Whatever opening queued and drew is done before the test looks.
        mHost.invoker.RunAll();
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
    void Tick()
    {
        mHost.timer.Tick(mTick);
        mHost.invoker.RunAll();
    }

    // The level outlives the skin: the model's proxy reads it until the widget goes.
    DataModel::Objects::CCaptureParam mLevel;
    CSkinWidgetHost mHost;
    Core::ICommand* mTick = nullptr;
};

TEST_F(SkinWidgetRefreshTest, ARefreshWithoutChangeAllocatesAndPaintsNothing)
{
    const std::size_t presented = Window().presented.size();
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

} // namespace
} // namespace Velmor::AppEngine::Testing
