#pragma once

namespace Velmor::System
{

/** The root of the worker task interfaces. */
class IWorkerTask
{
public:
    virtual ~IWorkerTask() = default;
};

} // namespace Velmor::System
