#pragma once

namespace Velmor::Platform::Fonts
{
class CNativeFont;
}
namespace Velmor::Platform::Bitmap
{
class CBitmapContext;
}

namespace Velmor::Graphics
{

class IFontDescription;
using NativeFontRef = Platform::Fonts::CNativeFont*;

/** ceil(size × 0.75). */
int PixelsToPoints(int size);
/** The font of a description (pixel sizes turned into points; bold only at weight 700), or null. */
NativeFontRef CreateNativeFont(const IFontDescription& description);
/** Face, size in points (rounded), italic and weight 700 or 400 of the font; quality 2, no
    underline or strike-out. */
void FillFontDescription(NativeFontRef font, IFontDescription& description);
double GetNativeFontSize(NativeFontRef font, Platform::Bitmap::CBitmapContext* context);
void ReleaseNativeFont(NativeFontRef font);
/** The interface font with one more reference for the caller. */
NativeFontRef GetDefaultNativeFont();

/** Makes a font file's fonts available to the process; false when it holds none. */
bool RegisterFontFile(const char* path);
void UnregisterFontFile(const char* path);
/** Registrations are counted per file: a file stays registered until each is withdrawn. */
bool IsFontFileRegistered(const char* path);

} // namespace Velmor::Graphics
