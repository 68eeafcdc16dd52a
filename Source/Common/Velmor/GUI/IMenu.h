#pragma once

#include "Velmor/Core/Events/CEventProvider.h"

namespace Velmor::DataModel::Objects
{
class IConstAction;
}

namespace Velmor::GUI
{

/** A menu: items bound to actions, plain text items, separators and submenus, with check marks,
    enabled states and one event for every choice in it or in its submenus. */
class IMenu
{
public:
    virtual const char* GetTitle() const = 0;
    /** An item titled with the action's name, following its enabled state; answers its index. */
    virtual int AddItem(DataModel::Objects::IConstAction* action, bool owned, const char* keyEquivalent) = 0;
    virtual int AddTextItem(const char* title, const char* keyEquivalent) = 0;
    virtual int AddSeparator() = 0;
    virtual int AddSubMenu(IMenu* submenu, bool owned) = 0;
    virtual void RemoveAllItems(bool deep) = 0;
    /** Items stop following their actions and submenus; they stay in the menu. */
    virtual void DisconnectItems(bool deep) = 0;
    virtual int GetItemsCount() const = 0;
    /** A negative index or one without an item does nothing. */
    virtual void CheckItem(int index, bool check) = 0;
    virtual void EnableItem(int index, bool enable) = 0;
    virtual Core::CEventProvider& GetItemSelectedEvent() = 0;
    virtual ~IMenu() = default;
};

} // namespace Velmor::GUI
