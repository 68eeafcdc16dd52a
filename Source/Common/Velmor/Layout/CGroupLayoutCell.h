#pragma once

#include "Velmor/Layout/CBaseGroupLayoutCell.h"

#include <cstdint>
#include <list>
#include <vector>

namespace Velmor::Layout
{

/** How a group arranges its children; other values measure and place nothing. */
enum class ELayoutType : int32_t
{
    Horizontal = 0,
    Vertical = 1,
    Stack = 2,
};

/** A row, a column or a stack of children. Rows and columns may wrap into lines (reflow) and
    run from the last child to the first (flip). Free space goes to children by their flex and
    to the gaps by the spacing flex; fractional gaps carry their remainder across the pass. */
class CGroupLayoutCell : public CBaseGroupLayoutCell
{
public:
    CGroupLayoutCell(int explicitWidth, int explicitHeight, int hMargin, int vMargin, int spacing, int32_t layoutType);
    CGroupLayoutCell(const Core::C2DSize& explicitSize, int hMargin, int vMargin, int spacing, int32_t layoutType);
    /** Destroys the children it owns; the others are let go. */
    ~CGroupLayoutCell() override;

    ILayoutOptions* AddCell(ILayoutCell* cell, const CLayoutOptions& options, int32_t owned) override;
    void RemoveCell(ILayoutCell* cell, bool destroy) override;
    void SetInsertionPoint(ILayoutCell* cell) override;
    ILayoutCell* GetInsertionPoint() const override;

    void Clear() override;
    void UpdateVisibility() override;
    void Place(const Core::C2DDoubleVector& absolute, const Core::C2DPoint& local) override;
    void SetLayoutEnabled(bool enabled, bool update) override;
    bool EnableNotifications(bool enabled) override;
    void ComputeContentSize(bool resetSpacing) override;

    void SetSpacing(int spacing);
    int GetSpacing() const noexcept { return mSpacing; }
    /** A value that is not finite is refused. */
    void SetSpacingFlex(double flex);
    double GetSpacingFlex() const noexcept { return mSpacingFlex; }
    void SetLayoutType(int layoutType);
    ELayoutType GetLayoutType() const noexcept { return static_cast<ELayoutType>(mLayoutType); }
    void SetReflow(bool reflow);
    bool IsReflow() const noexcept { return mReflow; }
    void SetFlip(bool flip);
    bool IsFlip() const noexcept { return mFlip; }
    double GetSpacingInUse() const noexcept { return mSpacingInUse; }

private:
    struct SAxis;

    /** The elements in pass order (reversed with flip). */
    std::vector<CLayoutElement*> PassOrder();
    /** The next gap of spacing in use, carrying the fraction in remainder. */
    int NextGap(double& remainder) const;
    void MeasureLine(const SAxis& axis, bool measuring);
    void MeasureReflow(const SAxis& axis, bool measuring);
    void MeasureStack(bool measuring);
    void DistributeFlex(const SAxis& axis, double flexTotal);
    void DistributeStackFlex(double flexTotal);
    void PlaceLine(const SAxis& axis);
    void PlaceReflow(const SAxis& axis);
    void PlaceStack();
    void PlaceChild(ILayoutCell* cell, const Core::C2DPoint& p);
    void Detach(CLayoutElement& element);

    std::list<CLayoutElement> mChildren;
    std::list<CLayoutElement>::iterator mInsertionPoint;
    int mSpacing;
    double mSpacingFlex = 0.0;
    double mSpacingInUse;
    int32_t mLayoutType;
    bool mReflow = false;
    bool mFlip = false;
};

} // namespace Velmor::Layout
