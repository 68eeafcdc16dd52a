#pragma once

#include "Velmor/Core/Commands/TIReturnCommand.h"

#include <functional>
#include <utility>

namespace Velmor::AppEngine
{

/** A build-stage command over a callable, for steps that need no class of their own. */
class CFunctionCommand final : public Core::TIReturnCommand<bool>
{
public:
    explicit CFunctionCommand(std::function<bool()> function) : mFunction(std::move(function)) {}
    bool Execute() override { return mFunction ? mFunction() : false; }

private:
    std::function<bool()> mFunction;
};

} // namespace Velmor::AppEngine
