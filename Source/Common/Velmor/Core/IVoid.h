#pragma once

namespace Velmor::Core
{

/** The root of holders that are kept without knowing what they hold; destroying one through
    this interface releases whatever it owns. */
class IVoid
{
public:
    virtual ~IVoid() = default;
};

} // namespace Velmor::Core
