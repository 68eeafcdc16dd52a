#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"

namespace Velmor::CoreUtilities
{

/** One event over two: notifies its own listeners whenever either source notifies, on the
    source's thread. The sources are borrowed and must outlive the mux, which detaches from both
    when deleted. */
class CEventProviderMux final : public Core::CEventProvider
{
public:
    CEventProviderMux(Core::IEventProvider& first, Core::IEventProvider& second);
    ~CEventProviderMux() override;
    CEventProviderMux(const CEventProviderMux&) = delete;
    CEventProviderMux& operator=(const CEventProviderMux&) = delete;

private:
    void OnSource() { Notify(); }

    Core::IEventProvider* mFirst;
    Core::IEventProvider* mSecond;
    Core::TCommand<CEventProviderMux> mListener{this, &CEventProviderMux::OnSource};
};

} // namespace Velmor::CoreUtilities
