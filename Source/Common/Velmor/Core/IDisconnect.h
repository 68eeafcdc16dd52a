#pragma once

namespace Velmor::Core
{

/** An object that detaches itself from the objects it is connected to. */
class IDisconnect
{
public:
    virtual void Disconnect() = 0;
    virtual ~IDisconnect() = default;
};

} // namespace Velmor::Core
