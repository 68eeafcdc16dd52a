#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/ICapture.h"

namespace Velmor::Core
{

/** An edit gesture state with its two events; repeated begins or ends notify nothing.
    No lock: used on one thread at a time. */
class CCapture : public virtual ICapture
{
public:
    CCapture() = default;
    ~CCapture() override = default;

    IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mCapturing; }

    void BeginCapture() override;
    void EndCapture() override;

private:
    CEventProvider mBeginCapture;
    CEventProvider mEndCapture;
    bool mCapturing = false;
};

} // namespace Velmor::Core
