#pragma once

#include <cstddef>

typedef struct _cairo_font_face cairo_font_face_t;

namespace Velmor::Platform::Fonts
{

/** A font: a face matched by fontconfig at a point size with its traits, drawn through a cairo
    FreeType face. Reference counted (atomically); immutable. */
class CNativeFont;

/** The closest face to the family (UTF-8) and traits; null for a null or empty family. */
CNativeFont* CreateFont(const char* family, double pointSize, bool italic, bool bold);
/** The interface font (fontconfig's "sans-serif") at its default size of 13 points. */
CNativeFont* CreateUIFont();
CNativeFont* RetainFont(CNativeFont* font);
void ReleaseFont(CNativeFont* font);

double GetFontSize(const CNativeFont* font);
/** The family of the matched face, UTF-8; "" for null. */
const char* GetFamilyName(const CNativeFont* font);
bool IsItalic(const CNativeFont* font);
bool IsBold(const CNativeFont* font);
/** The cairo face, owned by the font. */
cairo_font_face_t* GetCairoFontFace(const CNativeFont* font);
/** The family (UTF-8, valid while the face lives), italic and bold of a face made for a font;
    false, and nothing changed, for any other face. */
bool GetFaceTraits(cairo_font_face_t* face, const char*& family, bool& italic, bool& bold);
/** Counts the registrations and withdrawals of font files, for caches of matched fonts. */
unsigned GetFontFilesGeneration();

/** Loads the font configuration once; every font look-up does it first. */
void LoadFontConfiguration();

/** Makes the fonts of a file's bytes, read by the caller, available to the process under the
    file's path; false when they hold none. The bytes are copied into memory of the process, which
    the font libraries read from then on: the path is never opened. */
bool RegisterFontData(const char* path, const void* bytes, std::size_t size);
/** Withdraws a file registered before; nothing for others. */
void UnregisterFontFile(const char* path);
/** Registrations are counted per file: a file stays registered until each is withdrawn. */
bool IsFontFileRegistered(const char* path);

} // namespace Velmor::Platform::Fonts
