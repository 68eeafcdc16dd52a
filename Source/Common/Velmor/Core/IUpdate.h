#pragma once

namespace Velmor::Core
{

/** An object that brings itself up to date when asked. */
class IUpdate
{
public:
    virtual void Update() = 0;
    virtual ~IUpdate() = default;
};

} // namespace Velmor::Core
