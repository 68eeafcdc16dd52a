#pragma once

namespace Velmor::Core
{

/** A change flag: set by the producer of a value, cleared by the consumer that copied it. */
class IDirty
{
public:
    virtual bool IsDirty() const = 0;
    virtual void ClearDirty() = 0;
    virtual void SetDirty() = 0;
    virtual ~IDirty() = default;
};

} // namespace Velmor::Core
