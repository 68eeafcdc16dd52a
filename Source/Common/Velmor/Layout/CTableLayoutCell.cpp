/*
 * Lays out child cells in rows whose columns line up across the table. Rows hold the child
 * elements; adding or removing rows and cells adjusts the counts and ends in Update.
 * ComputeContentSize measures column widths and row heights, and Place resolves relative sizes,
 * shares out flex, then positions the children. Two cursors mark where the next row and cell go,
 * and the cell cursor has to be renewed whenever the current row changes. The width and height
 * arrays must match the column and row counts before Place indexes them.
 */
#include "Velmor/Layout/CTableLayoutCell.h"

#include "Velmor/Layout/LayoutMath.h"

#include <algorithm>
#include <cmath>

namespace Velmor::Layout
{

CTableLayoutCell::CRow::CRow(CTableLayoutCell& table, const SRowOptions& options) : mOptions(options), mTable(&table)
{
}

CTableLayoutCell::CRow::~CRow()
{
    // The list is swapped out first, so the row is already empty while its cells are detached and
    // deleted. Each cell is detached before its delete, so its destructor finds no parent to
    // leave. Cells whose mOwned is not 1 stay alive and are merely released.
    std::list<CLayoutElement> cells;
    cells.swap(mCells);
    for (CLayoutElement& element : cells)
    {
        mTable->DetachElement(element);
        if (element.mOwned == 1)
            delete element.mCell;
    }
}

void CTableLayoutCell::CRow::Remove()
{
    // This destroys the row itself, so neither the caller nor this method may touch it afterwards.
    mTable->RemoveRow(this);
}

CTableLayoutCell::CTableLayoutCell(int explicitWidth, int explicitHeight, int hMargin, int vMargin, int hSpacing,
                                   int vSpacing)
    : CBaseGroupLayoutCell(hMargin, vMargin), mHSpacing(hSpacing), mVSpacing(vSpacing), mRowCursor(mRows.end())
{
    SetExplicitSize(Core::C2DSize(explicitWidth, explicitHeight));
}

CTableLayoutCell::~CTableLayoutCell()
{
    // With the flag off, CLayoutCell::Update stops after marking the size dirty. Clear runs here,
    // while the table is still whole, because the row destructors call back into DetachElement.
    CLayoutCell::SetLayoutEnabled(false, false);
    Clear();
}

// Has to run before the element is erased: the child holds a pointer to the options inside it, and
// those options hold the table's update command as a listener.
void CTableLayoutCell::DetachElement(CLayoutElement& element)
{
    element.mOptions.GetChangedEvent()->PurgeListener(&GetUpdateCommand());
    element.mCell->SetParent(nullptr, nullptr);
}

// Visits hidden cells too. The callback must not add or remove cells, because the loops walk the
// live lists.
template <class F>
void CTableLayoutCell::ForEachCell(F f)
{
    for (auto& row : mRows)
    {
        for (CLayoutElement& element : row->mCells)
            f(element);
    }
}

// The row cursor stands one past the current row: with rows A and B and the cursor at B, A is
// current. At begin, as in an empty table, there is no current row.
CTableLayoutCell::CRow* CTableLayoutCell::CurrentRow() const
{
    if (mRowCursor == mRows.begin())
        return nullptr;
    return std::prev(CRows::const_iterator(mRowCursor))->get();
}

ITableLayoutRow* CTableLayoutCell::GetCurrentRow() const
{
    return CurrentRow();
}

ITableLayoutRow* CTableLayoutCell::AddRow(const SRowOptions& options)
{
    // Non-finite values would spread into the pixel arithmetic. A bad relative height becomes
    // -1.0, meaning not relative, and a bad flex becomes 0.
    SRowOptions checked = options;
    if (!std::isfinite(checked.relativeHeight))
        checked.relativeHeight = -1.0;
    if (!std::isfinite(checked.flex))
        checked.flex = 0.0;
    // The row goes in before the cursor, which then stands right behind it, so the new row becomes
    // the current one.
    auto inserted = mRows.insert(mRowCursor, std::make_unique<CRow>(*this, checked));
    CRow* row = inserted->get();
    mCellCursor = row->mCells.end();
    ++mRowCount;
    Update();
    return row;
}

void CTableLayoutCell::RecountColumns()
{
    int32_t count = 0;
    for (auto& row : mRows)
        count = std::max(count, row->mCellCount);
    mColumnCount = count;
}

void CTableLayoutCell::RemoveRow(ITableLayoutRow* row)
{
    auto found = std::find_if(mRows.begin(), mRows.end(), [row](const auto& entry) { return entry.get() == row; });
    if (found == mRows.end())
        return;
    // The row is taken out of the list and the counts are corrected before it is destroyed, so
    // cell destructors run against a table that no longer contains it.
    std::unique_ptr<CRow> removed = std::move(*found);
    mRows.erase(found);
    // Removing a row lowers the column count only if it was a longest one: with rows of 3 and 2
    // cells, dropping the second leaves 3 and needs no recount.
    if (removed->mCellCount >= mColumnCount)
        RecountColumns();
    --mRowCount;
    removed.reset();
    // The old cursor may have stood at the erased row. The last row becomes current; with no row
    // left the cell cursor is stale, which is why its users check CurrentRow first.
    mRowCursor = mRows.end();
    if (CRow* current = CurrentRow())
        mCellCursor = current->mCells.end();
    Update();
}

void CTableLayoutCell::SetCurrentRow(ITableLayoutRow* row)
{
    // Returning here keeps the cell cursor where it is instead of moving it to the end of the row.
    if (row == CurrentRow() && row != nullptr)
        return;
    if (row == nullptr)
    {
        // With no current row, AddCell refuses cells and the next AddRow inserts at the top.
        mRowCursor = mRows.begin();
        return;
    }
    auto found = std::find_if(mRows.begin(), mRows.end(), [row](const auto& entry) { return entry.get() == row; });
    if (found == mRows.end())
        return; // not a row of this table: the current row stays
    mRowCursor = std::next(found);
    mCellCursor = (*found)->mCells.end();
}

ILayoutOptions* CTableLayoutCell::AddCell(ILayoutCell* cell, const CLayoutOptions& options, int32_t owned)
{
    // On a null return the cell has not been touched or taken over, so it still belongs to the
    // caller.
    CRow* row = CurrentRow();
    if (cell == nullptr || row == nullptr)
        return nullptr;
    // This has to come before the emplace: if the cell already sits in the current row, its
    // removal renews the cell cursor, which could have pointed at the erased element.
    if (cell->GetParent() != nullptr)
        cell->RemoveFromParent();
    // Inserting before the cursor leaves the cursor in place, so successive calls append in order.
    auto element = row->mCells.emplace(mCellCursor, cell, options, owned);
    cell->SetParent(this, &element->mOptions);
    ++row->mCellCount;
    mColumnCount = std::max(mColumnCount, row->mCellCount);
    Update();
    element->mOptions.GetChangedEvent()->AddListener(GetUpdateCommand());
    // The pointer leads into the element and is valid until the cell leaves the table.
    return &element->mOptions;
}

void CTableLayoutCell::RemoveCell(ILayoutCell* cell, bool destroy)
{
    for (auto& row : mRows)
    {
        auto found = std::find_if(row->mCells.begin(), row->mCells.end(),
                                  [cell](const CLayoutElement& element) { return element.mCell == cell; });
        if (found == row->mCells.end())
            continue;
        DetachElement(*found);
        // Both values are read before the erase and the decrement that would spoil them. Deletion
        // needs the caller's request as well as mOwned being 1.
        const bool destroyCell = destroy && found->mOwned == 1;
        const bool wasLongest = row->mCellCount >= mColumnCount;
        row->mCells.erase(found);
        --row->mCellCount;
        if (wasLongest)
            RecountColumns();
        if (row.get() == CurrentRow())
            mCellCursor = row->mCells.end();
        if (destroyCell)
            delete cell;
        Update();
        return;
    }
}

// Null means the front of the current row, and a known cell means right behind it, with its row
// made current. A cell that is not in the table selects the end of the last row.
void CTableLayoutCell::SetInsertionPoint(ILayoutCell* cell)
{
    if (cell != nullptr && cell == GetInsertionPoint())
        return;
    if (cell == nullptr)
    {
        if (CRow* current = CurrentRow())
            mCellCursor = current->mCells.begin();
        return;
    }
    for (auto rowIt = mRows.begin(); rowIt != mRows.end(); ++rowIt)
    {
        auto& cells = (*rowIt)->mCells;
        auto found = std::find_if(cells.begin(), cells.end(),
                                  [cell](const CLayoutElement& element) { return element.mCell == cell; });
        if (found != cells.end())
        {
            mRowCursor = std::next(rowIt);
            mCellCursor = std::next(found);
            return;
        }
    }
    mRowCursor = mRows.end();
    if (CRow* last = CurrentRow())
        mCellCursor = last->mCells.end();
}

ILayoutCell* CTableLayoutCell::GetInsertionPoint() const
{
    CRow* row = CurrentRow();
    // The begin test also protects the std::prev below; a null result stands for the front of the
    // row.
    if (row == nullptr || row->mCells.empty() || mCellCursor == row->mCells.begin())
        return nullptr;
    return std::prev(mCellCursor)->mCell;
}

void CTableLayoutCell::Clear()
{
    CRows rows;
    // The table is emptied before the rows are destroyed, so a call coming back from a cell's
    // destructor finds nothing to remove. The row cursor is renewed because it may still refer to
    // one of the old rows.
    rows.swap(mRows);
    mRowCursor = mRows.end();
    rows.clear();
    mColumnCount = 0;
    mRowCount = 0;
    mColumnWidths.clear();
    mRowHeights.clear();
    Update();
}

void CTableLayoutCell::UpdateVisibility()
{
    ForEachCell([](CLayoutElement& element) { element.mCell->UpdateVisibility(); });
}

void CTableLayoutCell::SetLayoutEnabled(bool enabled, bool update)
{
    // Children are switched without an update of their own, and before the table, so one pass
    // started by the table covers them all.
    ForEachCell([enabled](CLayoutElement& element) { element.mCell->SetLayoutEnabled(enabled, false); });
    CLayoutCell::SetLayoutEnabled(enabled, update);
}

bool CTableLayoutCell::EnableNotifications(bool enabled)
{
    const bool previous = CLayoutCell::EnableNotifications(enabled);
    ForEachCell([enabled](CLayoutElement& element) { element.mCell->EnableNotifications(enabled); });
    return previous;
}

// Measures columns and rows and sets the content size. When measuring is true, rows of relative
// height count as 0 because they depend on the table's height; when false, the heights Place has
// worked out for them are kept and included. Without columns the arrays and the content size stay
// as they were.
void CTableLayoutCell::ComputeContentSize(bool measuring)
{
    if (mColumnCount == 0)
        return;
    const auto columns = static_cast<std::size_t>(mColumnCount);
    mColumnWidths.assign(columns, 0);
    // Heights are resized rather than reset, so the relative heights set by Place survive the
    // second measurement.
    mRowHeights.resize(static_cast<std::size_t>(mRowCount), 0);
    std::size_t index = 0;
    for (auto& row : mRows)
    {
        const SRowOptions& options = row->mOptions;
        const bool measured = options.height < 0 && options.relativeHeight < 0.0;
        if (measured)
            mRowHeights[index] = 0;
        std::size_t column = 0;
        for (CLayoutElement& element : row->mCells)
        {
            // A hidden cell uses up no column: if the first of three cells is hidden, the second
            // one moves into column 0.
            if (!element.mCell->IsDisplayed() || column >= columns)
                continue;
            const Core::C2DSize size = GetChildLayoutSize(element, measuring);
            mColumnWidths[column] = std::max(mColumnWidths[column], size.width);
            if (measured)
                mRowHeights[index] = std::max(mRowHeights[index], size.height);
            ++column;
        }
        // A fixed height beats both the relative height and the height of the cells.
        if (options.height >= 0)
            mRowHeights[index] = options.height;
        else if (measuring && options.relativeHeight >= 0.0)
            mRowHeights[index] = 0;
        ++index;
    }
    // Summed in 64 bits and narrowed at the end. Three columns of 100 with spacing 5 and margin 10
    // give 2 * 5 + 2 * 10 + 300 = 330.
    int64_t width = static_cast<int64_t>(mColumnCount - 1) * mHSpacing + 2 * static_cast<int64_t>(GetHMargin());
    for (int32_t columnWidth : mColumnWidths)
        width += columnWidth;
    int64_t height = static_cast<int64_t>(mRowCount - 1) * mVSpacing + 2 * static_cast<int64_t>(GetVMargin());
    index = 0;
    for (auto& row : mRows)
    {
        const SRowOptions& options = row->mOptions;
        if (options.height >= 0)
            height += options.height;
        else if (options.relativeHeight < 0.0)
            height += mRowHeights[index];
        else if (!measuring && options.relativeHeight != 0.0)
            height += mRowHeights[index];
        ++index;
    }
    SetContentSize({SaturateToPixel(width), SaturateToPixel(height)});
}

void CTableLayoutCell::Place(const Core::C2DDoubleVector& absolute, const Core::C2DPoint& local)
{
    // The stored placement stays as it was. Children still get a call with default positions,
    // which a plain CLayoutCell ignores because its parent is hidden.
    if (!IsShownInTree())
    {
        ForEachCell([](CLayoutElement& element) { element.mCell->Place(Core::C2DDoubleVector(), Core::C2DPoint()); });
        return;
    }
    StorePlacement(absolute, local);
    // Children may be resized several times below. Each one's earlier state is recorded, so that
    // one already silenced by someone else stays silent at the end.
    std::vector<std::pair<ILayoutCell*, bool>> suspended;
    ForEachCell([&suspended](CLayoutElement& element) {
        suspended.emplace_back(element.mCell, element.mCell->EnableNotifications(false));
    });
    RemeasureResizedChildren();

    if (static_cast<std::size_t>(mColumnCount) != mColumnWidths.size() ||
        static_cast<std::size_t>(mRowCount) != mRowHeights.size())
        ComputeContentSize(true);
    // A table with a row but no cells still fails this test, since ComputeContentSize returns
    // early and leaves the arrays unsized. Skipping the block then avoids indexing past their
    // ends.
    if (static_cast<std::size_t>(mColumnCount) == mColumnWidths.size() &&
        static_cast<std::size_t>(mRowCount) == mRowHeights.size())
    {
        const Core::C2DSize size = GetSize();
        const double innerWidth = static_cast<double>(size.width) - 2.0 * GetHMargin();
        const double innerHeight = static_cast<double>(size.height) - 2.0 * GetVMargin();
        const std::size_t columns = mColumnWidths.size();

        // Relative sizes of rows and cells, and the flex of each column.
        std::vector<double> columnFlex(columns, 0.0);
        double rowFlexTotal = 0.0;
        bool changed = false;
        std::size_t index = 0;
        for (auto& row : mRows)
        {
            const SRowOptions& options = row->mOptions;
            if (options.relativeHeight >= 0.0 && options.height < 0)
            {
                // The fraction applies to the height inside the margins: height 320 with margin 10
                // leaves 300, and 0.5 of it is 150.
                const int height = TruncToPixel(innerHeight * options.relativeHeight);
                changed = changed || height != mRowHeights[index];
                mRowHeights[index] = height;
            }
            rowFlexTotal += options.flex;
            std::size_t column = 0;
            for (CLayoutElement& element : row->mCells)
            {
                if (!element.mCell->IsDisplayed() || column >= columns)
                    continue;
                const CLayoutOptions& cellOptions = element.mOptions;
                const Core::C2DSize scaled = ScaledSize(element.mCell);
                Core::C2DSize wanted = scaled;
                if (cellOptions.GetWidthValue() >= 0.0)
                    wanted.width = TruncToPixel(innerWidth * cellOptions.GetWidthValue());
                // A cell's relative height refers to its row, so the row's own height has to be
                // settled first, as it is above.
                if (cellOptions.GetHeightValue() >= 0.0)
                    wanted.height = TruncToPixel(mRowHeights[index] * cellOptions.GetHeightValue());
                if (!(wanted == scaled))
                {
                    SetScaledSize(element.mCell, wanted);
                    SetChildrenResized();
                    changed = true;
                }
                // A column flexes as strongly as its most flexible shown cell.
                columnFlex[column] = std::max(columnFlex[column], cellOptions.GetFlexValue());
                ++column;
            }
            ++index;
        }
        // The free space shared out below is taken from the content size, so it must reflect the
        // relative sizes just applied.
        if (changed)
            ComputeContentSize(false);

        // Row flex, then cell flex.
        changed = false;
        const Core::C2DSize content = GetContentSize();
        if (content.height != size.height && rowFlexTotal != 0.0)
        {
            // Pixels per unit of flex, negative when the content is too tall. Height 300 with
            // content 270 and a flex total of 3 gives 10, so a row of flex 2 gains 20.
            const double ratio = (static_cast<double>(size.height) - content.height) / rowFlexTotal;
            double remainder = 0.0;
            index = 0;
            for (auto& row : mRows)
            {
                if (row->mOptions.flex != 0.0)
                {
                    const double share = row->mOptions.flex * ratio + remainder;
                    const int added = RoundToPixel(share);
                    // The rounding error moves on to the next row, so no pixels get lost: 10
                    // pixels over three equal rows, rounded to nearest, become 3, 4 and 3.
                    remainder = share - added;
                    if (added != 0)
                    {
                        mRowHeights[index] = SaturateToPixel(static_cast<int64_t>(mRowHeights[index]) + added);
                        changed = true;
                    }
                }
                ++index;
            }
        }
        double columnFlexTotal = 0.0;
        for (double flex : columnFlex)
            columnFlexTotal += flex;
        const double ratio =
            columnFlexTotal != 0.0 ? (static_cast<double>(size.width) - content.width) / columnFlexTotal : 0.0;
        index = 0;
        for (auto& row : mRows)
        {
            // Starts afresh for each row, because every row spreads the same free width over its
            // own cells.
            double remainder = 0.0;
            std::size_t column = 0;
            for (CLayoutElement& element : row->mCells)
            {
                if (!element.mCell->IsDisplayed() || column >= columns)
                    continue;
                const CLayoutOptions& cellOptions = element.mOptions;
                const double flex = cellOptions.GetFlexValue();
                const Core::C2DSize scaled = ScaledSize(element.mCell);
                Core::C2DSize wanted = scaled;
                if (flex != 0.0)
                {
                    const double share = flex * ratio + remainder;
                    const int rounded = RoundToPixel(share);
                    remainder = share - rounded;
                    // The new width is built from the column rather than from the cell's old
                    // width. In a column of width 100 and flex 2 with a ratio of 10, a cell of
                    // flex 1 gets 50 + 10 = 60 and one of flex 2 gets 100 + 20 = 120.
                    const double own =
                        columnFlex[column] != 0.0 ? mColumnWidths[column] * flex / columnFlex[column] : 0.0;
                    wanted.width = SaturateToPixel(static_cast<int64_t>(rounded) + RoundToPixel(own));
                }
                // Repeated here because row flex may have changed the row's height since the first
                // pass.
                if (cellOptions.GetHeightValue() >= 0.0)
                    wanted.height = TruncToPixel(mRowHeights[index] * cellOptions.GetHeightValue());
                if (!(wanted == scaled))
                {
                    SetScaledSize(element.mCell, wanted);
                    SetChildrenResized();
                    changed = true;
                }
                ++column;
            }
            ++index;
        }
        if (changed)
            ComputeContentSize(false);

        // Positions.
        const Core::C2DSize placedContent = GetContentSize();
        int64_t x0 = 0;
        int64_t y = 0;
        // With 40 pixels to spare, alignment 2 shifts by 40, 1 by 20 and other values by nothing.
        // The difference is negative when the content is larger, and centred content then
        // overhangs on both sides.
        auto shift = [](int32_t align, int64_t difference) -> int64_t {
            if (align == 2)
                return difference;
            if (align == 1)
                return difference / 2;
            return 0;
        };
        if (placedContent.height != size.height)
            y += shift(static_cast<int32_t>(GetInternalVAlign()),
                       static_cast<int64_t>(size.height) - placedContent.height);
        if (placedContent.width != size.width)
            x0 += shift(static_cast<int32_t>(GetInternalHAlign()),
                        static_cast<int64_t>(size.width) - placedContent.width);
        index = 0;
        for (auto& row : mRows)
        {
            int64_t x = x0;
            const int64_t rowHeight = mRowHeights[index];
            std::size_t column = 0;
            for (CLayoutElement& element : row->mCells)
            {
                ILayoutCell* cell = element.mCell;
                if (!cell->IsDisplayed() || column >= columns)
                {
                    // The column index and x do not advance, so the next shown cell takes this
                    // place.
                    cell->Place(Core::C2DDoubleVector(), Core::C2DPoint());
                    continue;
                }
                const CLayoutOptions& cellOptions = element.mOptions;
                const Core::C2DSize scaled = ScaledSize(cell);
                const int64_t boxWidth = mColumnWidths[column];
                int64_t px = 0;
                // With x 100, a column width of 80 and a cell 50 wide, the three cases give 100,
                // 115 and 130.
                switch (static_cast<int32_t>(cellOptions.GetHAlign()))
                {
                case 0: px = x; break;
                case 1: px = x + (boxWidth - scaled.width) / 2; break;
                case 2: px = x + boxWidth - scaled.width; break;
                default: break;
                }
                int64_t py = 0;
                switch (static_cast<int32_t>(cellOptions.GetVAlign()))
                {
                case 0: py = y; break;
                case 1: py = y + (rowHeight - scaled.height) / 2; break;
                case 2: py = y + rowHeight - scaled.height; break;
                default: break;
                }
                const Core::C2DPoint p(SaturateToPixel(px), SaturateToPixel(py));
                // The local position is relative to the table horizontally but to the row
                // vertically: a cell at 45 in a row starting at 40 gets a local y of 5.
                cell->Place(ChildAbsolutePosition(p), Core::C2DPoint(p.x, SaturateToPixel(py - y)));
                x += boxWidth + mHSpacing;
                ++column;
            }
            y += rowHeight + mVSpacing;
            ++index;
        }
    }

    // Turning notifications back on raises one event per changed size or position, now that the
    // children are placed.
    for (auto& [cell, wasEnabled] : suspended)
    {
        if (wasEnabled)
            cell->EnableNotifications(true);
    }
}

} // namespace Velmor::Layout
