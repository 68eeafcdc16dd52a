#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"

#include <functional>
#include <utility>

namespace Velmor::GUI
{
class IMenu;
}

namespace Velmor::Audio::Plugin
{

/** A command running a function: the editor's menu items and buttons. */
class CFunctionCommand final : public Core::ICommand
{
public:
    explicit CFunctionCommand(std::function<void()> function) : mFunction(std::move(function)) {}
    void Execute() override
    {
        if (mFunction)
            mFunction();
    }

private:
    std::function<void()> mFunction;
};

/** A new action named name that runs the function, owning its command. */
DataModel::Objects::CAction* MakeAction(const char* name, std::function<void()> function, bool enabled = true);

/** Adds an owned item that runs the function; answers its index. */
int AddFunctionItem(GUI::IMenu& menu, const char* name, std::function<void()> function, bool enabled = true,
                    bool checked = false);

} // namespace Velmor::Audio::Plugin
