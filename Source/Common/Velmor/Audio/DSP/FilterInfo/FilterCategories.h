#pragma once

// A processor's category, as CFilterProductInfo stores it, and its plug-in sub-category text.

namespace Velmor::Audio::DSP
{

enum class EFilterCategory
{
    Fx = 0,
    Instrument = 1,
    MIDIProcessor = 2,
    Analyzer = 3,
    Dynamics = 4,
    EQ = 5,
    Filter = 6,
    Distortion = 7,
    Delay = 8,
    Reverb = 9,
    Modulation = 10,
    Reserved = 11,
    Generator = 12,
    Unclassified = 13,
    Other = 14,
};

inline constexpr int kFilterCategoriesCount = 15;

/** The sub-category text a plug-in declares for a category; empty for one out of range, so a
    host files the plug-in under no kind rather than a wrong one. */
const char* GetFilterCategorySubCategory(int category) noexcept;

/** The category of a declared sub-category text, matched by its beginning: the specific "Fx|..."
    kinds, "Instrument" and "Fx|Generator" first, then any other "Fx" text is Fx and everything
    else Other. Null reads as empty. */
int GetFilterCategoryFromSubCategory(const char* subCategory) noexcept;

} // namespace Velmor::Audio::DSP
