#pragma once

#include "Velmor/Core/Geometry/C2DDoubleRectangle.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/TIConstValue.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Bitmaps/IRGBPixelAccess.h"

#include <cstdint>
#include <memory>

namespace Velmor::Graphics
{

class IFont;

/** Alignment and rotation of a line of text. The single-line and word-break flags are kept but
    change nothing: one line is drawn. */
struct CTextFormat
{
    uint8_t flags = 1;               // bit 0 single line, bit 1 word break
    int32_t verticalAlignment = 1;   // 0 top, 1 centre, 2 bottom
    int32_t horizontalAlignment = 1; // 0 left, 1 centre, 2 right
    double rotation = 0.0;           // degrees, counter-clockwise on screen

    bool operator==(const CTextFormat& other) const = default;
};

/** The size of the line box of the extents plus 3, turned by the rotation. */
Core::C2DSize GetTextBoxSize(const Core::C2DDoubleRectangle& extents, const CTextFormat& format);
/** Draws one line of text placed in the box by the format; measures it when no extents are given. */
void DrawTextInRectangle(IDrawSurface& surface, const char* text, const Core::C2DRectangle& box,
                         const CTextFormat& format, const Core::C2DDoubleRectangle* extents);

/** A drawable showing one line of text from a source, in its own font and colours, optionally
    shortened to its width (1 truncate, 2 ellipsis, 3 abbreviate; other modes draw the whole
    text) and sizing itself to the text. The source must outlive it. [main thread] */
class CTextDrawer : public C2DGraphicsBase
{
public:
    explicit CTextDrawer(Core::TIConstValue<const char*>& source);
    ~CTextDrawer() override;

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return mTransparent; }

    void SetFont(const IFont& font);
    const IFont& GetFont() const { return *mFont; }
    void SetTextFormat(const CTextFormat& format);
    CTextFormat GetTextFormat() const { return mFormat; }
    void SetTextColor(const SRGBColor& color);
    SRGBColor GetTextColor() const { return mTextColor; }
    void SetBackgroundColor(const SRGBColor& color);
    void SetTransparent(bool transparent);
    void SetAutoSize(bool autoSize);
    void SetAutoSizeXY(bool autoWidth, bool autoHeight);
    void SetFitMode(int mode);
    /** The text box size of the source text, measured on the surface (or a temporary one). */
    Core::C2DSize GetTextExtents(IDrawSurface* surface);

private:
    void OnTextChanged();
    void UpdateSize();
    const char* SourceText() const;
    std::string FitText(IDrawSurface& surface, const std::string& text) const;

    Core::TIConstValue<const char*>& mSource;
    std::unique_ptr<IFont> mFont;
    CTextFormat mFormat;
    SRGBColor mTextColor;
    SRGBColor mBackgroundColor;
    bool mTransparent = false;
    bool mAutoWidth = true;
    bool mAutoHeight = true;
    int mFitMode = 0;
    Core::TCommand<CTextDrawer> mChangeCommand{this, &CTextDrawer::OnTextChanged};
    double mOpacity = 1.0;
    Core::C2DDoubleRectangle mExtents;
    bool mExtentsDirty = true;
};

} // namespace Velmor::Graphics
