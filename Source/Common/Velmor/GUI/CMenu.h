#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/IMenu.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::GUI
{

class CMenuBase;

/** Shows a menu and lets the user choose (a drawn pop-up window on a display, a script in
    tests): it calls ChooseItem on the menu or submenu chosen, or nothing when dismissed. The
    point is in the owner window's coordinates, or the screen's without an owner. Track returns
    at once: a tracker that leaves the menu up answers IsTracking for it until it calls the
    menu's EndTracking, on a later turn of the run loop, after the menu closed and the choice
    ran. A script that chooses inside Track keeps the defaults. */
class IMenuTracker
{
public:
    virtual void Track(CMenuBase& menu, Private::BackendWindow owner, std::int32_t x, std::int32_t y) = 0;
    virtual bool IsTracking(const CMenuBase&) const { return false; }
    /** The menu is going away: it closes, and no choice of it runs. */
    virtual void Forget(const CMenuBase&) {}
    /** The window the menus were shown for is going (its editor closed): they close as if
        dismissed, and no choice of them runs. */
    virtual void ForgetOwner(Private::BackendWindow) {}
    virtual ~IMenuTracker() = default;
};

/** The menu itself, with what a tracker needs to show it. [main thread] only. */
class CMenuBase : public IMenu
{
public:
    enum class EItemKind
    {
        kAction,
        kText,
        kSeparator,
        kSubMenu,
    };
    struct SItemView
    {
        EItemKind kind;
        std::string title;
        std::string keyEquivalent;
        bool checked;
        bool enabled;
        CMenuBase* submenu; // null unless a submenu item of this kind of menu
    };

    explicit CMenuBase(const char* title);
    ~CMenuBase() override;
    CMenuBase(const CMenuBase&) = delete;
    CMenuBase& operator=(const CMenuBase&) = delete;

    const char* GetTitle() const override { return mTitle.c_str(); }
    int AddItem(DataModel::Objects::IConstAction* action, bool owned, const char* keyEquivalent) override;
    int AddTextItem(const char* title, const char* keyEquivalent) override;
    int AddSeparator() override;
    int AddSubMenu(IMenu* submenu, bool owned) override;
    void RemoveAllItems(bool deep) override;
    void DisconnectItems(bool deep) override;
    int GetItemsCount() const override { return static_cast<int>(mItems.size()); }
    void CheckItem(int index, bool check) override;
    void EnableItem(int index, bool enable) override;
    Core::CEventProvider& GetItemSelectedEvent() override { return mItemSelected; }

    SItemView GetItem(int index) const;
    /** The user chose the item: OnItemSelected, then the event, which enclosing menus relay.
        Separators, submenu items, disabled and missing items are not chosen. */
    bool ChooseItem(int index);
    /** Chooses by titles, "Sub/Item" descending into submenus; false when the path names no
        choosable item. */
    bool ChoosePath(const std::string& path);

    /** The tracker menus pop up with (null: menus cannot be shown and answer no choice). */
    static void SetTracker(IMenuTracker* tracker);
    static IMenuTracker* GetTracker();

    /** Shows the menu with the current tracker and returns at once; OnTrackingEnded follows,
        at once for a script, once the menu closed and its choice ran for a shown menu. */
    void Track(Private::BackendWindow owner, std::int32_t x, std::int32_t y);
    bool IsBeingTracked() const { return mTrackedBy != nullptr; }
    /** Called by the tracker when the menu is over (closed, its choice run); the menu may be
        deleted by what OnTrackingEnded calls. */
    void EndTracking();
    /** The tracker is going away first: nothing more comes from it. */
    void ForgetTracker() { mTrackedBy = nullptr; }

protected:
    virtual void OnItemSelected(int index);
    virtual void OnTrackingEnded() {}
    /** The action of an item, null for other kinds. */
    DataModel::Objects::IConstAction* GetAction(int index) const;

private:
    class CItemData;
    class CRelay final : public Core::ICommand
    {
    public:
        explicit CRelay(CMenuBase& menu) : mMenu(menu) {}
        void Execute() override { mMenu.mItemSelected.Notify(); }

    private:
        CMenuBase& mMenu;
    };
    struct SItem
    {
        EItemKind kind;
        std::string title;
        std::string keyEquivalent;
        bool checked = false;
        bool enabled = true;
        std::unique_ptr<CItemData> data;
    };

    std::string mTitle;
    std::vector<SItem> mItems;
    Core::CEventProvider mItemSelected;
    CRelay mRelay;
    IMenuTracker* mTrackedBy = nullptr;
};

/** A titled menu whose chosen items run their actions. */
class CMenu : public CMenuBase
{
public:
    explicit CMenu(const char* title) : CMenuBase(title) {}

protected:
    void OnItemSelected(int index) override;
};

/** A context menu popped up at a point; hands on the index of the item chosen in it. */
class CPopupMenu : public CMenuBase
{
public:
    /** The index chosen in this menu, -1 when dismissed or when the choice was in a submenu
        (whose event still fires). */
    using FClosed = std::function<void(std::int32_t index)>;

    CPopupMenu() : CMenuBase("") {}
    /** Shows the menu and returns at once. The chosen item's action runs, then onClosed, once
        the menu has closed (a later turn of the run loop); a menu deleted while up closes
        without either. The menu must live until then: whoever pops it up keeps it. */
    void Popup(Private::BackendWindow owner, std::int32_t x, std::int32_t y, FClosed onClosed = {});
    std::int32_t GetSelectedIndex() const { return mSelected; }

protected:
    void OnItemSelected(int index) override;
    void OnTrackingEnded() override;

private:
    std::int32_t mSelected = -1;
    FClosed mOnClosed;
};

} // namespace Velmor::GUI
