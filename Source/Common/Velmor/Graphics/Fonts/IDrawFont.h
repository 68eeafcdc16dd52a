#pragma once

#include "Velmor/Core/Geometry/C2DDoubleRectangle.h"
#include "Velmor/Graphics/Drawing/DrawTypes.h"

namespace Velmor::Platform::Fonts
{
class CNativeFont;
}

namespace Velmor::Graphics
{

class IFont;

/** The current font of a surface, and text measuring. Texts are UTF-8. */
class IDrawFont
{
public:
    /** Relative to the baseline start: x the negative left bearing (else 0), y the ink top (line
        mode: minus the ascent), width bearing overhang plus advance, height ink height (line mode:
        ascent plus descent). */
    virtual Core::C2DDoubleRectangle GetTextExtents(const char* text, TextExtentMode mode) = 0;
    virtual void GetTextSize(const char* text, TextExtentMode mode, double& width, double& height) = 0;
    virtual void SelectFontFace(const char* family, FontSlant slant, FontWeight weight) = 0;
    /** The em size in user units. */
    virtual void SetFontSize(double size) = 0;
    /** Null returns to the default face. */
    virtual void SelectFont(Platform::Fonts::CNativeFont* nativeFont) = 0;
    virtual void SelectFont(const IFont* font) = 0;
    virtual ~IDrawFont() = default;
};

} // namespace Velmor::Graphics
