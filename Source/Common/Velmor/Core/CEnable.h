#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IEnable.h"

namespace Velmor::Core
{

/** The plain enabled state: enabled at construction, notifies only on a real change.
    No lock: used on one thread at a time. */
class CEnable : public virtual IEnable
{
public:
    CEnable() = default;
    ~CEnable() override = default;

    bool IsEnabled() const override { return mEnabled; }
    IEventProvider* GetEnabledChangedEventProvider() override { return &mEnabledChanged; }
    void SetEnabled(bool enabled) override;

private:
    CEventProvider mEnabledChanged;
    bool mEnabled = true;
};

} // namespace Velmor::Core
