/*
 * Maps category numbers to plug-in sub-category texts through an indexed table, and texts back to
 * numbers through a list of prefixes. The two directions are not inverse: EQ (5) gives "Fx|EQ",
 * which reads back as Fx (0), and so does the "Fx" of Other (14).
 */
#include "Velmor/Audio/DSP/FilterInfo/FilterCategories.h"

#include <cstring>

namespace Velmor::Audio::DSP
{

namespace
{

// Indexed by EFilterCategory, so the order must follow the enum: 12 gives "Fx|Generator", 2 the
// empty text.
constexpr const char* kSubCategories[kFilterCategoriesCount] = {
    "Fx",
    "Instrument",
    "",
    "Fx|Analyzer",
    "Fx|Dynamics",
    "Fx|EQ",
    "Fx|Filter",
    "Fx|Distortion",
    "Fx|Delay",
    "Fx|Reverb",
    "Fx|Modulation",
    "Fx",
    "Fx|Generator",
    "Fx",
    "Fx",
};

struct SPattern
{
    const char* prefix;
    EFilterCategory category;
};

// Tried in this order; an "Fx|EQ" text has no pattern of its own and becomes plain Fx.
constexpr SPattern kPatterns[] = {
    {"Fx|Analyzer", EFilterCategory::Analyzer},     {"Fx|Dynamics", EFilterCategory::Dynamics},
    {"Fx|Filter", EFilterCategory::Filter},         {"Fx|Distortion", EFilterCategory::Distortion},
    {"Fx|Delay", EFilterCategory::Delay},           {"Fx|Reverb", EFilterCategory::Reverb},
    {"Fx|Modulation", EFilterCategory::Modulation}, {"Instrument", EFilterCategory::Instrument},
    {"Fx|Generator", EFilterCategory::Generator},
};

bool StartsWith(const char* text, const char* prefix) noexcept
{
    // A text shorter than the prefix fails at its terminator; a longer one such as
    // "Fx|Delay|Stereo" still matches "Fx|Delay".
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

const char* GetFilterCategorySubCategory(int category) noexcept
{
    return category >= 0 && category < kFilterCategoriesCount ? kSubCategories[category] : "";
}

int GetFilterCategoryFromSubCategory(const char* subCategory) noexcept
{
    const char* text = subCategory != nullptr ? subCategory : "";
    for (const SPattern& pattern : kPatterns)
        if (StartsWith(text, pattern.prefix))
            return static_cast<int>(pattern.category);
    return static_cast<int>(StartsWith(text, "Fx") ? EFilterCategory::Fx : EFilterCategory::Other);
}

} // namespace Velmor::Audio::DSP
