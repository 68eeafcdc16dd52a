#pragma once

namespace Velmor::DataModel
{

/** A proxy that copies the state of the object it stands for. */
class IProxyValueUpdate
{
public:
    /** Copies the source's state and raises the proxy's events for what changed. */
    virtual void Refresh() = 0;
    /** While disabled, Refresh does nothing and the source's changes wait. */
    virtual void SetUpdateEnabled(bool enabled) = 0;
    virtual ~IProxyValueUpdate() = default;
};

} // namespace Velmor::DataModel
