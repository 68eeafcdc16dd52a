#pragma once

namespace Velmor::Core
{

class IEventProvider;

/** The read side of an edit gesture: whether one is running and the events at its begin and end. */
class IConstCapture
{
public:
    static constexpr const char* InterfaceId = "{40047891-EDD1-426A-877A-93CEEF991585}";
    static constexpr const char* InterfaceName = "Core::IConstCapture";

    /** Owned by the object; never null. */
    virtual IEventProvider* GetBeginCaptureEventProvider() = 0;
    virtual IEventProvider* GetEndCaptureEventProvider() = 0;
    virtual bool IsCapturing() const = 0;
    virtual ~IConstCapture() = default;
};

} // namespace Velmor::Core
