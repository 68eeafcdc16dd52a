#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Layout/CLayoutCell.h"
#include "Velmor/Layout/IGroupLayoutCell.h"

namespace Velmor::Layout
{

/** What every group shares: margins, an explicit size for the axes that do not fit their
    content, the internal alignment of the run of children and the measured content size. */
class CBaseGroupLayoutCell : public CLayoutCell, public virtual IGroupLayoutCell
{
public:
    CBaseGroupLayoutCell(int hMargin, int vMargin);
    ~CBaseGroupLayoutCell() override = default;

    void SetInternalAlign(int32_t hAlign, int32_t vAlign) override;
    void SetInternalHAlign(int32_t align) override;
    Core::Align::EHAlign GetInternalHAlign() const override { return static_cast<Core::Align::EHAlign>(mInternalHAlign); }
    void SetInternalVAlign(int32_t align) override;
    Core::Align::EVAlign GetInternalVAlign() const override { return static_cast<Core::Align::EVAlign>(mInternalVAlign); }
    void SetFitWidth(bool fit) override;
    virtual void SetFit(bool fitWidth, bool fitHeight);
    void SetFitHeight(bool fit) override;
    void SetExplicitSize(const Core::C2DSize& size) override;
    void SetHMargin(int margin) override;
    int GetHMargin() const override { return mHMargin; }
    void SetVMargin(int margin) override;
    int GetVMargin() const override { return mVMargin; }
    /** Measures the content when the size is dirty; the size is the content size on the axes
        that fit it, else the explicit size, limits applied. */
    void UpdateSize() override;
    virtual void ComputeContentSize(bool resetSpacing) = 0;
    /** The child's size for measuring and placing: re-measured first when measuring, a
        relatively sized dimension counted at its minimum while measuring, then scaled. */
    virtual Core::C2DSize GetChildLayoutSize(const CLayoutElement& element, bool measuring);

    Core::C2DSize GetContentSize() const noexcept { return mContentSize; }
    Core::C2DSize GetExplicitSize() const noexcept { return mExplicitSize; }
    /** Stores the explicit size without laying out again (a cell that follows its widget while
        placing it). */
    void StoreExplicitSize(const Core::C2DSize& size) noexcept { mExplicitSize = size; }
    bool IsFitWidth() const noexcept { return mFitWidth; }
    bool IsFitHeight() const noexcept { return mFitHeight; }

protected:
    /** The absolute position of a child placed at p inside the margins. */
    Core::C2DDoubleVector ChildAbsolutePosition(const Core::C2DPoint& p) const;
    Core::ICommand& GetUpdateCommand() noexcept { return mUpdateCommand; }
    void SetContentSize(const Core::C2DSize& size) noexcept { mContentSize = size; }
    /** The size the group takes from its content or its explicit size. */
    Core::C2DSize GetFittedSize() const noexcept;
    /** A placement that resized children (flex, relative sizes) marks it; the next placement
        measures the children again first unless a measurement came in between, so that free
        space is always shared from the measured sizes and repeated placements do not drift. */
    void SetChildrenResized() noexcept { mChildrenResized = true; }
    void RemeasureResizedChildren();

private:
    void OnOptionsChanged() { Update(); }

    Core::TCommand<CBaseGroupLayoutCell> mUpdateCommand;
    int mHMargin;
    int mVMargin;
    Core::C2DSize mExplicitSize;
    int32_t mInternalHAlign = 0;
    int32_t mInternalVAlign = 0;
    bool mFitWidth = true;
    bool mFitHeight = true;
    Core::C2DSize mContentSize;
    bool mChildrenResized = false;
};

} // namespace Velmor::Layout
