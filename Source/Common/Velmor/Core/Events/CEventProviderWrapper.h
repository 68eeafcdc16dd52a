#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"

namespace Velmor::Core
{

/** An event provider that re-raises the notifications of another provider, which can be
    exchanged at any time; its own listeners stay across exchanges. The wrapped provider is not
    owned and must outlive the wrapper or be unset first. */
class CEventProviderWrapper : public CEventProvider
{
public:
    CEventProviderWrapper();
    ~CEventProviderWrapper() override;

    /** Null stops following any provider. */
    void SetWrappedEventProvider(IEventProvider* provider);
    IEventProvider* GetWrappedEventProvider() const { return mWrapped; }

private:
    IEventProvider* mWrapped = nullptr;
    TCommand<CEventProviderWrapper> mForward;
};

} // namespace Velmor::Core
