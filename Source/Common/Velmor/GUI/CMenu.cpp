/*
 * Implements menus as lists of items whose actions run when an item is chosen. An action or
 * submenu item carries a CItemData, which follows the action's enabled state and passes on the
 * submenu's selection event, so that a choice deep in a tree reaches the listeners of enclosing
 * menus. Track hands the menu to the process-wide tracker, which answers through ChooseItem and
 * finishes with EndTracking; OnTrackingEnded then lets CPopupMenu call its closed handler.
 * mTrackedBy is set while a menu stays up and guards against showing it twice.
 */
#include "Velmor/GUI/CMenu.h"

#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/DataModel/Objects/Actions/IConstActionInfo.h"

#include <atomic>

namespace Velmor::GUI
{

namespace
{
// Plug-in instances made at once on several host threads set and read it.
std::atomic<IMenuTracker*> gTracker{nullptr};
} // namespace

/** What an action or submenu item holds, and its listeners while connected. */
class CMenuBase::CItemData
{
public:
    CItemData(CMenuBase& menu, DataModel::Objects::IConstAction* action, IMenu* submenu, bool owned)
        : mMenu(menu), mAction(action), mSubMenu(submenu), mOwned(owned), mEnable(*this)
    {
    }
    ~CItemData()
    {
        // The listeners go first, because Disconnect still calls the action and the submenu that
        // the next lines may delete.
        Disconnect();
        if (mOwned)
        {
            delete mAction;
            delete mSubMenu;
        }
    }
    void Connect()
    {
        if (mConnected)
            return;
        mConnected = true;
        if (mAction != nullptr)
            if (Core::IEventProvider* changed = mAction->GetEnabledChangedEventProvider())
                changed->AddListener(mEnable);
        if (mSubMenu != nullptr)
            mSubMenu->GetItemSelectedEvent().AddListener(mMenu.mRelay);
    }
    void Disconnect()
    {
        if (!mConnected)
            return;
        mConnected = false;
        if (mAction != nullptr)
            if (Core::IEventProvider* changed = mAction->GetEnabledChangedEventProvider())
                changed->PurgeListener(&mEnable);
        if (mSubMenu != nullptr)
            mSubMenu->GetItemSelectedEvent().PurgeListener(&mMenu.mRelay);
    }
    DataModel::Objects::IConstAction* GetAction() const { return mAction; }
    IMenu* GetSubMenu() const { return mSubMenu; }

private:
    class CEnableCommand final : public Core::ICommand
    {
    public:
        explicit CEnableCommand(CItemData& item) : mItem(item) {}
        void Execute() override
        {
            // The item is found by the address of its data, as no index is kept with it. Until
            // AddItem has stored the item, the search finds nothing.
            for (int i = 0; i < mItem.mMenu.GetItemsCount(); ++i)
                if (mItem.mMenu.mItems[static_cast<std::size_t>(i)].data.get() == &mItem)
                    mItem.mMenu.EnableItem(i, mItem.mAction->IsEnabled());
        }

    private:
        CItemData& mItem;
    };

    CMenuBase& mMenu;
    DataModel::Objects::IConstAction* mAction;
    IMenu* mSubMenu;
    bool mOwned;
    bool mConnected = false;
    CEnableCommand mEnable;
};

CMenuBase::CMenuBase(const char* title) : mTitle(title != nullptr ? title : ""), mRelay(*this)
{
}

CMenuBase::~CMenuBase()
{
    if (IMenuTracker* tracker = mTrackedBy)
    {
        // Cleared before Forget, so an EndTracking call from the tracker returns at once and no
        // closing handler runs for a menu being destroyed.
        mTrackedBy = nullptr;
        tracker->Forget(*this);
    }
    // Emptied here because members are destroyed in reverse order: mRelay would be gone before the
    // items that still unhook it from their submenus.
    RemoveAllItems(false);
}

void CMenuBase::Track(Private::BackendWindow owner, std::int32_t x, std::int32_t y)
{
    if (mTrackedBy != nullptr)
        return; // already up
    IMenuTracker* tracker = GetTracker();
    if (tracker != nullptr)
    {
        tracker->Track(*this, owner, x, y);
        // A tracker that finished inside Track, or no tracker, leads on to OnTrackingEnded below.
        // mTrackedBy is still null during that call, so an EndTracking made inside it does
        // nothing.
        if (tracker->IsTracking(*this))
        {
            mTrackedBy = tracker;
            return;
        }
    }
    OnTrackingEnded();
}

void CMenuBase::EndTracking()
{
    if (mTrackedBy == nullptr)
        return;
    mTrackedBy = nullptr;
    OnTrackingEnded();
}

void CMenuBase::SetTracker(IMenuTracker* tracker)
{
    gTracker.store(tracker);
}

IMenuTracker* CMenuBase::GetTracker()
{
    return gTracker.load();
}

// Name and enabled state are copied here; later the enabled state alone follows the action,
// through its event. Returns the new item's index, 0 for the first, or -1 for a null action.
int CMenuBase::AddItem(DataModel::Objects::IConstAction* action, bool owned, const char* keyEquivalent)
{
    if (action == nullptr)
        return -1;
    SItem item;
    item.kind = EItemKind::kAction;
    item.title = action->GetInfo().GetName() != nullptr ? action->GetInfo().GetName() : "";
    item.keyEquivalent = keyEquivalent != nullptr ? keyEquivalent : "";
    item.enabled = action->IsEnabled();
    item.data = std::make_unique<CItemData>(*this, action, nullptr, owned);
    item.data->Connect();
    mItems.push_back(std::move(item));
    return GetItemsCount() - 1;
}

int CMenuBase::AddTextItem(const char* title, const char* keyEquivalent)
{
    SItem item;
    item.kind = EItemKind::kText;
    item.title = title != nullptr ? title : "";
    item.keyEquivalent = keyEquivalent != nullptr ? keyEquivalent : "";
    mItems.push_back(std::move(item));
    return GetItemsCount() - 1;
}

int CMenuBase::AddSeparator()
{
    SItem item;
    item.kind = EItemKind::kSeparator;
    mItems.push_back(std::move(item));
    return GetItemsCount() - 1;
}

int CMenuBase::AddSubMenu(IMenu* submenu, bool owned)
{
    // A menu inside itself would relay its selection event to itself without end. A refused
    // submenu is not deleted, even when passed as owned, so it stays with the caller.
    if (submenu == nullptr || submenu == this)
        return -1;
    SItem item;
    item.kind = EItemKind::kSubMenu;
    item.title = submenu->GetTitle() != nullptr ? submenu->GetTitle() : "";
    item.data = std::make_unique<CItemData>(*this, nullptr, submenu, owned);
    item.data->Connect();
    mItems.push_back(std::move(item));
    return GetItemsCount() - 1;
}

void CMenuBase::RemoveAllItems(bool deep)
{
    // Swapped out first, so the menu already counts as empty while the items' destructors run.
    // Deep clearing also empties submenus the menu does not own, which survive it.
    std::vector<SItem> items;
    items.swap(mItems);
    for (SItem& item : items)
        if (deep && item.data && item.data->GetSubMenu() != nullptr)
            item.data->GetSubMenu()->RemoveAllItems(true);
    items.clear();
}

void CMenuBase::DisconnectItems(bool deep)
{
    for (SItem& item : mItems)
        if (item.data)
        {
            if (deep && item.data->GetSubMenu() != nullptr)
                item.data->GetSubMenu()->DisconnectItems(true);
            // Items stay listed and can still be chosen, but hear no more of their actions or
            // submenus: Connect runs just when an item is added.
            item.data->Disconnect();
        }
}

void CMenuBase::CheckItem(int index, bool check)
{
    if (index >= 0 && index < GetItemsCount())
        mItems[static_cast<std::size_t>(index)].checked = check;
}

void CMenuBase::EnableItem(int index, bool enable)
{
    if (index >= 0 && index < GetItemsCount())
        mItems[static_cast<std::size_t>(index)].enabled = enable;
}

CMenuBase::SItemView CMenuBase::GetItem(int index) const
{
    if (index < 0 || index >= GetItemsCount())
        return SItemView{EItemKind::kSeparator, {}, {}, false, false, nullptr};
    const SItem& item = mItems[static_cast<std::size_t>(index)];
    CMenuBase* submenu = item.data ? dynamic_cast<CMenuBase*>(item.data->GetSubMenu()) : nullptr;
    return SItemView{item.kind, item.title, item.keyEquivalent, item.checked, item.enabled, submenu};
}

DataModel::Objects::IConstAction* CMenuBase::GetAction(int index) const
{
    if (index < 0 || index >= GetItemsCount() || !mItems[static_cast<std::size_t>(index)].data)
        return nullptr;
    return mItems[static_cast<std::size_t>(index)].data->GetAction();
}

bool CMenuBase::ChooseItem(int index)
{
    if (index < 0 || index >= GetItemsCount())
        return false;
    const SItem& item = mItems[static_cast<std::size_t>(index)];
    if (item.kind == EItemKind::kSeparator || item.kind == EItemKind::kSubMenu || !item.enabled)
        return false;
    OnItemSelected(index);
    mItemSelected.Notify();
    return true;
}

bool CMenuBase::ChoosePath(const std::string& path)
{
    // For "File/Open", slash is 4: the item titled "File" is found and its submenu is asked for
    // "Open". The first submenu with a matching title decides, even if it fails; a submenu named
    // by the last part is passed over.
    const std::size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (int i = 0; i < GetItemsCount(); ++i)
    {
        const SItemView item = GetItem(i);
        if (item.title != first)
            continue;
        if (slash == std::string::npos)
        {
            if (item.kind != EItemKind::kSubMenu)
                return ChooseItem(i);
        }
        else if (item.submenu != nullptr)
            return item.submenu->ChoosePath(path.substr(slash + 1));
    }
    return false;
}

void CMenuBase::OnItemSelected(int)
{
}

void CMenu::OnItemSelected(int index)
{
    if (DataModel::Objects::IConstAction* action = GetAction(index))
        action->Execute();
}

void CPopupMenu::OnItemSelected(int index)
{
    if (DataModel::Objects::IConstAction* action = GetAction(index))
        action->Execute();
    mSelected = index;
}

void CPopupMenu::Popup(Private::BackendWindow owner, std::int32_t x, std::int32_t y, FClosed onClosed)
{
    if (IsBeingTracked())
        return;
    // Set before Track, which may run the choice and the closed handler before it returns.
    mSelected = -1;
    mOnClosed = std::move(onClosed);
    Track(owner, x, y);
}

void CPopupMenu::OnTrackingEnded()
{
    // Last: the handler may delete the menu.
    const FClosed onClosed = std::move(mOnClosed);
    // Emptied before the call, so that a handler stored by a new Popup from inside it is kept;
    // moving alone leaves a std::function in an unspecified state.
    mOnClosed = nullptr;
    if (onClosed)
        onClosed(mSelected);
}

} // namespace Velmor::GUI
