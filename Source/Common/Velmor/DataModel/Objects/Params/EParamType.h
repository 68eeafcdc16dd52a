#pragma once

#include <cstdint>

namespace Velmor::DataModel::Objects
{

/** The kind of a parameter's value. Any other value behaves like Real. */
enum class EParamType : uint32_t
{
    Boolean = 0,
    Integer = 1,
    Real = 2,
    /** Two states like Boolean, for momentary commands. */
    Trigger = 3,
};

/** Boolean and Trigger: values snap to the minimum or the maximum. */
inline bool IsTwoStateParamType(EParamType type) noexcept
{
    return type == EParamType::Boolean || type == EParamType::Trigger;
}

} // namespace Velmor::DataModel::Objects
