#pragma once

#include <functional>

namespace Velmor::DataModel::Objects
{
class CAction;
}
namespace Velmor::GUI
{
class IMenu;
}

namespace Velmor::Audio::PluginHost::Detail
{

/** An action running the function, owned by whoever takes it. [main thread] */
DataModel::Objects::CAction* MakeSlotMenuAction(std::function<void()> function);
/** Adds an entry running the function; answers its index. [main thread] */
int AddSlotItem(GUI::IMenu& menu, const char* name, std::function<void()> function, bool enabled = true,
                bool checked = false);

} // namespace Velmor::Audio::PluginHost::Detail
