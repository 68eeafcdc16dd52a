/*
 * Paints a frame from nine images and makes it the graphics of a widget that is insensitive to the
 * mouse. Layout turns the frame's size and the image sizes into a position and a size per part;
 * Draw and HitTest work from these cached results, so a new size or image has to pass through
 * Layout before the next draw. The fill mode changes how parts are painted, not where they lie,
 * and needs a redraw alone.
 */
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageGroupBox.h"

#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"

#include <algorithm>

namespace Velmor::DataModel::GUIWidgets
{

namespace
{

constexpr int kSpread[] = {1, 3, 4, 5, 7}; // the parts that the fill mode spreads

} // namespace

CImageGroupBoxGraphics::CImageGroupBoxGraphics()
{
    // Writes to the parts directly, since SetFillMode returns at once when the mode equals
    // mFillMode.
    for (int part : kSpread)
        mParts[part].SetFillMode(mFillMode);
}

void CImageGroupBoxGraphics::Layout()
{
    Core::C2DSize s[kParts];
    for (int i = 0; i < kParts; ++i)
        s[i] = mParts[i].GetImageSize();
    const int W = mSize.width, H = mSize.height;
    auto place = [this](int i, Core::C2DPoint position, Core::C2DSize size) {
        mPositions[i] = position;
        mSizes[i] = size;
        mParts[i].SetSize(size);
    };
    place(0, {0, 0}, s[0]);
    // Edges take what the corners leave: with W 100 and corners 10 wide, part 1 starts at 10 and
    // is 80 wide. With W 15 the rest is -5, which max turns into 0, and Draw then skips the part.
    place(1, {s[0].width, 0}, {std::max(0, W - s[0].width - s[2].width), s[1].height});
    place(2, {W - s[2].width, 0}, s[2]);
    place(3, {0, s[0].height}, {s[3].width, std::max(0, H - s[0].height - s[6].height)});
    // The centre is inset by the four edges, not by the corners, so with edges thinner than the
    // corners it overlaps them.
    place(4, {s[3].width, s[1].height},
          {std::max(0, W - s[3].width - s[5].width), std::max(0, H - s[1].height - s[7].height)});
    place(5, {W - s[5].width, s[2].height}, {s[5].width, std::max(0, H - s[2].height - s[8].height)});
    place(6, {0, H - s[6].height}, s[6]);
    place(7, {s[6].width, H - s[7].height}, {std::max(0, W - s[6].width - s[8].width), s[7].height});
    place(8, {W - s[8].width, H - s[8].height}, s[8]);
}

void CImageGroupBoxGraphics::SetSize(const Core::C2DSize& size)
{
    C2DGraphicsBase::SetSize(size);
    Layout();
}

void CImageGroupBoxGraphics::Draw(Graphics::IDrawSurface& surface)
{
    for (int i = 0; i < kParts; ++i)
    {
        // An empty part is skipped rather than clipped to nothing.
        if (mSizes[i].width <= 0 || mSizes[i].height <= 0)
            continue;
        surface.SaveState();
        surface.GetTransform().Translate(mPositions[i].x, mPositions[i].y);
        Graphics::IDrawPath& path = surface.GetPath();
        path.Clear();
        // The rectangle starts at 0, 0 because the transform has already moved the origin to the
        // part. Restoring the state afterwards keeps offsets and clips from adding up.
        path.Rectangle(0, 0, mSizes[i].width, mSizes[i].height);
        surface.ClipWithPath();
        mParts[i].Draw(surface);
        surface.RestoreState();
    }
}

bool CImageGroupBoxGraphics::HitTest(const Core::C2DPoint& point)
{
    for (int i = 0; i < kParts; ++i)
        if (mParts[i].HitTest(Core::C2DPoint(point.x - mPositions[i].x, point.y - mPositions[i].y)))
            return true;
    return false;
}

bool CImageGroupBoxGraphics::SetOpacity(double opacity)
{
    bool all = true;
    // SetOpacity stands left of && so that it still runs for the remaining parts after one has
    // returned false.
    for (Graphics::CImageGraphics& part : mParts)
        all = part.SetOpacity(opacity) && all;
    return all;
}

bool CImageGroupBoxGraphics::HasImage(int index) const
{
    const Core::C2DSize size = mParts[index].GetImageSize();
    return size.width > 0 && size.height > 0;
}

bool CImageGroupBoxGraphics::IsTransparent()
{
    // A part without a picture draws nothing: its transparency is that of the gap it leaves.
    bool any = false;
    for (int i = 0; i < kParts; ++i)
        if (HasImage(i))
        {
            any = true;
            if (mParts[i].IsTransparent())
                return true;
        }
    if (!any)
        return true;
    // A lone centre has no edges to inset it, so Layout gives it the whole box and no gap is left.
    bool onlyCentre = HasImage(4);
    for (int i = 0; i < kParts; ++i)
        onlyCentre = onlyCentre && (i == 4 || !HasImage(i));
    if (onlyCentre)
        return false;
    // A gap shows as a partly filled row or column: with pictures in 0, 1 and 2 alone, row 0 is
    // even, but column 0 has 0 without 3 and 6, so the answer is true.
    for (int line = 0; line < 3; ++line)
    {
        const bool rowMixed =
            HasImage(line * 3) != HasImage(line * 3 + 1) || HasImage(line * 3) != HasImage(line * 3 + 2);
        const bool columnMixed = HasImage(line) != HasImage(line + 3) || HasImage(line) != HasImage(line + 6);
        if (rowMixed || columnMixed)
            return true;
    }
    return false;
}

void CImageGroupBoxGraphics::SetPartImage(int index, const Graphics::ISharedBitmap* image,
                                          const Graphics::ISharedBitmap* mask)
{
    if (index < 0 || index >= kParts)
        return;
    mParts[index].SetImage(image, mask);
    // A new picture can move its neighbours: a wider part 0 pushes part 1 right and narrows it.
    Layout();
    RedrawAll();
}

void CImageGroupBoxGraphics::SetPartImage(int index, const Graphics::ISharedBitmap* image,
                                          const Graphics::ISharedBitmap* mask, std::uint32_t alpha)
{
    if (index < 0 || index >= kParts)
        return;
    mParts[index].SetAlphaImage(image, mask, alpha);
    Layout();
    RedrawAll();
}

void CImageGroupBoxGraphics::SetFillMode(int mode)
{
    if (mode == mFillMode)
        return;
    mFillMode = mode;
    for (int part : kSpread)
        mParts[part].SetFillMode(mode);
    RedrawAll();
}

CGUIImageGroupBox::CGUIImageGroupBox()
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageGroupBox::~CGUIImageGroupBox()
{
    DisconnectGraphics();
}

} // namespace Velmor::DataModel::GUIWidgets
