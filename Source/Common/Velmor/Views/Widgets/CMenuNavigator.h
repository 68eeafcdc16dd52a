#pragma once

#include <cstdint>
#include <vector>

namespace Velmor::GUI
{
class CMenuBase;
}

namespace Velmor::GUI::Widgets
{

/** The state of a shown menu and its open submenus, moved by keys and the mouse: Up and Down
    move among the items that can be chosen, Right or Enter on a submenu item opens it, Left or
    Escape closes the innermost submenu (Escape on the menu itself dismisses), Enter chooses. A
    choice is only noted (the menu that holds the item, and the item): whoever shows the menu
    runs it once the menu is gone (CMenuBase::ChooseItem). */
class CMenuNavigator
{
public:
    enum class EState
    {
        kOpen,
        kChosen,
        kDismissed,
    };

    explicit CMenuNavigator(CMenuBase& menu);

    EState GetState() const { return mState; }
    /** The open menus, outermost first, with their highlighted item (-1: none). */
    int GetLevelCount() const { return static_cast<int>(mLevels.size()); }
    CMenuBase& GetMenu(int level) const { return *mLevels[static_cast<std::size_t>(level)].menu; }
    int GetHighlighted(int level) const { return mLevels[static_cast<std::size_t>(level)].highlighted; }
    /** Once chosen: the menu holding the item chosen, and the item. */
    CMenuBase* GetChosenMenu() const { return mChosenMenu; }
    int GetChosenItem() const { return mChosenItem; }

    /** A toolkit key (Keys::EVirtualKey); answers whether it did something. */
    bool OnKey(std::int32_t key);
    /** The pointer over an item of an open level (-1 item: over none of its items). */
    void OnHover(int level, int item);
    /** A click on an item of a level; a click outside every menu is level -1 and dismisses. */
    void OnClick(int level, int item);

    /** The item under a y coordinate of a menu drawn from its top (items and separators one
        under another after a top margin), -1 for none. */
    static int ItemAt(const CMenuBase& menu, int y, int itemHeight, int separatorHeight, int margin);

private:
    struct SLevel
    {
        CMenuBase* menu;
        int highlighted;
    };
    bool IsChoosable(const CMenuBase& menu, int item) const;
    void Move(int step);
    void Open(int level, int item);
    void Choose(int level, int item);

    std::vector<SLevel> mLevels;
    EState mState = EState::kOpen;
    CMenuBase* mChosenMenu = nullptr;
    int mChosenItem = -1;
};

} // namespace Velmor::GUI::Widgets
