/*
 * Stores the properties of a font and tells listeners when they change. Setters and CopyFrom
 * compare first and notify only after the new values are stored, so a listener that reads the
 * description sees them. IsSameFont and HashFontDescription work on the interface and so accept
 * other implementations too.
 */
#include "Velmor/Graphics/Fonts/CFontDescription.h"

#include "Velmor/Graphics/Fonts/FontHelpers.h"

#include <cstring>

namespace Velmor::Graphics
{

// The change event is not copied, so listeners of other do not hear about changes to the copy.
CFontDescription::CFontDescription(const CFontDescription& other)
    : IFontDescription(),
      mFace(other.mFace),
      mSize(other.mSize),
      mQuality(other.mQuality),
      mWeight(other.mWeight),
      mItalic(other.mItalic),
      mUnderline(other.mUnderline),
      mStrikeOut(other.mStrikeOut),
      mSizeMode(other.mSizeMode)
{
}

const char* CFontDescription::GetFace() const
{
    const char* face = mFace.GetString();
    return face != nullptr ? face : "";
}

void CFontDescription::SetFace(const char* face)
{
    // Null counts as the empty face, which also keeps strcmp from receiving a null pointer.
    if (face == nullptr)
        face = "";
    if (std::strcmp(face, GetFace()) == 0)
        return;
    mFace = face;
    mChangeEvent.Notify();
}

void CFontDescription::SetSize(int size, int sizeMode)
{
    if (size == mSize && sizeMode == mSizeMode)
        return;
    // Both values are stored before the single notification, because a size means nothing without
    // its mode.
    mSize = size;
    mSizeMode = sizeMode;
    mChangeEvent.Notify();
}

// Body shared by the one-value setters. Setting the present value again stays silent, which spares
// a listening CFont from making its native font anew.
#define VELMOR_FONT_SETTER(Name, Type, field)                                                                          \
    void CFontDescription::Name(Type value)                                                                            \
    {                                                                                                                  \
        if (value == field)                                                                                            \
            return;                                                                                                    \
        field = value;                                                                                                 \
        mChangeEvent.Notify();                                                                                         \
    }
VELMOR_FONT_SETTER(SetQuality, int, mQuality)
VELMOR_FONT_SETTER(SetWeight, int, mWeight)
VELMOR_FONT_SETTER(SetItalic, bool, mItalic)
VELMOR_FONT_SETTER(SetUnderline, bool, mUnderline)
VELMOR_FONT_SETTER(SetStrikeOut, bool, mStrikeOut)
#undef VELMOR_FONT_SETTER

void CFontDescription::CopyFrom(const IFontDescription& other)
{
    // Also ends a copy from itself before any field is touched.
    if (IsSameFont(*this, other))
        return;
    mFace = other.GetFace();
    mSize = other.GetSize();
    mSizeMode = other.GetSizeMode();
    mItalic = other.IsItalic();
    mQuality = other.GetQuality();
    mStrikeOut = other.IsStrikeOut();
    mUnderline = other.IsUnderline();
    mWeight = other.GetWeight();
    mChangeEvent.Notify();
}

bool IsSameFont(const IFontDescription& first, const IFontDescription& second)
{
    if (std::strcmp(first.GetFace(), second.GetFace()) != 0)
        return false;
    int a = first.GetSize();
    int b = second.GetSize();
    // Sizes in different modes are compared in points: the one in mode 0 is converted first. With
    // equal modes the raw numbers are compared.
    if (first.GetSizeMode() != second.GetSizeMode())
    {
        if (first.GetSizeMode() == 0)
            a = PixelsToPoints(a);
        if (second.GetSizeMode() == 0)
            b = PixelsToPoints(b);
    }
    return a == b && first.GetWeight() == second.GetWeight() && first.IsItalic() == second.IsItalic();
}

// Hashes the face alone. Fonts equal by IsSameFont have the same face and so the same hash, even
// when their sizes are stored in different modes; fonts differing only in size or weight collide
// and need IsSameFont to tell them apart.
uint64_t HashFontDescription(const IFontDescription& description)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char* p = description.GetFace(); *p != '\0'; ++p)
    {
        // Without the cast, a byte above 127 would be sign-extended where char is signed and would
        // flip the upper bits too.
        h ^= static_cast<unsigned char>(*p);
        h *= 0x100000001b3ull;
    }
    // Folds the upper half into the lower, so a table that uses only the low bits still profits
    // from all of them.
    return h ^ (h >> 32);
}

} // namespace Velmor::Graphics
