#pragma once

#include <cstdint>

namespace Velmor::Core::Align
{

/** Where something sits across a width. Stored as 32 bits; skins and published values may carry
    other numbers, which the users treat as "start". */
enum class EHAlign : int32_t
{
    Left = 0,
    Center = 1,
    Right = 2,
};

/** Where something sits across a height. */
enum class EVAlign : int32_t
{
    Top = 0,
    Center = 1,
    Bottom = 2,
};

} // namespace Velmor::Core::Align
