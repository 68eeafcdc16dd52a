#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Views/Controls/CCurveViewer.h"
#include "Velmor/Views/GUIWidgets/Graphs/CColorMapGraphics.h"
#include "Velmor/Graphics/Bitmaps/BitmapOperations.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/GUI/CLightWidget.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Velmor::System
{
class ITimerProvider;
}

namespace Velmor::DataModel::GUIWidgets
{

/** The recent history of a curve as a scrolling colour map: one axis is time, the other the
    curve's x axis, the colour the curve's value. Each tick turns the time elapsed since the last
    into slices of a ring; a stall (a hidden editor, a suspended machine) refreshes at most one
    ring. */
class CGUICurveOverTimeColorMapDrawer : public CColorMapDrawerBase
{
public:
    explicit CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer& viewer);

    void Draw(Graphics::IDrawSurface& surface) override;
    /** 0: time left to right, the curve's x bottom to top; 1: time top to bottom, x left to right. */
    void SetOrientation(std::int32_t orientation);
    std::int32_t GetOrientation() const { return mOrientation; }
    void SetDuration(std::int32_t milliseconds);
    std::int32_t GetDuration() const { return mDuration; }
    /** Resuming starts a new history. */
    void SetPaused(bool paused);
    bool IsPaused() const { return !mRunning; }

    double GetXExtraPixels() const { return (mViewer.GetXConfig().GetZoom() - 1.0) * mSize.width; }
    double GetYExtraPixels() const { return (mViewer.GetYConfig().GetZoom() - 1.0) * mSize.height; }

    /** One period of the widget's timer: adds the slices of the time elapsed, then redraws. */
    void Tick();
    /** The clock in milliseconds; the default (empty) reads std::chrono::steady_clock. */
    void SetClock(std::function<double()> nowMs);

    /** The ring: slices × samples (samples × slices for orientation 1), the newest slice's
        index (−1 empty) and each sample's previous and newest value. */
    Core::C2DSize GetHistorySize() const { return mHistorySize; }
    int GetCurrentIndex() const { return mCurrent; }
    const Graphics::CDIBBitmap* GetHistory() const { return mHistory.get(); }
    double GetNewestValue(int sample) const { return mValues[sample][mActive]; }

private:
    using SValues = std::array<double, 2>;

    double NowMs() const;
    void ResetHistory();
    void AdaptHistory();
    int Slices() const { return mOrientation == 1 ? mHistorySize.height : mHistorySize.width; }
    int Samples() const { return static_cast<int>(mValues.size()); }
    void Put(int slice, int sample, double value);

    Controls::ICurveViewer& mViewer;
    std::int32_t mOrientation = 0;
    std::int32_t mDuration = 5000;
    bool mRunning = true;
    std::function<double()> mClock;
    double mStart = 0.0;
    double mLast = 0.0;
    double mConsumed = 0.0;
    int mCurrent = -1;
    std::unique_ptr<Graphics::CDIBBitmap> mHistory;
    Core::C2DSize mHistorySize;
    int mActive = 0;
    std::vector<SValues> mValues;
};

/** CURVE_OVER_TIME_COLOR_MAP: the drawer ticked every refresh period by the skin's timer from
    construction to teardown. The mouse passes through it. */
class CGUICurveOverTimeColorMap : public GUI::CLightWidget
{
public:
    explicit CGUICurveOverTimeColorMap(System::ITimerProvider& timer, Controls::IConstCurveObject* curve = nullptr);
    ~CGUICurveOverTimeColorMap() override;

    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }
    Controls::CCurveViewer& GetViewer() { return mViewer; }
    CGUICurveOverTimeColorMapDrawer& GetDrawer() { return mDrawer; }
    Core::ICommand& GetTickCommand() { return mTickCommand; }

    static constexpr int kRefreshPeriodMs = Core::kDefaultRefreshPeriodMs;

private:
    void OnTick() { mDrawer.Tick(); }

    Controls::CCurveViewer mViewer;
    CGUICurveOverTimeColorMapDrawer mDrawer;
    System::ITimerProvider& mTimer;
    Core::TCommand<CGUICurveOverTimeColorMap> mTickCommand{this, &CGUICurveOverTimeColorMap::OnTick};
};

} // namespace Velmor::DataModel::GUIWidgets
