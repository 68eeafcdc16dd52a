#pragma once

namespace Velmor::Graphics
{

// The values equal cairo's, which receives them unchanged.

enum PatternExtend
{
    kExtendNone = 0,
    kExtendRepeat = 1,
    kExtendReflect = 2,
    kExtendPad = 3
};

enum PatternFilter
{
    kFilterFast = 0,
    kFilterGood = 1,
    kFilterBest = 2,
    kFilterNearest = 3,
    kFilterBilinear = 4,
    kFilterGaussian = 5
};

enum FontSlant
{
    kFontSlantNormal = 0,
    kFontSlantItalic = 1
};

enum FontWeight
{
    kFontWeightNormal = 0,
    kFontWeightBold = 1
};

enum TextExtentMode
{
    kTextBoundaries = 0,       // ink extents
    kTextAsTypographicLine = 1 // ascent and descent of the font
};

/** Compositing operators: any value of cairo's operator enumeration (0 clear ... 28 HSL luminosity). */
using BlendMode = int;
constexpr BlendMode kDrawOpOver = 2;
constexpr BlendMode kDrawOpXor = 11;
constexpr BlendMode kDrawOpAdd = 12;
constexpr BlendMode kDrawOpMultiply = 14;
constexpr BlendMode kDrawOpDifference = 23;

/** Interface ids answered by a surface's QueryInterface. */
constexpr const char* kCairoContextInterfaceId = "{EFF15238-B378-4259-BF2A-958202B7F8A2}";
constexpr const char* kNativeContextInterfaceId = "{C2CE2AC1-241E-42EF-8AE6-A24463B7B392}";
constexpr const char* kTargetBitmapInterfaceId = "{B7124001-4058-4C35-8760-A88EF7DA49C8}";

} // namespace Velmor::Graphics
