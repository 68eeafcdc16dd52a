/*
 * Measures, shortens and draws one line of text, turned by any rotation inside a box. A change of
 * text or font marks the cached extents stale, and the next step that needs them measures again.
 * UpdateSize turns them into a box size, while Draw selects the font, lets FitText shorten the
 * text and hands the result to DrawTextInRectangle. The font must be selected on the surface
 * before those two run, because both measure with whatever font the surface holds.
 */
#include "Velmor/Graphics/Fonts/CTextDrawer.h"

#include "Velmor/Core/Text/AbbreviateString.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Graphics/Fonts/CFontManager.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Fonts/IDrawFont.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"
#include "Velmor/Graphics/Fonts/IFont.h"

#include <cmath>
#include <string>

namespace Velmor::Graphics
{

namespace
{

int RoundHalfAway(double value) { return SaturatingInt(std::round(value)); }

double LineWidth(IDrawSurface& surface, const std::string& text)
{
    double width = 0, height = 0;
    surface.GetFont().GetTextSize(text.c_str(), kTextAsTypographicLine, width, height);
    return width;
}

// Removes the last whole UTF-8 character.
void DropLastCharacter(std::string& text)
{
    if (text.empty())
        return;
    size_t end = text.size() - 1;
    // UTF-8 continuation bytes have the form 10xxxxxx, so the walk back stops on the lead byte:
    // for the bytes C3 A9 it moves from A9 to C3, and both go.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

} // namespace

Core::C2DSize GetTextBoxSize(const Core::C2DDoubleRectangle& extents, const CTextFormat& format)
{
    const int w = RoundHalfAway(extents.width + 3);
    const int h = RoundHalfAway(extents.height + 3);
    // A rotation that is not finite (from a skin) draws unturned.
    if (format.rotation == 0.0 || !std::isfinite(format.rotation))
        return Core::C2DSize(w, h);
    const float a = static_cast<float>(format.rotation) * static_cast<float>(M_PI / 180.0);
    const double c = std::fabs(std::cos(a));
    const double s = std::fabs(std::sin(a));
    // A turned w by h rectangle spans w·|cos| + h·|sin| across and h·|cos| + w·|sin| down, so 100
    // by 20 at 90 degrees becomes about 20 by 100.
    return Core::C2DSize(SaturatingInt(c * w + 0.5 + s * h), SaturatingInt(c * h + 0.5 + s * w));
}

void DrawTextInRectangle(IDrawSurface& surface, const char* text, const Core::C2DRectangle& box,
                         const CTextFormat& format, const Core::C2DDoubleRectangle* extents)
{
    surface.SaveState();
    IDrawTransform& transform = surface.GetTransform();
    transform.Translate(box.GetX(), box.GetY());
    const double W = box.GetWidth(), H = box.GetHeight();
    double aw = W, ah = H;
    const double r = std::isfinite(format.rotation) ? format.rotation : 0.0;
    if (r != 0.0)
    {
        const double c = std::cos(r * M_PI / 180.0), s = std::sin(r * M_PI / 180.0);
        const double ac = std::fabs(c), as = std::fabs(s);
        if (std::fabs(ac - as) >= 1e-6)
        {
            // Solves W = aw·ac + ah·as and H = aw·as + ah·ac for the unturned box that fills W by
            // H once turned. At 90 degrees ac is 0 and as is 1, so k is -1, aw is H and ah is W.
            const double k = 1.0 / (c * c - s * s);
            aw = (ac * W - as * H) * k;
            ah = (ac * H - as * W) * k;
        }
        else
        {
            // At 45 degrees the two equations become one and k would divide by almost zero. The
            // text's own height serves as ah, and aw follows from H = (aw + ah)·ac.
            ah = surface.GetFont().GetTextExtents(text, kTextAsTypographicLine).height;
            aw = H / ac - ah;
        }
        // The quadrant decides where the turned box's top left corner lands; -90 becomes 270 and
        // starts at the right edge. The offsets are in unturned axes, so the translation has to
        // precede the rotation.
        const double q = std::fmod(r + 360.0, 360.0);
        if (q <= 90.0)
            transform.Translate(0, aw * as);
        else if (q <= 180.0)
            transform.Translate(aw * ac, H);
        else if (q <= 270.0)
            transform.Translate(W, H - aw * as);
        else
            transform.Translate(W - aw * ac, 0);
        transform.Rotate(-r);
    }
    const Core::C2DDoubleRectangle e =
        extents != nullptr ? *extents : surface.GetFont().GetTextExtents(text, kTextAsTypographicLine);
    const double dy = format.verticalAlignment == 2 ? ah - e.height
                      : format.verticalAlignment == 1 ? (ah - e.height) / 2
                                                       : 0.0;
    const double dx = format.horizontalAlignment == 1 ? (aw - e.width) / 2
                      : format.horizontalAlignment == 2 ? aw - e.width
                                                         : 0.0;
    // The path starts on the baseline, not in the corner: with an ascent of 12, e.y is -12 and
    // top-aligned text gets its baseline at y = 12.
    surface.GetPath().MoveTo(dx - e.x, dy - e.y);
    surface.WriteText(text);
    surface.RestoreState();
}

CTextDrawer::CTextDrawer(Core::TIConstValue<const char*>& source)
    : mSource(source), mFont(CFontManager::GetInstance().GetDefaultFont().Clone())
{
    mSource.GetValueChangedEventProvider()->AddListener(mChangeCommand);
    UpdateSize();
}

// The source outlives the drawer, so the listener has to go before mChangeCommand is destroyed.
CTextDrawer::~CTextDrawer() { mSource.GetValueChangedEventProvider()->PurgeListener(&mChangeCommand); }

const char* CTextDrawer::SourceText() const
{
    const char* text = mSource.GetValue();
    return text != nullptr ? text : "";
}

bool CTextDrawer::SetOpacity(double opacity)
{
    mOpacity = mTransparent ? opacity : 1.0;
    return mTransparent;
}

void CTextDrawer::OnTextChanged()
{
    mExtentsDirty = true;
    RedrawAll();
    UpdateSize();
}

void CTextDrawer::UpdateSize()
{
    // The extents may stay stale here; Draw or GetTextExtents measures them when needed.
    if (!mAutoWidth && !mAutoHeight)
        return;
    if (mExtentsDirty)
    {
        mExtentsDirty = false;
        mExtents = MeasureText(SourceText(), mFont.get(), nullptr);
    }
    Core::C2DSize size = GetTextBoxSize(mExtents, mFormat);
    if (!mAutoWidth)
        size.width = mSize.width;
    if (!mAutoHeight)
        size.height = mSize.height;
    SetSize(size);
}

void CTextDrawer::SetFont(const IFont& font)
{
    mFont.reset(font.Clone());
    mExtentsDirty = true;
    RedrawAll();
    UpdateSize();
}

void CTextDrawer::SetTextFormat(const CTextFormat& format)
{
    // The extents stay valid, because alignment and rotation are applied after measuring.
    mFormat = format;
    RedrawAll();
    UpdateSize();
}

void CTextDrawer::SetTextColor(const SRGBColor& color)
{
    if (color == mTextColor)
        return;
    mTextColor = color;
    RedrawAll();
}

void CTextDrawer::SetBackgroundColor(const SRGBColor& color)
{
    if (color == mBackgroundColor)
        return;
    mBackgroundColor = color;
    RedrawAll();
}

void CTextDrawer::SetTransparent(bool transparent)
{
    if (transparent == mTransparent)
        return;
    mTransparent = transparent;
    RedrawAll();
}

void CTextDrawer::SetAutoSize(bool autoSize) { SetAutoSizeXY(autoSize, autoSize); }

void CTextDrawer::SetAutoSizeXY(bool autoWidth, bool autoHeight)
{
    if (autoWidth == mAutoWidth && autoHeight == mAutoHeight)
        return;
    mAutoWidth = autoWidth;
    mAutoHeight = autoHeight;
    UpdateSize();
}

void CTextDrawer::SetFitMode(int mode)
{
    if (mode == mFitMode)
        return;
    mFitMode = mode;
    RedrawAll();
}

Core::C2DSize CTextDrawer::GetTextExtents(IDrawSurface* surface)
{
    if (mExtentsDirty)
    {
        mExtents = MeasureText(SourceText(), mFont.get(), surface);
        mExtentsDirty = false;
    }
    return GetTextBoxSize(mExtents, mFormat);
}

std::string CTextDrawer::FitText(IDrawSurface& surface, const std::string& text) const
{
    // Modes other than 1 to 3 draw the whole text: they must never loop.
    if (mFitMode < 1 || mFitMode > 3)
        return text;
    const int available = mSize.width;
    // The full width is rounded up but a shortened one to the nearest: with 100 available, a full
    // text of 100.3 counts as 101 and is cut, while a candidate of 100.3 counts as 100 and fits.
    if (static_cast<int>(std::ceil(LineWidth(surface, text))) <= available)
        return text;
    std::string candidate = text;
    const Core::CCharString full(text.c_str());
    while (!candidate.empty())
    {
        double measured = 0.0;
        if (mFitMode == 3)
        {
            Core::CCharString shorter;
            // Starts again from the full text on each pass, so that abbreviations do not pile up,
            // and asks for one byte less than the last result had.
            Core::AbbreviateString(shorter, full, static_cast<int>(candidate.size()) - 1, nullptr, true);
            const char* abbreviated = shorter.GetString();
            candidate = abbreviated != nullptr ? abbreviated : "";
            measured = LineWidth(surface, candidate);
        }
        else
        {
            DropLastCharacter(candidate);
            // The dots are measured but kept out of candidate, so that the next pass drops a
            // character of the text and not a dot.
            measured = LineWidth(surface, mFitMode == 2 ? candidate + "..." : candidate);
        }
        if (static_cast<int>(measured + 0.5) <= available)
            break;
    }
    // When not even one character fits beside the dots, candidate is empty and the result is "..."
    // alone.
    if (candidate != text && mFitMode == 2)
        candidate += "...";
    return candidate;
}

void CTextDrawer::Draw(IDrawSurface& surface)
{
    surface.SaveState();
    const Core::C2DRectangle area(Core::C2DPoint(), mSize);
    if (!mTransparent)
    {
        SelectSourceColor(surface, mBackgroundColor.r, mBackgroundColor.g, mBackgroundColor.b, mOpacity);
        FillRectangle(surface, area);
    }
    SelectSourceColor(surface, mTextColor.r, mTextColor.g, mTextColor.b, mOpacity);
    surface.GetFont().SelectFont(mFont.get());
    const std::string source = SourceText();
    const std::string text = FitText(surface, source);
    const Core::C2DDoubleRectangle* extents = nullptr;
    // The cached extents describe the full text only. For a shortened one the pointer stays null
    // and DrawTextInRectangle measures what it draws.
    if (text == source)
    {
        if (mExtentsDirty)
        {
            mExtents = MeasureText(source.c_str(), mFont.get(), &surface);
            mExtentsDirty = false;
        }
        extents = &mExtents;
    }
    DrawTextInRectangle(surface, text.c_str(), area, mFormat, extents);
    surface.RestoreState();
}

} // namespace Velmor::Graphics
