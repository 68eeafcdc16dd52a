#pragma once

#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Images/CImageCatalog.h"

namespace Velmor::DataModel::GUIWidgets
{

/** A linear meter: the selected pictures up to the value over the unselected ones, one picture
    of each per widget state, with margins before and after the range. [main thread] */
class CMultiBitmapLinearDrawer : public Graphics::C2DGraphicsBase
{
public:
    void Draw(Graphics::IDrawSurface& surface) override;
    /** Follows the drawn parts: the catalog shown under the point is tested. */
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override;

    Graphics::CDynamicImageCatalog& GetUnselectedCatalog() { return mUnselected; }
    Graphics::CDynamicImageCatalog& GetSelectedCatalog() { return mSelected; }
    void SetValue(float value);
    void SetImageIndex(int index);
    void SetReverse(bool reverse);
    void SetOrientation(bool horizontal);
    void SetStartMargin(int margin);
    void SetEndMargin(int margin);
    Core::C2DSize GetMaxImageSize() const;
    void FitSizeToImages() { SetSize(GetMaxImageSize()); }
    /** The part a value change affects. */
    Core::C2DRectangle GetFillRectangle() const;

private:
    int RangeLength() const;
    int FilledLength() const;
    /** The catalog drawn at the point, before reversing: true for the selected one. */
    bool ShowsSelectedAt(const Core::C2DPoint& point) const;

    Graphics::CDynamicImageCatalog mUnselected;
    Graphics::CDynamicImageCatalog mSelected;
    float mValue = 0.0f;
    int mImageIndex = 0;
    bool mReverse = false;
    bool mHorizontal = false;
    int mStartMargin = 0;
    int mEndMargin = 0;
    double mOpacity = 1.0;
};

} // namespace Velmor::DataModel::GUIWidgets
