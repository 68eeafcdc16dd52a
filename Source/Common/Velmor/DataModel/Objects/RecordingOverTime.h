#pragma once

#include "Velmor/Core/ICommand.h"
#include "Velmor/Core/TCommand.h"
#include "Velmor/DataModel/Objects/CParamInfo.h"
#include "Velmor/System/ITimerProvider.h"

namespace Velmor::DataModel::Objects
{

// Shared by the objects that record a model object over time.

/** The time axis of a history: "time" in seconds, from minus the duration to 0. */
inline CParamInfo MakeTimeAxis(int durationMs)
{
    return CParamInfo(EParamType::Real, "time", "s", nullptr, nullptr, -durationMs * 0.001, 0.0, 0.0);
}

/** How many samples a window holds at a period (at least 1 ms). */
inline int HistorySize(int durationMs, int periodMs)
{
    return durationMs > 0 ? durationMs / periodMs : 0;
}

/** Stops a tick command's timer and destroys the command (the provider does, when there is one). */
template <class T>
void StopTickTimer(System::ITimerProvider* timer, Core::TCommand<T>*& command)
{
    if (command == nullptr)
        return;
    if (timer != nullptr)
        timer->StopTimer(command, true);
    else
        delete command;
    command = nullptr;
}

} // namespace Velmor::DataModel::Objects
