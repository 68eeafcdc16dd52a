/*
 * Couples a widget to a group layout cell, converting between the widget's pixels and unscaled
 * cell units by the total scaling. UpdateSize reads the widget's size in, Place pushes position
 * and size out, and size events return through OnWidgetSizeChanged while the layout is enabled.
 * mPlacing tells a resize the cell caused from one the widget made, and mExplicitSet keeps the
 * widget's size from replacing one set from outside.
 */
#include "Velmor/Views/Widgets/CWidgetLayoutCellBase.h"

#include <algorithm>
#include <cmath>

namespace Velmor::GUI::Widgets
{

CWidgetLayoutCellBase::CWidgetLayoutCellBase(Core::C2DSize widgetSize, bool widgetShown,
                                             Core::IEventProvider& sizeEvent, int hMargin, int vMargin, int spacing,
                                             std::int32_t layoutType)
    : CGroupLayoutCell(widgetSize, hMargin, vMargin, spacing, layoutType), mSizeEvent(sizeEvent), mListener(*this),
      mWidgetShown(widgetShown)
{
    SetFit(false, false);
}

CWidgetLayoutCellBase::~CWidgetLayoutCellBase()
{
    Listen(false);
}

int CWidgetLayoutCellBase::RoundAway(double value)
{
    // Converting NaN or an infinity to an integer has no defined result. The clamp keeps the rest
    // within int, and lround takes halves away from zero: 2.5 gives 3, -2.5 gives -3.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::lround(std::clamp(value, -1e9, 1e9)));
}

Core::C2DSize CWidgetLayoutCellBase::DivideByScaling(const Core::C2DSize& size) const
{
    const double t = GetTotalScaling();
    // Written as a negation so that NaN, too, ends here and not in the division.
    if (!(t > 0.0))
        return Core::C2DSize(0, 0);
    return Core::C2DSize(RoundAway(size.width / t), RoundAway(size.height / t));
}

void CWidgetLayoutCellBase::Listen(bool listen)
{
    // Keeps adding and purging paired when the same state is asked for twice.
    if (listen == mListening)
        return;
    mListening = listen;
    if (listen)
        mSizeEvent.AddListener(mListener);
    else
        mSizeEvent.PurgeListener(&mListener);
}

void CWidgetLayoutCellBase::SetWidgetShown(bool shown)
{
    mWidgetShown = shown;
    ShowWidget(shown && IsShownInTree());
}

void CWidgetLayoutCellBase::SetExplicitSize(const Core::C2DSize& size)
{
    mExplicitSet = true;
    CGroupLayoutCell::SetExplicitSize(size);
}

void CWidgetLayoutCellBase::UpdateSize()
{
    // A widget 300 pixels wide at a total scaling of 2 enters the measuring as 150.
    if (!mExplicitSet)
        StoreExplicitSize(DivideByScaling(GetWidgetSize()));
    CGroupLayoutCell::UpdateSize();
    AfterGroupUpdateSize();
}

void CWidgetLayoutCellBase::UpdateVisibility()
{
    ShowWidget(IsShownInTree() && mWidgetShown);
    CGroupLayoutCell::UpdateVisibility();
}

void CWidgetLayoutCellBase::Place(const Core::C2DDoubleVector& absolute, const Core::C2DPoint& local)
{
    if (!IsShownInTree())
    {
        ShowWidget(false);
        CGroupLayoutCell::Place(Core::C2DDoubleVector(0.0, 0.0), Core::C2DPoint(0, 0));
        return;
    }
    ShowWidget(mWidgetShown);
    StorePlacement(absolute, local);
    const double t = GetTotalScaling();
    const double s = GetScaling();
    // The offset scales by the total without the cell's own factor: total 3 and own 1.5 give 2, so
    // an offset of 10 moves the widget 20 pixels.
    const double k = s != 0.0 ? t / s : 1.0;
    const Core::C2DVector offset = GetOffset();
    SetWidgetPosition(Core::C2DPoint(RoundAway(absolute.x + offset.dx * k), RoundAway(absolute.y + offset.dy * k)));
    const Core::C2DSize size = GetSize();
    mPlacing = true;
    SetWidgetSize(Core::C2DSize(RoundAway(std::max(size.width, 0) * t), RoundAway(std::max(size.height, 0) * t)));
    mPlacing = false;
    // The children in the widget's own coordinates: the group adds the offset back.
    CGroupLayoutCell::Place(Core::C2DDoubleVector(-offset.dx * k, -offset.dy * k), local);
    // The group was just placed at the widget's own origin, so the real placement is stored again
    // to be the one that lasts.
    StorePlacement(absolute, local);
}

void CWidgetLayoutCellBase::SetLayoutEnabled(bool enabled, bool update)
{
    Listen(enabled);
    CGroupLayoutCell::SetLayoutEnabled(enabled, update);
}

void CWidgetLayoutCellBase::OnWidgetSizeChanged()
{
    const Core::C2DSize size = DivideByScaling(GetWidgetSize());
    if (mEnableResize)
    {
        if (!mPlacing)
            SetFixedSize(size);
        return;
    }
    if (mExplicitSet)
        return;
    // Both branches bypass this class's SetExplicitSize, so mExplicitSet stays false and later
    // resizes are still followed.
    if (mPlacing)
        StoreExplicitSize(size);
    else
        CGroupLayoutCell::SetExplicitSize(size);
}

} // namespace Velmor::GUI::Widgets
