#pragma once

namespace Velmor::Platform::Bitmap
{
class CBitmapContext;
}
namespace Velmor::Platform::Fonts
{
class CNativeFont;
}

namespace Velmor::Graphics
{

class IFontDescription;

/** A font: a description realised lazily as a native font. [main thread] */
class IFont
{
public:
    virtual IFontDescription& GetDescription() = 0;
    virtual const IFontDescription& GetDescription() const = 0;
    /** The native font's size in points; 0 without one. The context does not change it. */
    virtual double GetPointSize(Platform::Bitmap::CBitmapContext* context) const = 0;
    /** A new font of the same kind with a copy of the description, owned by the caller. */
    virtual IFont* Clone() const = 0;
    virtual Platform::Fonts::CNativeFont* GetNativeFont() = 0;
    virtual Platform::Fonts::CNativeFont* GetNativeFont() const = 0;
    virtual ~IFont() = default;
    virtual void SetDescription(const IFont& other) = 0;
};

} // namespace Velmor::Graphics
