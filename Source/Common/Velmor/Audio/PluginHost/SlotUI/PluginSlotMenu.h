#pragma once

namespace Velmor::DataModel::Objects
{
class IConstAction;
}
namespace Velmor::GUI
{
class IMenu;
}

namespace Velmor::Audio::PluginHost
{

/** Adds the entry to the menu, in groups of at most maximumPerGroup: a full or absent group is
    followed by a new sub-menu titled with the entry's name and " ...", which becomes the group.
    Below 1, the entry goes into the menu itself and the group is cleared. Answers the entry's
    index in the menu that received it. [main thread] */
int AddMenuItemInGroups(GUI::IMenu& menu, DataModel::Objects::IConstAction* action, bool owned, GUI::IMenu*& group,
                        int maximumPerGroup);

} // namespace Velmor::Audio::PluginHost
