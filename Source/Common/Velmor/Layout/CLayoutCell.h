#pragma once

#include "Velmor/Core/CDirty.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Layout/CLayoutOptions.h"
#include "Velmor/Layout/ILayoutCell.h"

#include <cstdint>

namespace Velmor::Layout
{

/** What every cell shares: size with limits and fixed dimensions, scaling, offset, positions,
    the displayed flag, the parent and the two change events. A plain CLayoutCell is a leaf whose
    size is whatever was set. A cell destroyed while in a group leaves the group first. */
class CLayoutCell : public virtual ILayoutCell
{
public:
    /** One child entry of a group. */
    class CLayoutElement
    {
    public:
        CLayoutElement(ILayoutCell* cell, const CLayoutOptions& options, int32_t owned)
            : mCell(cell), mOptions(options), mOwned(owned)
        {
        }
        CLayoutElement(const CLayoutElement&) = delete;
        CLayoutElement& operator=(const CLayoutElement&) = delete;

        ILayoutCell* mCell;
        CLayoutOptions mOptions;
        int32_t mOwned;
    };

    CLayoutCell();
    ~CLayoutCell() override;
    CLayoutCell(const CLayoutCell&) = delete;
    CLayoutCell& operator=(const CLayoutCell&) = delete;

    Core::C2DSize GetSize() const override { return mSize; }
    Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChanged; }
    void SetSize(const Core::C2DSize& size) override;
    void Clear() override {}
    void PlaceAt(const Core::C2DDoubleVector& absolute) override;
    void ApplyPosition() override;
    void UpdateSize() override;
    void UpdateVisibility() override {}
    void Place(const Core::C2DDoubleVector& absolute, const Core::C2DPoint& local) override;
    ILayoutCell* GetParent() const override;
    void SetParent(IGroupLayoutCell* parent, ILayoutOptions* options) override;
    void RemoveFromParent() override;
    void SetDisplayed(bool displayed) override;
    bool IsDisplayed() const override { return mDisplayed; }
    bool IsShownInTree() const override;
    void SetScaling(double scaling) override;
    double GetScaling() const override { return mScaling; }
    double GetTotalScaling() const override;
    void SetLayoutEnabled(bool enabled, bool update) override;
    bool IsLayoutEnabled() const override { return mLayoutEnabled; }
    void Update() override;
    bool EnableNotifications(bool enabled) override;
    Core::C2DPoint GetPosition() const override { return mLocalPosition; }
    Core::IEventProvider& GetPositionChangedEvent() override { return mPositionChanged; }
    void SetFixedSize(const Core::C2DSize& size) override;
    void SetFixedHeight(const Core::C2DSize& size) override;
    void SetFixedWidth(const Core::C2DSize& size) override;
    void SetMaxSize(const Core::C2DSize& size) override;
    Core::C2DSize GetMaxSize() const override { return mMaxSize; }
    void SetMinSize(const Core::C2DSize& size) override;
    Core::C2DSize GetMinSize() const override { return mMinSize; }
    Core::C2DVector GetOffset() const override { return mOffset; }
    void SetOffset(const Core::C2DVector& offset) override;

    virtual void OnSizeSet();
    virtual void OnPositionSet();

    Core::C2DDoubleVector GetAbsolutePosition() const noexcept { return mAbsolutePosition; }
    bool IsSizeDirty() const noexcept { return mSizeDirty.IsDirty(); }

protected:
    /** The placement every shown cell makes before placing its content: stores both positions
        (notifying a change of the local one) and clears the position-dirty flag. */
    void StorePlacement(const Core::C2DDoubleVector& absolute, const Core::C2DPoint& local);
    void ClearSizeDirty() noexcept { mSizeDirty.ClearDirty(); }
    IGroupLayoutCell* GetParentGroup() const noexcept { return mParent; }
    bool IsWidthFixed() const noexcept { return mWidthFixed; }
    bool IsHeightFixed() const noexcept { return mHeightFixed; }
    ILayoutOptions* GetOptions() const noexcept { return mOptions; }
    /** Runs Update on the parent, or places a root at its stored positions. */
    void RelayOut();

private:
    Core::CDirty mSizeDirty;
    Core::CDirty mPositionDirty;
    Core::C2DVector mOffset;
    Core::C2DDoubleVector mAbsolutePosition;
    Core::C2DPoint mLocalPosition;
    Core::C2DSize mSize;
    Core::C2DPoint mSavedPosition;
    Core::C2DSize mSavedSize;
    IGroupLayoutCell* mParent = nullptr;
    ILayoutOptions* mOptions = nullptr;
    Core::CEventProvider mSizeChanged;
    Core::CEventProvider mPositionChanged;
    bool mNotificationsEnabled = true;
    bool mLayoutEnabled = false;
    bool mDisplayed = true;
    bool mDisplayChanged = false;
    bool mScalingChanged = false;
    double mScaling = 1.0;
    bool mWidthFixed = false;
    bool mHeightFixed = false;
    Core::C2DSize mMaxSize{-1, -1};
    Core::C2DSize mMinSize{-1, -1};
};

} // namespace Velmor::Layout
