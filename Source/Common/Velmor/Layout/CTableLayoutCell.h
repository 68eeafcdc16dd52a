#pragma once

#include "Velmor/Layout/CBaseGroupLayoutCell.h"
#include "Velmor/Layout/ITableLayoutRow.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace Velmor::Layout
{

/** Children in rows whose cells line up in columns: each column as wide as its widest cell,
    each row as high as its tallest cell unless it has a fixed or relative height. Free space
    goes to rows by row flex and to cells by cell flex; every cell is aligned in the box of its
    column and row. Cells are added to the current row. */
class CTableLayoutCell : public CBaseGroupLayoutCell
{
public:
    struct SRowOptions
    {
        /** A fraction of the table's inner height; negative = not set. */
        double relativeHeight = -1.0;
        /** Pixels; negative = not set. */
        int32_t height = -1;
        double flex = 0.0;
    };

    class CRow : public ITableLayoutRow
    {
    public:
        CRow(CTableLayoutCell& table, const SRowOptions& options);
        /** Destroys the cells it owns and lets the others go. */
        ~CRow() override;
        CRow(const CRow&) = delete;
        CRow& operator=(const CRow&) = delete;

        void Remove() override;

        std::list<CLayoutElement> mCells;
        SRowOptions mOptions;
        int32_t mCellCount = 0;
        CTableLayoutCell* mTable;
    };

    CTableLayoutCell(int explicitWidth, int explicitHeight, int hMargin, int vMargin, int hSpacing, int vSpacing);
    ~CTableLayoutCell() override;

    void Clear() override;
    void UpdateVisibility() override;
    void Place(const Core::C2DDoubleVector& absolute, const Core::C2DPoint& local) override;
    void SetLayoutEnabled(bool enabled, bool update) override;
    bool EnableNotifications(bool enabled) override;
    void ComputeContentSize(bool measuring) override;

    virtual void RemoveRow(ITableLayoutRow* row);
    virtual void SetCurrentRow(ITableLayoutRow* row);
    virtual ITableLayoutRow* GetCurrentRow() const;
    ILayoutOptions* AddCell(ILayoutCell* cell, const CLayoutOptions& options, int32_t owned) override;
    void RemoveCell(ILayoutCell* cell, bool destroy) override;
    void SetInsertionPoint(ILayoutCell* cell) override;
    ILayoutCell* GetInsertionPoint() const override;

    /** A new current row before the row cursor; relative height and flex that are not finite
        count as not set. */
    ITableLayoutRow* AddRow(const SRowOptions& options);

    int32_t GetColumnCount() const noexcept { return mColumnCount; }
    int32_t GetRowCount() const noexcept { return mRowCount; }
    const std::vector<int32_t>& GetColumnWidths() const noexcept { return mColumnWidths; }
    const std::vector<int32_t>& GetRowHeights() const noexcept { return mRowHeights; }

private:
    using CRows = std::list<std::unique_ptr<CRow>>;

    CRow* CurrentRow() const;
    void DetachElement(CLayoutElement& element);
    void RecountColumns();
    template <class F>
    void ForEachCell(F f);

    int mHSpacing;
    int mVSpacing;
    int32_t mColumnCount = 0;
    int32_t mRowCount = 0;
    std::vector<int32_t> mColumnWidths;
    std::vector<int32_t> mRowHeights;
    CRows mRows;
    std::list<CLayoutElement>::iterator mCellCursor;
    CRows::iterator mRowCursor;
};

} // namespace Velmor::Layout
