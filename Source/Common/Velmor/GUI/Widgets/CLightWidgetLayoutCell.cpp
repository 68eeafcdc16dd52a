/*
 * Ties a widget to a layout cell that also lays out a group inside it. Sizes flow both ways: Place
 * multiplies the cell's size by the total scaling and sets it on the widget, while
 * OnWidgetSizeChanged divides the widget's size by that scaling and gives it to the cell. mPlacing
 * tells the two directions apart. The widget is held by reference and must outlive the cell.
 */
#include "Velmor/GUI/Widgets/CLightWidgetLayoutCell.h"

#include "Velmor/Core/IEventProvider.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/I2DGraphics.h"

#include <algorithm>
#include <cmath>

namespace Velmor::GUI::Widgets
{

namespace
{
// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The clamp keeps the result within int.
int RoundAway(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::lround(std::clamp(value, -1e9, 1e9)));
}
} // namespace

CLightWidgetLayoutCell::CLightWidgetLayoutCell(CLightWidget& widget, int hMargin, int vMargin, int spacing,
                                               std::int32_t layoutType)
    : CGroupLayoutCell(widget.GetSize(), hMargin, vMargin, spacing, layoutType), mWidget(widget), mListener(*this),
      mWidgetShown(widget.IsShown())
{
    SetFit(false, false);
}

CLightWidgetLayoutCell::~CLightWidgetLayoutCell()
{
    // The listener is a member built on this cell, so it is taken off before the cell goes.
    Listen(false);
}

Core::C2DSize CLightWidgetLayoutCell::DivideByScaling(const Core::C2DSize& size) const
{
    const double t = GetTotalScaling();
    // Written as a negation so that NaN is caught along with zero and negative scaling.
    if (!(t > 0.0))
        return Core::C2DSize(0, 0);
    return Core::C2DSize(RoundAway(size.width / t), RoundAway(size.height / t));
}

void CLightWidgetLayoutCell::Listen(bool listen)
{
    // Keeps repeated calls from adding the listener twice.
    if (listen == mListening)
        return;
    mListening = listen;
    if (listen)
        mWidget.GetGraphics().GetSizeChangedEvent().AddListener(mListener);
    else
        mWidget.GetGraphics().GetSizeChangedEvent().PurgeListener(&mListener);
}

void CLightWidgetLayoutCell::SetWidgetShown(bool shown)
{
    // The wish is kept apart from the tree's visibility, so a widget hidden with its tree comes
    // back only if it was wanted.
    mWidgetShown = shown;
    mWidget.Show(shown && IsShownInTree());
}

void CLightWidgetLayoutCell::SetExplicitSize(const Core::C2DSize& size)
{
    // Set only here; sizes taken from the widget bypass this override, so they never count as
    // explicit.
    mExplicitSet = true;
    CGroupLayoutCell::SetExplicitSize(size);
}

void CLightWidgetLayoutCell::UpdateSize()
{
    if (!mExplicitSet)
        StoreExplicitSize(DivideByScaling(mWidget.GetSize()));
    CGroupLayoutCell::UpdateSize();
}

void CLightWidgetLayoutCell::UpdateVisibility()
{
    mWidget.Show(IsShownInTree() && mWidgetShown);
    CGroupLayoutCell::UpdateVisibility();
}

void CLightWidgetLayoutCell::Place(const Core::C2DDoubleVector& absolute, const Core::C2DPoint& local)
{
    if (!IsShownInTree())
    {
        mWidget.Show(false);
        CGroupLayoutCell::Place(Core::C2DDoubleVector(0.0, 0.0), Core::C2DPoint(0, 0));
        return;
    }
    mWidget.Show(mWidgetShown);
    StorePlacement(absolute, local);
    const double t = GetTotalScaling();
    const double s = GetScaling();
    // The total scaling without this cell's own: with t 3 and s 1.5, k is 2 and an offset of 10
    // moves the widget 20 pixels.
    const double k = s != 0.0 ? t / s : 1.0;
    const Core::C2DVector offset = GetOffset();
    mWidget.SetPosition(Core::C2DPoint(RoundAway(absolute.x + offset.dx * k), RoundAway(absolute.y + offset.dy * k)));
    const Core::C2DSize size = GetSize();
    // Marks size changes reported during SetSize as the layout's own, so they aren't taken for a
    // resize from outside.
    mPlacing = true;
    mWidget.SetSize(Core::C2DSize(RoundAway(std::max(size.width, 0) * t), RoundAway(std::max(size.height, 0) * t)));
    mPlacing = false;
    // The children in the widget's own coordinates: the group adds the offset back.
    CGroupLayoutCell::Place(Core::C2DDoubleVector(-offset.dx * k, -offset.dy * k), local);
    // The group was placed with the shifted origin, so the cell's real placement is stored again.
    StorePlacement(absolute, local);
}

void CLightWidgetLayoutCell::SetLayoutEnabled(bool enabled, bool update)
{
    Listen(enabled);
    CGroupLayoutCell::SetLayoutEnabled(enabled, update);
}

void CLightWidgetLayoutCell::OnWidgetSizeChanged()
{
    const Core::C2DSize size = DivideByScaling(mWidget.GetSize());
    if (mEnableResize)
    {
        if (!mPlacing)
            SetFixedSize(size);
        return;
    }
    if (mExplicitSet)
        return;
    // During placing the size is only recorded; otherwise it goes through the group's setter.
    if (mPlacing)
        StoreExplicitSize(size);
    else
        CGroupLayoutCell::SetExplicitSize(size);
}

} // namespace Velmor::GUI::Widgets
