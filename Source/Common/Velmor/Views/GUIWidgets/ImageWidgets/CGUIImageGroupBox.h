#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Core/Geometry/C2DSize.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Images/CImageGraphics.h"

#include <array>
#include <cstdint>

namespace Velmor::DataModel::GUIWidgets
{

/** A frame of nine pictures: corners at their size, edges and centre spread over the rest
    (repeated by default, stretched with fill mode 2). Parts in reading order, 0 top-left to 8
    bottom-right. */
class CImageGroupBoxGraphics : public Graphics::C2DGraphicsBase
{
public:
    static constexpr int kParts = 9;

    CImageGroupBoxGraphics();

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override;
    void SetSize(const Core::C2DSize& size) override;

    void SetPartImage(int index, const Graphics::ISharedBitmap* image, const Graphics::ISharedBitmap* mask);
    void SetPartImage(int index, const Graphics::ISharedBitmap* image, const Graphics::ISharedBitmap* mask,
                      std::uint32_t alpha);
    void SetFillMode(int mode);

    Core::C2DPoint GetPartPosition(int index) const { return mPositions[index]; }
    Core::C2DSize GetPartSize(int index) const { return mSizes[index]; }

private:
    void Layout();
    bool HasImage(int index) const;

    std::array<Graphics::CImageGraphics, kParts> mParts;
    std::array<Core::C2DPoint, kParts> mPositions{};
    std::array<Core::C2DSize, kParts> mSizes{};
    int mFillMode = 1;
};

/** A passive frame around the child widgets the skin puts in it. */
class CGUIImageGroupBox : public GUI::CLightWidget
{
public:
    CGUIImageGroupBox();
    ~CGUIImageGroupBox() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    CImageGroupBoxGraphics& GetBoxGraphics() { return mGraphics; }

private:
    CImageGroupBoxGraphics mGraphics;
};

} // namespace Velmor::DataModel::GUIWidgets
