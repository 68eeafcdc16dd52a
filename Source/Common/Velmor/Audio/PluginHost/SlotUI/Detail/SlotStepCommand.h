#pragma once

#include "Velmor/Core/Commands/ICommand.h"

#include <functional>
#include <memory>

namespace Velmor::Audio::PluginHost::Detail
{

/** A step of a slot posted to the model's thread; runs only while the slot lives (its lifeline
    still points at it). */
template <class Slot>
class TSlotStepCommand final : public Core::ICommand
{
public:
    TSlotStepCommand(std::weak_ptr<Slot*> lifeline, std::function<void(Slot&)> function)
        : mLifeline(std::move(lifeline)), mFunction(std::move(function))
    {
    }
    void Execute() override
    {
        if (const std::shared_ptr<Slot*> slot = mLifeline.lock(); slot != nullptr && *slot != nullptr)
            mFunction(**slot);
    }

private:
    std::weak_ptr<Slot*> mLifeline;
    std::function<void(Slot&)> mFunction;
};

} // namespace Velmor::Audio::PluginHost::Detail
