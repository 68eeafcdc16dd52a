#pragma once

#include "Velmor/Core/ICommand.h"
#include "Velmor/System/IThreadInvoker.h"
#include "Velmor/System/ITimerProvider.h"

namespace VelmorBench
{

/** A timer provider that never ticks, for models measured without their timers. */
class CIdleTimer final : public Velmor::System::ITimerProvider
{
public:
    void StartTimer(int, Velmor::Core::ICommand*) override {}
    void StopTimer(Velmor::Core::ICommand* command, bool destroy) override
    {
        if (destroy)
            delete command;
    }
};

/** A thread invoker whose thread is the benchmark's: posts run at once. */
class CInlineInvoker final : public Velmor::System::IThreadInvoker
{
public:
    bool Invoke(Velmor::Core::ICommand* command, bool destroyAfter) override
    {
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    bool Post(Velmor::Core::ICommand* command, bool destroyAfter) override { return Invoke(command, destroyAfter); }
    bool IsCurrentThread() override { return true; }
};

} // namespace VelmorBench
