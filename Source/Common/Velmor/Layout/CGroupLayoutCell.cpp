/*
 * Measures and places the children of one group as a row, a column, a stack or wrapped lines.
 * Measuring walks the displayed children and stores a content size; placing then applies relative
 * sizes, shares free space by flex, measures again when sizes changed, and gives each child its
 * position. Both directions walk the children through the same pass order and gap rounding, so
 * their sums agree. The spacing in use is the state they share: a full measurement resets it and
 * flex may widen it. Positions are computed in 64 bits, less the margins, and narrowed to pixels
 * at the end.
 */
#include "Velmor/Layout/CGroupLayoutCell.h"

#include "Velmor/Layout/LayoutMath.h"

#include <algorithm>
#include <memory>

namespace Velmor::Layout
{

/** Rows and columns share one algorithm: the main axis runs along the children, the cross axis
    across them. */
struct CGroupLayoutCell::SAxis
{
    // True for a column, where the main axis is the height and the cross axis the width; false for
    // a row, where they swap. Options and margins follow the same switch, so the algorithms below
    // need no case for direction.
    bool vertical;

    int Main(const Core::C2DSize& size) const noexcept { return vertical ? size.height : size.width; }
    int64_t MainMargin(const CBaseGroupLayoutCell& group) const { return vertical ? group.GetVMargin() : group.GetHMargin(); }
    int64_t CrossMargin(const CBaseGroupLayoutCell& group) const { return vertical ? group.GetHMargin() : group.GetVMargin(); }
    int Cross(const Core::C2DSize& size) const noexcept { return vertical ? size.width : size.height; }
    bool MainPositionSet(const CLayoutOptions& o) const noexcept
    {
        return vertical ? o.IsVPositionSet() : o.IsHPositionSet();
    }
    int MainPosition(const CLayoutOptions& o) const noexcept { return vertical ? o.GetVPosition() : o.GetHPosition(); }
    bool CrossPositionSet(const CLayoutOptions& o) const noexcept
    {
        return vertical ? o.IsHPositionSet() : o.IsVPositionSet();
    }
    int CrossPosition(const CLayoutOptions& o) const noexcept { return vertical ? o.GetHPosition() : o.GetVPosition(); }
    // The two alignment enums are reduced to a plain integer so that ChildStart can test the same
    // values 1 and 2 on either axis.
    int32_t CrossAlign(const CLayoutOptions& o) const noexcept
    {
        return vertical ? static_cast<int32_t>(o.GetHAlign()) : static_cast<int32_t>(o.GetVAlign());
    }
    // Takes main first and cross second whatever the direction: MakeSize(100, 20) is 100 wide and
    // 20 high in a row, but 20 wide and 100 high in a column.
    Core::C2DSize MakeSize(int64_t main, int64_t cross) const noexcept
    {
        return vertical ? Core::C2DSize(SaturateToPixel(cross), SaturateToPixel(main))
                        : Core::C2DSize(SaturateToPixel(main), SaturateToPixel(cross));
    }
    Core::C2DPoint MakePoint(int64_t main, int64_t cross) const noexcept
    {
        return vertical ? Core::C2DPoint(SaturateToPixel(cross), SaturateToPixel(main))
                        : Core::C2DPoint(SaturateToPixel(main), SaturateToPixel(cross));
    }
};

namespace
{

/** How far a child reaches along one axis, margins included: from its set position (the far
    margin added), else its length between both margins. */
int64_t ChildReach(bool positionSet, int64_t position, int64_t length, int64_t margin) noexcept
{
    // A set position counts from the group's edge and so already covers the near margin. With
    // length 50 and margin 10, a child set at 30 reaches 90, while an unpositioned one needs 70.
    return positionSet ? position + length + margin : length + 2 * margin;
}

/** Where a child starts along one axis, less the margin: at its set position, else by its
    alignment in the group (1 centred, 2 at the far end, otherwise at the start). */
int64_t ChildStart(bool positionSet, int64_t position, int32_t align, int64_t groupLength, int64_t length,
                   int64_t margin) noexcept
{
    // The results are less the margin because ChildAbsolutePosition works from a point inside the
    // margins. In a group of 200 with margin 10, a child of 50 gets 65 when centred (75 from the
    // edge) and 130 at the far end (140 from the edge, ending at 190).
    if (positionSet)
        return position - margin;
    switch (align)
    {
    case 1: return (groupLength - length) / 2 - margin;
    case 2: return groupLength - length - 2 * margin;
    default: return 0;
    }
}

} // namespace

CGroupLayoutCell::CGroupLayoutCell(int explicitWidth, int explicitHeight, int hMargin, int vMargin, int spacing,
                                   int32_t layoutType)
    : CGroupLayoutCell(Core::C2DSize(explicitWidth, explicitHeight), hMargin, vMargin, spacing, layoutType)
{
}

// The insertion point is initialised from the list, so mChildren must stay declared before
// mInsertionPoint in the class. Both spacings start equal; only the one in use is changed by flex
// later.
CGroupLayoutCell::CGroupLayoutCell(const Core::C2DSize& explicitSize, int hMargin, int vMargin, int spacing,
                                   int32_t layoutType)
    : CBaseGroupLayoutCell(hMargin, vMargin),
      mInsertionPoint(mChildren.end()),
      mSpacing(spacing),
      mSpacingInUse(spacing),
      mLayoutType(layoutType)
{
    SetExplicitSize(explicitSize);
}

CGroupLayoutCell::~CGroupLayoutCell()
{
    // Every child is detached first, while the list is whole. The list is then emptied by the swap
    // before owned cells are deleted, so this group no longer lists a cell that is being
    // destroyed.
    for (CLayoutElement& element : mChildren)
        Detach(element);
    std::list<CLayoutElement> children;
    children.swap(mChildren);
    for (CLayoutElement& element : children)
    {
        if (element.mOwned == 1)
            delete element.mCell;
    }
}

// Cuts the links between an element and this group but neither erases the element nor deletes the
// cell; callers do that afterwards. The element must still be alive here, since its options and
// cell are both used.
void CGroupLayoutCell::Detach(CLayoutElement& element)
{
    element.mOptions.GetChangedEvent()->PurgeListener(&GetUpdateCommand());
    // The element's options die with it: the child must not keep them, nor this group.
    element.mCell->SetParent(nullptr, nullptr);
}

ILayoutOptions* CGroupLayoutCell::AddCell(ILayoutCell* cell, const CLayoutOptions& options, int32_t owned)
{
    // A null cell is refused here, which is why the other methods use mCell without testing it.
    if (cell == nullptr)
        return nullptr;
    // A cell lives in one group at a time; two elements would leave one dangling.
    if (cell->GetParent() != nullptr)
        cell->RemoveFromParent();
    // Must come after the removal above: if the cell was already in this group, RemoveCell has
    // reset the insertion point. The list inserts before that point and leaves it valid, so cells
    // added one after another keep the order of the calls.
    auto element = mChildren.emplace(mInsertionPoint, cell, options, owned);
    cell->SetParent(this, &element->mOptions);
    Update();
    // The listener is attached after the update, so a change to these options during that update
    // does not start another one through this element. The returned pointer refers into a list
    // node and stays valid until the element is removed.
    element->mOptions.GetChangedEvent()->AddListener(GetUpdateCommand());
    return &element->mOptions;
}

void CGroupLayoutCell::RemoveCell(ILayoutCell* cell, bool destroy)
{
    auto found = std::find_if(mChildren.begin(), mChildren.end(),
                              [cell](const CLayoutElement& element) { return element.mCell == cell; });
    if (found != mChildren.end())
    {
        Detach(*found);
        // The ownership flag is read before the erase, because it dies with the element. A cell
        // that is not owned survives even when destroy is true.
        const bool destroyCell = destroy && found->mOwned == 1;
        mChildren.erase(found);
        if (destroyCell)
            delete cell;
    }
    // The insertion point may have referred to the erased element, so it goes back to the end.
    // This happens, with an update, even when the cell was not found.
    mInsertionPoint = mChildren.end();
    Update();
}

void CGroupLayoutCell::SetInsertionPoint(ILayoutCell* cell)
{
    // Null means the front. Otherwise new cells go right after the given one: in A, B, C with B
    // given, the next cell lands between B and C. A cell that is not a child selects the end.
    if (cell == nullptr)
    {
        mInsertionPoint = mChildren.begin();
        return;
    }
    if (GetInsertionPoint() == cell)
        return;
    auto found = std::find_if(mChildren.begin(), mChildren.end(),
                              [cell](const CLayoutElement& element) { return element.mCell == cell; });
    mInsertionPoint = found == mChildren.end() ? mChildren.end() : std::next(found);
}

ILayoutCell* CGroupLayoutCell::GetInsertionPoint() const
{
    // The iterator marks the element that new cells go in front of, so the answer is the cell just
    // before it. Null means the front, matching what SetInsertionPoint takes.
    if (mChildren.empty() || mInsertionPoint == mChildren.begin())
        return nullptr;
    return std::prev(std::list<CLayoutElement>::const_iterator(mInsertionPoint))->mCell;
}

void CGroupLayoutCell::Clear()
{
    std::list<CLayoutElement> children;
    children.swap(mChildren);
    // After the swap the old iterator no longer belongs to mChildren and must be replaced before
    // anything is added again.
    mInsertionPoint = mChildren.end();
    for (CLayoutElement& element : children)
    {
        Detach(element);
        element.mCell->Clear();
        if (element.mOwned == 1)
            delete element.mCell;
    }
    // The detached elements and their options are gone before the update runs, so it sees an empty
    // group.
    children.clear();
    Update();
}

void CGroupLayoutCell::UpdateVisibility()
{
    for (CLayoutElement& element : mChildren)
        element.mCell->UpdateVisibility();
}

void CGroupLayoutCell::SetLayoutEnabled(bool enabled, bool update)
{
    // Children are switched without an update of their own; the caller's update flag goes only to
    // this group's own call, made after all children have the new state.
    for (CLayoutElement& element : mChildren)
        element.mCell->SetLayoutEnabled(enabled, false);
    CLayoutCell::SetLayoutEnabled(enabled, update);
}

bool CGroupLayoutCell::EnableNotifications(bool enabled)
{
    for (CLayoutElement& element : mChildren)
        element.mCell->EnableNotifications(enabled);
    return CLayoutCell::EnableNotifications(enabled);
}

void CGroupLayoutCell::SetSpacing(int spacing)
{
    // An unchanged value costs no layout. The spacing in use is left alone here and picks up the
    // new value at the next full measurement.
    if (spacing == mSpacing)
        return;
    mSpacing = spacing;
    Update();
}

void CGroupLayoutCell::SetSpacingFlex(double flex)
{
    // A NaN or infinity would spread through the flex total into every share, so it is dropped and
    // the old value kept.
    if (!std::isfinite(flex) || flex == mSpacingFlex)
        return;
    mSpacingFlex = flex;
    Update();
}

void CGroupLayoutCell::SetLayoutType(int layoutType)
{
    if (layoutType == mLayoutType)
        return;
    mLayoutType = layoutType;
    Update();
}

void CGroupLayoutCell::SetReflow(bool reflow)
{
    if (reflow == mReflow)
        return;
    mReflow = reflow;
    Update();
}

void CGroupLayoutCell::SetFlip(bool flip)
{
    if (flip == mFlip)
        return;
    // Only PassOrder reads this flag. The stored order, and with it the insertion point, stays as
    // it was.
    mFlip = flip;
    Update();
}

// The pointers refer to elements in mChildren and hold only while none of those is removed.
// Measuring and placing both go through here, so flip reverses them alike.
std::vector<CLayoutCell::CLayoutElement*> CGroupLayoutCell::PassOrder()
{
    std::vector<CLayoutElement*> order;
    order.reserve(mChildren.size());
    for (CLayoutElement& element : mChildren)
        order.push_back(&element);
    if (mFlip)
        std::reverse(order.begin(), order.end());
    return order;
}

int CGroupLayoutCell::NextGap(double& remainder) const
{
    // The rounding error is carried into the next gap rather than lost. Rounding to nearest, a
    // spacing of 2.4 gives gaps of 2, 3, 2, 3, 2, which add up to the exact 12. Each pass must
    // start with a remainder of zero to get the same gaps again.
    const double exact = remainder + mSpacingInUse;
    const int gap = RoundToPixel(exact);
    remainder = exact - gap;
    return gap;
}

void CGroupLayoutCell::ComputeContentSize(bool resetSpacing)
{
    // A full measurement (reset spacing) measures the children again; the measurement after a
    // placement step reads the sizes that step gave them, which measuring again would undo.
    if (resetSpacing)
        mSpacingInUse = mSpacing;
    switch (static_cast<ELayoutType>(mLayoutType))
    {
    case ELayoutType::Horizontal:
    case ELayoutType::Vertical:
    {
        const SAxis axis{mLayoutType == static_cast<int32_t>(ELayoutType::Vertical)};
        if (mReflow)
            MeasureReflow(axis, resetSpacing);
        else
            MeasureLine(axis, resetSpacing);
        break;
    }
    case ELayoutType::Stack:
        MeasureStack(resetSpacing);
        break;
    default:
        break; // an unknown type measures nothing
    }
}

void CGroupLayoutCell::MeasureLine(const SAxis& axis, bool measuring)
{
    // Adds lengths and gaps along the line and takes the largest reach across it. With margin 10,
    // spacing 5 and children of 50 and 30, main runs 10, 65, 100, drops the last gap to 95 and
    // ends at 105. A set position moves the running point, so later children follow on from there.
    // With nothing displayed, only the two main margins remain.
    const int64_t mainMargin = axis.MainMargin(*this);
    const int64_t crossMargin = axis.CrossMargin(*this);
    int64_t main = mainMargin;
    int64_t cross = 0;
    int lastGap = 0;
    int count = 0;
    double remainder = 0.0;
    for (CLayoutElement* element : PassOrder())
    {
        if (!element->mCell->IsDisplayed())
            continue;
        const Core::C2DSize size = GetChildLayoutSize(*element, measuring);
        const CLayoutOptions& options = element->mOptions;
        const int64_t start = axis.MainPositionSet(options) ? axis.MainPosition(options) : main;
        lastGap = NextGap(remainder);
        main = start + axis.Main(size) + lastGap;
        cross = std::max(cross, ChildReach(axis.CrossPositionSet(options), axis.CrossPosition(options),
                                           axis.Cross(size), crossMargin));
        ++count;
    }
    // The loop adds a gap after each child, but none belongs after the last one.
    if (count > 0)
        main -= lastGap;
    main += mainMargin;
    SetContentSize(axis.MakeSize(main, cross));
}

void CGroupLayoutCell::MeasureReflow(const SAxis& axis, bool measuring)
{
    // Wraps as it measures. With 80 available, spacing 5 and three children of 30, x goes 35, 70,
    // and the third would reach 100, so it starts a new line; the longest line is 65. The cross
    // margin also separates the lines: two lines of 20 with margin 4 give 20 + 4 + 20 + 8 = 52.
    const int64_t mainMargin = axis.MainMargin(*this);
    const int64_t crossMargin = axis.CrossMargin(*this);
    const bool fit = axis.vertical ? IsFitHeight() : IsFitWidth();
    const bool fixed = axis.vertical ? IsHeightFixed() : IsWidthFixed();
    int64_t available;
    if (fit || fixed)
    {
        const int maximum = axis.Main(GetMaxSize());
        // A negative maximum means no limit, in which case the current size decides where lines
        // break.
        available = maximum >= 0 ? maximum : axis.Main(GetSize());
    }
    else
    {
        available = axis.Main(GetExplicitSize());
    }
    available -= 2 * mainMargin;

    int64_t main = 0;
    int64_t cross = 0;
    int64_t x = 0;
    int64_t lineCross = 0;
    int inLine = 0;
    int lastGap = 0;
    double remainder = 0.0;
    for (CLayoutElement* element : PassOrder())
    {
        if (!element->mCell->IsDisplayed())
            continue;
        const Core::C2DSize size = GetChildLayoutSize(*element, measuring);
        const CLayoutOptions& options = element->mOptions;
        const int64_t length = axis.Main(size);
        int64_t end;
        // The first child of a line is accepted whatever its length, so one that is too long gets
        // a line to itself instead of wrapping without end.
        if (inLine > 0 && x + length <= available)
        {
            end = axis.MainPositionSet(options) ? axis.MainPosition(options) + length : x + length;
        }
        else
        {
            if (inLine > 0)
            {
                // Closes the finished line: x still includes the gap after its last child, which
                // must not count towards the width.
                main = std::max(main, x - lastGap);
                cross += lineCross + crossMargin;
            }
            lineCross = 0;
            inLine = 0;
            end = axis.MainPositionSet(options) ? axis.MainPosition(options) + length : length;
        }
        const int64_t extent = axis.CrossPositionSet(options)
                                   ? axis.Cross(size) + static_cast<int64_t>(axis.CrossPosition(options)) + crossMargin
                                   : axis.Cross(size);
        lineCross = std::max(lineCross, extent);
        lastGap = NextGap(remainder);
        x = end + lastGap;
        ++inLine;
    }
    if (inLine > 0)
    {
        main = std::max(main, x - lastGap);
        cross += lineCross;
    }
    SetContentSize(axis.MakeSize(main + 2 * mainMargin, cross + 2 * crossMargin));
}

void CGroupLayoutCell::MeasureStack(bool measuring)
{
    const int64_t hMargin = GetHMargin();
    const int64_t vMargin = GetVMargin();
    int64_t width = 0;
    int64_t height = 0;
    bool any = false;
    for (CLayoutElement* element : PassOrder())
    {
        if (!element->mCell->IsDisplayed())
            continue;
        const Core::C2DSize size = GetChildLayoutSize(*element, measuring);
        const CLayoutOptions& options = element->mOptions;
        const int64_t w = ChildReach(options.IsHPositionSet(), options.GetHPosition(), size.width, hMargin);
        const int64_t h = ChildReach(options.IsVPositionSet(), options.GetVPosition(), size.height, vMargin);
        // The first displayed child sets the size outright, so a negative reach from a negative
        // set position is not raised to zero by the starting value. With nothing displayed the
        // size is zero, without margins.
        width = any ? std::max(width, w) : w;
        height = any ? std::max(height, h) : h;
        any = true;
    }
    SetContentSize({SaturateToPixel(width), SaturateToPixel(height)});
}

void CGroupLayoutCell::Place(const Core::C2DDoubleVector& absolute, const Core::C2DPoint& local)
{
    // A hidden group still passes the call on, placing its children at the origin, but keeps its
    // own stored placement and skips all sizing.
    if (!IsShownInTree())
    {
        for (CLayoutElement& element : mChildren)
            element.mCell->Place(Core::C2DDoubleVector(), Core::C2DPoint());
        return;
    }
    StorePlacement(absolute, local);

    std::vector<std::pair<ILayoutCell*, bool>> suspended;
    suspended.reserve(mChildren.size());
    // Resizing and placing children below would otherwise let them notify while this pass is still
    // running. Each previous state is remembered, so that a child already silenced by someone else
    // stays silent afterwards.
    for (CLayoutElement& element : mChildren)
        suspended.emplace_back(element.mCell, element.mCell->EnableNotifications(false));
    RemeasureResizedChildren();

    const bool stack = mLayoutType == static_cast<int32_t>(ELayoutType::Stack);
    const Core::C2DSize size = GetSize();
    const double innerWidth = static_cast<double>(size.width) - 2.0 * GetHMargin();
    const double innerHeight = static_cast<double>(size.height) - 2.0 * GetVMargin();
    // In a line the flex values add up, since children and gaps share one length. In a stack each
    // child has the whole area to itself, so the largest value serves as the scale.
    double flexTotal = mSpacingFlex;
    bool changed = false;
    for (CLayoutElement* element : PassOrder())
    {
        if (!element->mCell->IsDisplayed())
            continue;
        const CLayoutOptions& options = element->mOptions;
        flexTotal = stack ? std::max(flexTotal, options.GetFlexValue()) : flexTotal + options.GetFlexValue();
        const Core::C2DSize scaled = ScaledSize(element->mCell);
        Core::C2DSize wanted = scaled;
        // A value of zero or more is a fraction of the space inside the margins: 0.5 of an inner
        // width of 180 gives 90. A negative value leaves the current size.
        if (options.GetWidthValue() >= 0.0)
            wanted.width = TruncToPixel(innerWidth * options.GetWidthValue());
        if (options.GetHeightValue() >= 0.0)
            wanted.height = TruncToPixel(innerHeight * options.GetHeightValue());
        if (!(wanted == scaled))
        {
            SetScaledSize(element->mCell, wanted);
            changed = true;
        }
    }
    if (changed)
    {
        SetChildrenResized();
        // Flex shares out the difference between group and content size, so the content must
        // include the relative sizes first. Passing false keeps the sizes just set.
        ComputeContentSize(false);
    }

    switch (static_cast<ELayoutType>(mLayoutType))
    {
    case ELayoutType::Horizontal:
    case ELayoutType::Vertical:
    {
        const SAxis axis{mLayoutType == static_cast<int32_t>(ELayoutType::Vertical)};
        // With reflow this step is left to PlaceReflow, whose temporary line groups each share out
        // the free space of their own line.
        if (flexTotal != 0.0 && !mReflow)
            DistributeFlex(axis, flexTotal);
        if (mReflow)
            PlaceReflow(axis);
        else
            PlaceLine(axis);
        break;
    }
    case ELayoutType::Stack:
        if (flexTotal != 0.0 && !mReflow)
            DistributeStackFlex(flexTotal);
        PlaceStack();
        break;
    default:
        break;
    }

    for (auto& [cell, wasEnabled] : suspended)
    {
        if (wasEnabled)
            cell->EnableNotifications(true);
    }
}

void CGroupLayoutCell::DistributeFlex(const SAxis& axis, double flexTotal)
{
    // Shares the difference by flex: with a group of 300, content of 240, two children of flex 1
    // and a spacing flex of 1, the ratio is 20, so each child and the single gap gain 20. When the
    // content is larger than the group the ratio is negative for a positive total, and the
    // children shrink.
    const int64_t groupMain = axis.Main(GetSize());
    const int64_t contentMain = axis.Main(GetContentSize());
    if (groupMain == contentMain)
        return;
    const double ratio = static_cast<double>(groupMain - contentMain) / flexTotal;
    double remainder = 0.0;
    int displayed = 0;
    bool changed = false;
    for (CLayoutElement* element : PassOrder())
    {
        if (!element->mCell->IsDisplayed())
            continue;
        ++displayed;
        const double flex = element->mOptions.GetFlexValue();
        if (flex == 0.0)
            continue;
        // Carrying the fraction makes whole pixels add up. Sharing 50 among three children of flex
        // 1 gives 17, 16 and 17.
        const double share = flex * ratio + remainder;
        const int added = RoundToPixel(share);
        remainder = share - added;
        const Core::C2DSize scaled = ScaledSize(element->mCell);
        const int64_t grown = static_cast<int64_t>(axis.Main(scaled)) + added;
        const Core::C2DSize wanted = axis.MakeSize(grown, axis.Cross(scaled));
        if (!(wanted == scaled))
        {
            // The child's own limits still apply; what they refuse is not given to others.
            SetScaledSize(element->mCell, wanted);
            SetChildrenResized();
            changed = true;
        }
    }
    // One displayed child has no gap to widen. Otherwise the spacing's share, with the remainder
    // the children left, is spread over the gaps between them and kept as a fraction for NextGap
    // to round.
    if (displayed > 1 && mSpacingFlex != 0.0)
    {
        const double base = axis.vertical ? static_cast<double>(mSpacing) : mSpacingInUse;
        mSpacingInUse = base + (mSpacingFlex * ratio + remainder) / (displayed - 1);
        SetChildrenResized(); // the gaps grew: the next placement starts from the measured spacing
        ComputeContentSize(false);
    }
    else if (changed)
    {
        ComputeContentSize(false);
    }
}

void CGroupLayoutCell::DistributeStackFlex(double flexTotal)
{
    const Core::C2DSize size = GetSize();
    const int64_t innerWidth = static_cast<int64_t>(size.width) - 2 * static_cast<int64_t>(GetHMargin());
    const int64_t innerHeight = static_cast<int64_t>(size.height) - 2 * static_cast<int64_t>(GetVMargin());
    bool changed = false;
    for (CLayoutElement* element : PassOrder())
    {
        if (!element->mCell->IsDisplayed())
            continue;
        const double flex = element->mOptions.GetFlexValue();
        if (flex == 0.0)
            continue;
        // Each child closes this part of its own distance to the inner size, on both axes. With an
        // inner width of 100, a child 40 wide and flex 1 against a largest value of 2 becomes 70
        // wide.
        const double k = flex / flexTotal;
        const Core::C2DSize scaled = ScaledSize(element->mCell);
        const Core::C2DSize wanted(
            SaturateToPixel(scaled.width + static_cast<int64_t>(RoundToPixel(static_cast<double>(innerWidth - scaled.width) * k))),
            SaturateToPixel(scaled.height + static_cast<int64_t>(RoundToPixel(static_cast<double>(innerHeight - scaled.height) * k))));
        if (!(wanted == scaled))
        {
            SetScaledSize(element->mCell, wanted);
            SetChildrenResized();
            changed = true;
        }
    }
    if (changed)
        ComputeContentSize(false);
}

void CGroupLayoutCell::PlaceChild(ILayoutCell* cell, const Core::C2DPoint& p)
{
    cell->Place(ChildAbsolutePosition(p), p);
}

void CGroupLayoutCell::PlaceLine(const SAxis& axis)
{
    const int64_t mainMargin = axis.MainMargin(*this);
    const int64_t crossMargin = axis.CrossMargin(*this);
    const int64_t groupMain = axis.Main(GetSize());
    const int64_t contentMain = axis.Main(GetContentSize());
    const int64_t groupCross = axis.Cross(GetSize());
    // Counted from inside the margin, so the line starts at 0. Internal alignment shifts the whole
    // run: a group of 200 with content of 140 starts at 30 when centred and at 60 at the far end.
    // If flex has filled the group, the lengths are equal and nothing shifts.
    int64_t x = 0;
    if (groupMain != contentMain)
    {
        const int32_t align = axis.vertical ? static_cast<int32_t>(GetInternalVAlign())
                                            : static_cast<int32_t>(GetInternalHAlign());
        if (align == 2)
            x += groupMain - contentMain;
        else if (align == 1)
            x += (groupMain - contentMain) / 2;
    }
    double remainder = 0.0;
    for (CLayoutElement* element : PassOrder())
    {
        ILayoutCell* cell = element->mCell;
        if (!cell->IsDisplayed())
        {
            cell->Place(Core::C2DDoubleVector(), Core::C2DPoint());
            continue;
        }
        const CLayoutOptions& options = element->mOptions;
        const Core::C2DSize size = ScaledSize(cell);
        // A set position counts from the group's edge, so the margin is taken off. The next child
        // continues from this one, as it did in MeasureLine.
        const int64_t main = axis.MainPositionSet(options) ? axis.MainPosition(options) - mainMargin : x;
        const int64_t cross = ChildStart(axis.CrossPositionSet(options), axis.CrossPosition(options),
                                         axis.CrossAlign(options), groupCross, axis.Cross(size), crossMargin);
        const Core::C2DPoint p = axis.MakePoint(main, cross);
        PlaceChild(cell, p);
        x = main + axis.Main(size) + NextGap(remainder);
    }
}

void CGroupLayoutCell::PlaceStack()
{
    const int64_t hMargin = GetHMargin();
    const int64_t vMargin = GetVMargin();
    const Core::C2DSize group = GetSize();
    for (CLayoutElement* element : PassOrder())
    {
        ILayoutCell* cell = element->mCell;
        const CLayoutOptions& options = element->mOptions;
        const Core::C2DSize size = ScaledSize(cell);
        const int64_t x = ChildStart(options.IsHPositionSet(), options.GetHPosition(),
                                     static_cast<int32_t>(options.GetHAlign()), group.width, size.width, hMargin);
        const int64_t y = ChildStart(options.IsVPositionSet(), options.GetVPosition(),
                                     static_cast<int32_t>(options.GetVAlign()), group.height, size.height, vMargin);
        PlaceChild(cell, Core::C2DPoint(SaturateToPixel(x), SaturateToPixel(y)));
    }
}

void CGroupLayoutCell::PlaceReflow(const SAxis& axis)
{
    const int64_t mainMargin = axis.MainMargin(*this);
    const int crossMargin = static_cast<int>(axis.CrossMargin(*this));
    const Core::C2DSize size = GetSize();
    // The lines are laid out by temporary groups: an outer group across the lines, one line
    // group per wrapped line and one fixed proxy per child.
    const int32_t outerType = static_cast<int32_t>(axis.vertical ? ELayoutType::Horizontal : ELayoutType::Vertical);
    // Takes this group's margins and uses the cross margin as spacing, the same distance between
    // lines that MeasureReflow counted. It owns the lines and they own the proxies, so everything
    // temporary is freed when it goes out of scope.
    CGroupLayoutCell outer(size, GetHMargin(), GetVMargin(), crossMargin, outerType);
    outer.SetFit(false, false);
    outer.SetInternalAlign(static_cast<int32_t>(GetInternalHAlign()), static_cast<int32_t>(GetInternalVAlign()));
    outer.SetSize(size);
    const int64_t available = static_cast<int64_t>(axis.Main(outer.GetSize())) - 2 * static_cast<int64_t>(mainMargin);

    struct SPlaced
    {
        ILayoutCell* cell;
        CGroupLayoutCell* proxy;
        CGroupLayoutCell* line;
    };
    // The real children stay in this group, and the proxies stand in for them. These plain
    // pointers hold only while the outer group lives.
    std::vector<SPlaced> placed;
    CGroupLayoutCell* line = nullptr;
    int64_t x = 0;
    double remainder = 0.0;
    for (CLayoutElement* element : PassOrder())
    {
        ILayoutCell* cell = element->mCell;
        if (!cell->IsDisplayed())
        {
            cell->Place(Core::C2DDoubleVector(), Core::C2DPoint());
            continue;
        }
        const Core::C2DSize scaled = ScaledSize(cell);
        const int64_t length = axis.Main(scaled);
        auto proxy = std::make_unique<CGroupLayoutCell>(scaled, 0, 0, 0, static_cast<int32_t>(ELayoutType::Horizontal));
        proxy->SetFit(false, false);
        // The same break rule as in MeasureReflow, including a line of its own for a child that is
        // too long.
        if (line == nullptr || x + length > available)
        {
            const int lineLength = SaturateToPixel(available);
            auto newLine = std::make_unique<CGroupLayoutCell>(
                axis.vertical ? Core::C2DSize(0, lineLength) : Core::C2DSize(lineLength, 0), 0, 0, mSpacing, mLayoutType);
            newLine->SetSpacingFlex(mSpacingFlex);
            newLine->SetInternalAlign(static_cast<int32_t>(GetInternalHAlign()), static_cast<int32_t>(GetInternalVAlign()));
            // The line keeps its full length along the main axis, leaving free space for flex and
            // alignment. Across, it still fits its content, so its starting cross size of 0 does
            // not matter.
            if (axis.vertical)
                newLine->SetFitHeight(false);
            else
                newLine->SetFitWidth(false);
            line = newLine.release();
            outer.AddCell(line, CLayoutOptions(), 1);
            x = 0;
        }
        CGroupLayoutCell* proxyCell = proxy.release();
        // The child's own options go with the proxy, so its flex, alignment and set position take
        // effect inside the line. Children already come in pass order, so the line needs no flip.
        line->AddCell(proxyCell, element->mOptions, 1);
        placed.push_back({cell, proxyCell, line});
        const CLayoutOptions& options = element->mOptions;
        const int64_t end = axis.MainPositionSet(options) ? axis.MainPosition(options) + length : x + length;
        x = end + NextGap(remainder);
    }
    // Lays out the temporary groups; proxy sizes and positions are read only after this.
    outer.ApplyPosition();
    for (const SPlaced& entry : placed)
    {
        // The comparison has to come before the child takes the proxy's size. A difference means
        // flex changed it, so the next placement must start from measured sizes again.
        if (!(ScaledSize(entry.cell) == entry.proxy->GetSize()))
            SetChildrenResized();
        SetScaledSize(entry.cell, entry.proxy->GetSize());
        const Core::C2DPoint proxyPosition = entry.proxy->GetPosition();
        const Core::C2DPoint linePosition = entry.line->GetPosition();
        // A proxy's position is relative to its line and the line's to the outer group, so their
        // sum is the child's position in this group. Line margins are zero and add nothing.
        PlaceChild(entry.cell, Core::C2DPoint(SaturateToPixel(static_cast<int64_t>(proxyPosition.x) + linePosition.x),
                                              SaturateToPixel(static_cast<int64_t>(proxyPosition.y) + linePosition.y)));
    }
}

} // namespace Velmor::Layout
