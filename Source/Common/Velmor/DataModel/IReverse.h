#pragma once

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::DataModel
{

/** A direction switch of a mapping: reversed, a mapping mirrors its result within the target's
    range. */
class IReverse
{
public:
    virtual void SetReverse(bool reverse) = 0;
    virtual bool IsReverse() const = 0;
    /** Notified after every real change; owned by the object. */
    virtual Core::IEventProvider* GetReverseEventProvider() = 0;
    virtual ~IReverse() = default;
};

} // namespace Velmor::DataModel
