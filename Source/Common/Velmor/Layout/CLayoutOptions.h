/*
 * Declares the options a group keeps for each child: alignment, explicit position, relative size
 * and flex. The setters take plain ints and floats and report changes through one event, while the
 * extra double getters serve the arithmetic in CTableLayoutCell.
 */
#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Layout/ILayoutOptions.h"

#include <cstdint>

namespace Velmor::Layout
{

/** The options value: centred, no explicit position, no relative size, no flex. A copy takes
    the values and a changed event of its own. */
class CLayoutOptions : public ILayoutOptions
{
public:
    CLayoutOptions() = default;
    CLayoutOptions(const CLayoutOptions& other);
    CLayoutOptions& operator=(const CLayoutOptions&) = delete;
    ~CLayoutOptions() override = default;

    void SetVAlign(int align) override;
    void SetHAlign(int align) override;
    void SetHPosition(int position) override;
    void SetVPosition(int position) override;
    void SetWidth(float width) override;
    void SetHeight(float height) override;
    void SetFlex(float flex) override;
    // The cast does not check the range; CTableLayoutCell puts a cell whose alignment is not 0, 1
    // or 2 at coordinate 0 on that axis.
    Core::Align::EVAlign GetVAlign() const override { return static_cast<Core::Align::EVAlign>(mVAlign); }
    Core::Align::EHAlign GetHAlign() const override { return static_cast<Core::Align::EHAlign>(mHAlign); }
    int GetHPosition() const override { return mHPosition; }
    int GetVPosition() const override { return mVPosition; }
    float GetWidth() const override { return static_cast<float>(mWidth); }
    float GetHeight() const override { return static_cast<float>(mHeight); }
    float GetFlex() const override { return static_cast<float>(mFlex); }
    Core::IEventProvider* GetChangedEvent() override { return &mChanged; }

    bool IsHPositionSet() const noexcept { return mHPositionSet; }
    bool IsVPositionSet() const noexcept { return mVPositionSet; }
    double GetWidthValue() const noexcept { return mWidth; }
    double GetHeightValue() const noexcept { return mHeight; }
    double GetFlexValue() const noexcept { return mFlex; }

private:
    void StoreFraction(double& field, float value);

    // 1 is centred: the table halves the free space for it, while 2 takes all of it.
    int32_t mHAlign = 1;
    int32_t mVAlign = 1;
    int32_t mHPosition = 0;
    int32_t mVPosition = 0;
    bool mHPositionSet = false;
    bool mVPositionSet = false;
    // Negative means the child keeps its own size. 0.0 is a real fraction and yields zero pixels.
    double mWidth = -1.0;
    double mHeight = -1.0;
    double mFlex = 0.0;
    Core::CEventProvider mChanged;
};

} // namespace Velmor::Layout
