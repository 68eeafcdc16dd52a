/*
 * Keeps the recent past of a curve as a ring of coloured slices in a bitmap and draws it
 * scrolling, with the newest slice at the right or bottom edge. The widget's timer calls Tick,
 * which converts elapsed time into slices, reads the curve from the viewer and writes pixels
 * through Put. Draw shows the ring as two stretched parts, split after the newest slice. Both call
 * AdaptHistory first, so that bitmap, values and ring index agree with the current size.
 * ResetHistory restarts the clock and empties the ring whenever old slices no longer fit the
 * settings.
 */
#include "Velmor/Views/GUIWidgets/Graphs/CCurveOverTimeColorMap.h"

#include "Velmor/Views/Controls/IParamViewerConfig.h"
#include "Velmor/Views/GUIWidgets/Graphs/CColorMapGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/GraphDrawing.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Velmor::DataModel::GUIWidgets
{

namespace
{

// Gives 0 for less than one sample and for NaN, and applies the cap before the cast: 640 pixels at
// rate 0.5 give 320, if the cap allows it.
int SamplesAlong(int pixels, float rate)
{
    const float samples = static_cast<float>(pixels) * rate;
    if (!(samples >= 1.0f))
        return 0;
    return samples >= kMaxColorMapSamples ? kMaxColorMapSamples : static_cast<int>(samples);
}

} // namespace

CGUICurveOverTimeColorMapDrawer::CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer& viewer)
    : CColorMapDrawerBase(*viewer.GetZoomChangedEventProvider()), mViewer(viewer)
{
    ResetHistory();
}

void CGUICurveOverTimeColorMapDrawer::SetOrientation(std::int32_t orientation)
{
    if (orientation == mOrientation)
        return;
    mOrientation = orientation;
    // The old bitmap still has the other layout here. Setting the index to −1 keeps AdaptHistory
    // from rescaling an index that counted along the other axis.
    ResetHistory();
    RedrawAll();
}

void CGUICurveOverTimeColorMapDrawer::SetDuration(std::int32_t milliseconds)
{
    if (milliseconds == mDuration)
        return;
    mDuration = milliseconds;
    ResetHistory();
    RedrawAll();
}

void CGUICurveOverTimeColorMapDrawer::SetPaused(bool paused)
{
    // True when the requested state already holds.
    if (paused == !mRunning)
        return;
    mRunning = !paused;
    // Without a reset the whole pause would count as elapsed time at the next tick.
    if (mRunning)
        ResetHistory();
}

void CGUICurveOverTimeColorMapDrawer::SetClock(std::function<double()> nowMs)
{
    mClock = std::move(nowMs);
    // Times read from the former clock cannot be compared with those of the new one.
    ResetHistory();
}

double CGUICurveOverTimeColorMapDrawer::NowMs() const
{
    if (mClock)
        return mClock();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(now).count();
}

// Empties the ring but keeps the sizes of bitmap and values. The index −1 makes Draw show nothing
// and makes the next effective Tick write a slice at once.
void CGUICurveOverTimeColorMapDrawer::ResetHistory()
{
    mStart = mLast = NowMs();
    if (mHistory != nullptr)
        mHistory->Clear();
    std::fill(mValues.begin(), mValues.end(), SValues{0.0, 0.0});
    mActive = 0;
    mConsumed = 0.0;
    mCurrent = -1;
}

// Brings bitmap and value table to the current size while keeping the history as far as possible.
// The picture is stretched, the ring index scaled and the values interpolated, so a resize does
// not restart the map.
void CGUICurveOverTimeColorMapDrawer::AdaptHistory()
{
    const bool exchanged = mOrientation == 1;
    int slices = SamplesAlong(exchanged ? mSize.height : mSize.width, mSampleRate);
    int samples = SamplesAlong(exchanged ? mSize.width : mSize.height, mSampleRate);
    const double discrete = mViewer.GetXConfig().GetVisiblePositionsCount();
    // A discrete curve gets one sample per position, whatever the pixel size.
    if (discrete != -1.0)
        samples = BoundedCount(discrete, kMaxColorMapSamples);
    BoundColorMapCells(slices, samples);
    const Core::C2DSize size = exchanged ? Core::C2DSize(samples, slices) : Core::C2DSize(slices, samples);
    if (size != mHistorySize)
    {
        const int oldSlices = Slices();
        std::unique_ptr<Graphics::CDIBBitmap> old = std::move(mHistory);
        if (size.width > 0 && size.height > 0)
        {
            mHistory = std::make_unique<Graphics::CDIBBitmap>(size, 32);
            mHistory->Clear();
            if (old != nullptr)
            {
                std::unique_ptr<Graphics::IDrawSurface> target(mHistory->CreateDrawSurface());
                // mHistorySize still holds the old size here and describes the source; it is
                // updated only after the copy.
                if (target != nullptr)
                    Graphics::DrawBitmap(*target, *old, Core::C2DRectangle(Core::C2DPoint(), mHistorySize),
                                         Core::C2DRectangle(Core::C2DPoint(), size), Graphics::kFilterBilinear, 1.0);
            }
        }
        mHistorySize = size.width > 0 && size.height > 0 ? size : Core::C2DSize();
        const int newSlices = Slices();
        // Keeps the newest slice at the same share of the ring: index 50 of 100 slices becomes 75
        // of 150. The product is taken in 64 bits so that it cannot overflow, and an empty ring on
        // either side gives −1.
        if (mCurrent >= 0)
            mCurrent = oldSlices > 0 && newSlices > 0
                           ? static_cast<int>(static_cast<std::int64_t>(mCurrent) * newSlices / oldSlices)
                           : -1;
    }
    if (samples != Samples())
    {
        const bool first = mValues.empty();
        std::vector<SValues> resampled(static_cast<std::size_t>(samples), SValues{0.0, 0.0});
        const int oldCount = Samples();
        for (int s = 0; s < samples && oldCount > 0; ++s)
        {
            // Spreads the new samples evenly over the old ones: going from 3 to 5, sample 1 falls
            // at 0.5, halfway between old values 0 and 1.
            const double at = samples > 1 ? static_cast<double>(s) * (oldCount - 1) / (samples - 1) : 0.0;
            const int i = std::min(static_cast<int>(at), oldCount - 1);
            const int j = std::min(i + 1, oldCount - 1);
            const double f = at - i;
            for (int half = 0; half < 2; ++half)
                resampled[s][half] = mValues[i][half] + (mValues[j][half] - mValues[i][half]) * f;
        }
        mValues.swap(resampled);
        // History time starts when there are samples to record, not at construction.
        if (first)
            ResetHistory();
    }
}

// Writes one opaque cell. Does no checks: the bitmap must exist and both indices must lie inside
// the ring. For orientation 0 the row is flipped so that sample 0 is in the last row.
void CGUICurveOverTimeColorMapDrawer::Put(int slice, int sample, double value)
{
    const Graphics::SRGBColor color = mGradient.GetColorAt(value);
    const int width = mHistory->GetSize().width;
    auto* pixels = static_cast<std::uint32_t*>(mHistory->GetPixels());
    const int x = mOrientation == 1 ? sample : slice;
    const int y = mOrientation == 1 ? slice : Samples() - 1 - sample;
    pixels[static_cast<std::size_t>(y) * width + x] = PremultipliedPixel(color, 255);
}

void CGUICurveOverTimeColorMapDrawer::Tick()
{
    if (!mRunning)
        return;
    AdaptHistory();
    const int slices = Slices();
    const int samples = Samples();
    // At least two samples are needed because the positions below are divided by samples − 1.
    if (mHistory != nullptr && slices >= 2 && samples >= 2 && mDuration > 0)
    {
        mLast = NowMs();
        const double elapsed = mLast - mStart;
        // Rounds to whole slices. With 5000 ms over 500 slices, one slice is 10 ms: a tick at 33
        // ms gives 3 steps and consumes 30, and one at 66 ms gives trunc(4.1) = 4 and consumes 70.
        // The remainder carries over, so rounding does not add up to drift.
        const double steps = std::trunc((elapsed - mConsumed) / mDuration * slices + 0.5);
        int k = 0;
        if (steps >= 1.0)
        {
            // Consumes the steps in full even when k is capped, so a stall is not caught up on in
            // later ticks.
            mConsumed += steps * mDuration / slices;
            // After a stall one ring is refreshed, not one slice for every step missed.
            k = steps >= slices ? slices - 1 : static_cast<int>(steps);
        }
        const int base = mCurrent == -1 ? 0 : mCurrent;
        const int target = base + k;
        const int next = target % slices;
        // With k below the slice count, next equals mCurrent only when no step has passed. An
        // empty ring differs at −1, so its first slice is written even with k = 0.
        if (next != mCurrent)
        {
            // Swaps the two halves of each value pair: the newest values become the previous ones,
            // and the other half is overwritten.
            mActive ^= 1;
            const int previous = mActive ^ 1;
            for (int s = 0; s < samples; ++s)
            {
                const double value = mViewer.GetPositionAt(true, static_cast<double>(s) / (samples - 1));
                mValues[s][mActive] = value;
                Put(next, s, value);
            }
            // Fills the slices skipped since the last tick by interpolation: k = 4 from 0.2 to 0.6
            // gives 0.3, 0.4 and 0.5.
            for (int m = 1; m < k; ++m)
            {
                const double f = static_cast<double>(m) / k;
                for (int s = 0; s < samples; ++s)
                    Put((base + m) % slices, s, mValues[s][previous] + (mValues[s][mActive] - mValues[s][previous]) * f);
            }
            mCurrent = next;
        }
    }
    RedrawAll();
}

void CGUICurveOverTimeColorMapDrawer::Draw(Graphics::IDrawSurface& surface)
{
    AdaptHistory();
    if (mCurrent < 0 || mHistory == nullptr || mSize.width < 1 || mSize.height < 1)
        return;
    const bool exchanged = mOrientation == 1;
    const int slices = Slices();
    const int samples = Samples();
    const int length = exchanged ? mSize.height : mSize.width;
    const int across = exchanged ? mSize.width : mSize.height;
    const int c = std::min(mCurrent, slices - 1);
    // Pixels taken by slices 0 to c, which end with the newest: c = 49 of 200 slices on 400 pixels
    // gives 100. That part goes to pixels 300 to 399, and the older slices 50 to 199 fill 0 to
    // 299. Both parts use the same rounded border, so they meet without gap or overlap.
    const int newest = static_cast<int>(static_cast<double>(c + 1) * length / slices + 0.5);
    const auto part = [&](int firstSlice, int count, int at, int pixels) {
        if (count <= 0 || pixels <= 0)
            return;
        const Core::C2DRectangle src = exchanged ? Core::C2DRectangle(0, firstSlice, samples, count)
                                                 : Core::C2DRectangle(firstSlice, 0, count, samples);
        const Core::C2DRectangle dst = exchanged ? Core::C2DRectangle(0, at, across, pixels)
                                                 : Core::C2DRectangle(at, 0, pixels, across);
        Graphics::DrawBitmap(surface, *mHistory, src, dst, Graphics::kFilterBilinear, mOpacity);
    };
    part(0, c + 1, length - newest, newest);
    part(c + 1, slices - c - 1, 0, length - newest);
}

CGUICurveOverTimeColorMap::CGUICurveOverTimeColorMap(System::ITimerProvider& timer, Controls::IConstCurveObject* curve)
    : mViewer(curve), mDrawer(mViewer), mTimer(timer)
{
    ConnectGraphics();
    SetMouseSensitive(false);
    // Started last, when the drawer is already connected.
    mTimer.StartTimer(kRefreshPeriodMs, &mTickCommand);
}

CGUICurveOverTimeColorMap::~CGUICurveOverTimeColorMap()
{
    // Stopped first, since the timer holds a pointer to a command that is a member of this widget.
    mTimer.StopTimer(&mTickCommand, false);
    DisconnectGraphics();
}

} // namespace Velmor::DataModel::GUIWidgets
