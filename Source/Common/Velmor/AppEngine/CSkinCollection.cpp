/*
 * Keeps a set of model items in step with a stored count, building and deleting them through an
 * item factory. StoreCount sets mCount, then UpdateItems repeats ResizeSlots, up to a pass limit,
 * until the factory's slots match it. The two numbers differ while a resize is pending or no
 * factory is set. A shared budget limits growth and gets items back on shrinking. The plain
 * collection is told its count, while the for-each one takes the smallest count of its sources and
 * follows their events.
 */
#include "Velmor/AppEngine/CSkinCollection.h"

#include "Velmor/AppEngine/ISkinCollectionItemFactory.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/DataModel/Groups/ICollectionItem.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace Velmor::AppEngine
{

namespace
{
// A count change made by an item's own build settles within a few passes; beyond, the count
// keeps changing from inside and the slots stay as they are.
constexpr int kMaxResizePasses = 8;
} // namespace

CSkinCollectionBase::CSkinCollectionBase(const char* id) : mId(id != nullptr ? id : "")
{
}

CSkinCollectionBase::~CSkinCollectionBase()
{
    // Dropping to 0 uses the normal shrink path, so items are disconnected, deleted and given back
    // to the budget while the factory still exists.
    mCount = 0;
    UpdateItems();
    mItemFactory.reset();
}

DataModel::ICollectionItem* CSkinCollectionBase::GetItem(int index)
{
    if (mItemFactory == nullptr || index < 0 || index >= mItemFactory->GetCount())
        return nullptr;
    return mItemFactory->GetItem(index);
}

void CSkinCollectionBase::AddItemVariables(Containers::CNamedAttributes&, int)
{
}

// With id "list", item name "row" and index 2 this sets row_id to "list[2]" and row_index to "2";
// the prototype's index -1 gives "list[]" and "-1".
void CSkinCollectionBase::BuildVariables(Containers::CNamedAttributes& variables, int index) const
{
    const std::string name = mItemName.GetString();
    const std::string suffix = index < 0 ? "[]" : "[" + std::to_string(index) + "]";
    variables.SetValue((name + "_id").c_str(), (std::string(mId.GetString()) + suffix).c_str());
    variables.SetValue((name + "_index").c_str(), std::to_string(index).c_str());
}

void CSkinCollectionBase::SetItemFactory(ISkinCollectionItemFactory* factory)
{
    if (mItemFactory != nullptr)
    {
        delete factory;
        return;
    }
    mItemFactory.reset(factory);
    UpdateItems();
}

void CSkinCollectionBase::BeginFactoryUpdate()
{
    // Updates do not nest: a Begin inside an open update is ignored, and the first
    // EndFactoryUpdate closes it.
    if (mUpdating || mItemFactory == nullptr)
        return;
    mUpdating = true;
    mItemFactory->BeginUpdate();
}

void CSkinCollectionBase::EndFactoryUpdate(bool refresh)
{
    if (!mUpdating || mItemFactory == nullptr)
        return;
    mItemFactory->EndUpdate(refresh);
    mUpdating = false;
}

void CSkinCollectionBase::DisconnectItems(int first, int last)
{
    if (mItemFactory == nullptr)
        return;
    last = std::min(last, mItemFactory->GetCount());
    for (int i = std::max(first, 0); i < last; ++i)
        if (DataModel::ICollectionItem* item = mItemFactory->GetItem(i))
            item->Disconnect();
}

void CSkinCollectionBase::ReportBudget(int count) const
{
    if (mLog == nullptr || mBudget == nullptr)
        return;
    const std::string text = std::string(mId.GetString()) + ": cannot hold " + std::to_string(count) +
                             " items, a model holds at most " + std::to_string(mBudget->GetLimit()) +
                             " collection items.";
    mLog->Log(0, text.c_str(), 0);
}

bool CSkinCollectionBase::StoreCount(int count, bool fitToBudget)
{
    count = std::max(count, 0);
    // Only growth past the existing slots is checked. With 3 slots and 2 available, a count of 10
    // is cut to 5 when fitToBudget is set and refused otherwise, leaving mCount alone. Without a
    // factory the count is stored unchecked and ResizeSlots trims it later.
    if (mBudget != nullptr && mItemFactory != nullptr)
    {
        const int slots = mItemFactory->GetCount();
        const int available = std::max(mBudget->GetAvailable(), 0);
        if (count > slots && count - slots > available)
        {
            ReportBudget(count);
            if (!fitToBudget)
                return false;
            count = slots + available;
        }
    }
    mCount = count;
    return true;
}

void CSkinCollectionBase::UpdateItems()
{
    // A build of one of our own items that changes our count is settled by the running loop.
    if (mResizing)
        return;
    for (int pass = 0; pass < kMaxResizePasses && mItemFactory != nullptr && mCount != mItemFactory->GetCount(); ++pass)
        ResizeSlots(mCount);
}

void CSkinCollectionBase::ResizeSlots(int target)
{
    ISkinCollectionItemFactory& factory = *mItemFactory;
    const int slots = factory.GetCount();
    if (target > slots && mBudget != nullptr && target - slots > std::max(mBudget->GetAvailable(), 0))
    {
        // Items waiting for a factory, or sources that grew: as many as the budget allows.
        ReportBudget(target);
        target = slots + std::max(mBudget->GetAvailable(), 0);
        // mCount follows the trimmed target; otherwise UpdateItems would still see a difference
        // and report the same shortage on every pass.
        mCount = target;
        if (target == slots)
            return;
    }
    // Set before the first event, so a count change made by a listener or by an item's build only
    // stores mCount and leaves the resizing to the loop in UpdateItems.
    mResizing = true;
    mCountChanging.Notify(target);
    BeginFactoryUpdate();
    // The difference is signed: from 5 slots to 2, both Grow and Shrink get -3. Grow comes before
    // the items are touched and Shrink after.
    factory.Grow(target - slots);
    if (target > slots)
    {
        // Taken before the items are built, so nested collections that share the budget see only
        // what is left.
        if (mBudget != nullptr)
            mBudget->Take(target - slots);
        for (int i = slots; i < target; ++i)
        {
            Containers::CNamedAttributes variables;
            BuildVariables(variables, i);
            AddItemVariables(variables, i);
            (void)factory.CreateItem(i, (std::string(mId.GetString()) + "[" + std::to_string(i) + "]").c_str(),
                                     variables);
        }
    }
    else
    {
        DisconnectItems(target, slots);
        for (int i = target; i < slots; ++i)
            delete factory.DetachItem(i);
        if (mBudget != nullptr)
            mBudget->Give(slots - target);
    }
    factory.Shrink(target - slots);
    EndFactoryUpdate(true);
    // Cleared before the event, so a listener that sets a new count gets it built at once by its
    // own UpdateItems loop.
    mResizing = false;
    mCountChanged.Notify();
}

void CSkinCollectionBase::PreCompile(bool enabled)
{
    if (enabled)
        (void)BuildPrototype();
}

bool CSkinCollectionBase::BuildPrototype()
{
    if (mPrecompiled)
        return true;
    // Set before building, so a call that comes back here during the build returns at once.
    mPrecompiled = true;
    const bool sources = PreCompileSources();
    if (mItemFactory == nullptr)
        return sources;
    Containers::CNamedAttributes variables;
    BuildVariables(variables, -1);
    AddItemVariables(variables, -1);
    BeginFactoryUpdate();
    mItemFactory->Grow(1);
    if (mBudget != nullptr)
        mBudget->Take(1);
    const bool created = mItemFactory->CreatePrototypeItem(0, (std::string(mId.GetString()) + "[]").c_str(), variables);
    mItemFactory->Shrink(1);
    EndFactoryUpdate(false);
    return sources && created;
}

void CSkinCollectionBase::DisconnectPrototype()
{
    if (mPrecompiled && mItemFactory != nullptr && mItemFactory->GetCount() > 0)
        DisconnectItems(0, 1);
}

void CSkinCollectionBase::RemovePrototype()
{
    if (mPrecompiled && mItemFactory != nullptr && mItemFactory->GetCount() > 0)
    {
        // The same steps as a shrink in ResizeSlots, for the one prototype in slot 0, but without
        // count events and with mCount untouched.
        BeginFactoryUpdate();
        mItemFactory->Grow(-1);
        delete mItemFactory->DetachItem(0);
        mItemFactory->Shrink(-1);
        if (mBudget != nullptr)
            mBudget->Give(1);
        EndFactoryUpdate(true);
    }
    mPrecompiled = false;
}

void CSkinCollectionBase::Disconnect()
{
    if (mItemFactory == nullptr)
        return;
    BeginFactoryUpdate();
    DisconnectItems(0, mItemFactory->GetCount());
    EndFactoryUpdate(true);
}

// ---- COLLECTION ----

CSkinCollection::~CSkinCollection() = default;

bool CSkinCollection::SetCount(int count)
{
    // Scripts and the model state may pass any int: below 0 means no item.
    count = std::max(count, 0);
    if (count == GetCount())
        return true;
    if (!StoreCount(count, false))
        return false;
    UpdateItems();
    return true;
}

// ---- FOREACH ----

CForEachSkinCollection::~CForEachSkinCollection()
{
    // The sources hold pointers to this object's two commands, which are destroyed before the base
    // destructor runs.
    LeaveSources();
}

void CForEachSkinCollection::LeaveSources()
{
    for (const CSource& source : mSources)
    {
        source.collection->GetCountChangingEvent().PurgeListener(&mOnChanging);
        source.collection->GetCountChangedEvent().PurgeListener(&mOnChanged);
    }
    mSources.clear();
}

void CForEachSkinCollection::Disconnect()
{
    CSkinCollectionBase::Disconnect();
    LeaveSources();
}

void CForEachSkinCollection::AddItemVariables(Containers::CNamedAttributes& variables, int index)
{
    const std::string suffix = index < 0 ? "[]" : "[" + std::to_string(index) + "]";
    for (const CSource& source : mSources)
        variables.SetValue((source.id + "_" + ItemName() + "_id").c_str(), (source.id + suffix).c_str());
}

bool CForEachSkinCollection::PreCompileSources()
{
    bool ok = true;
    for (const CSource& source : mSources)
    {
        // The call stands left of && so that each source is built even after an earlier one
        // failed. Other collection types report no result and do not affect ok.
        if (auto* ours = dynamic_cast<CSkinCollectionBase*>(source.collection))
            ok = ours->BuildPrototype() && ok;
        else
            source.collection->PreCompile(true);
    }
    return ok;
}

void CForEachSkinCollection::AddSourceCollection(const char* id, DataModel::IConstCollection& source)
{
    mSources.push_back({id != nullptr ? id : "", &source});
    source.GetCountChangingEvent().AddListener(&mOnChanging);
    source.GetCountChangedEvent().AddListener(&mOnChanged);
    Recount();
}

void CForEachSkinCollection::Recount()
{
    // Starts at the largest int so that the first source sets the minimum; counts 5 and 3 give 3.
    // With no source the count is 0.
    int count = mSources.empty() ? 0 : std::numeric_limits<int>::max();
    for (const CSource& source : mSources)
        count = std::min(count, source.collection->GetCount());
    (void)StoreCount(std::max(count, 0), true);
    UpdateItems();
}

void CForEachSkinCollection::OnSourceCountChanging(int count)
{
    if (GetItemFactory() == nullptr)
        return;
    // Our items stop using the source's items before these go.
    BeginFactoryUpdate();
    // The argument is the source's coming count. With 3 items here, a source going from 5 to 4
    // changes nothing, while one going to 2 disconnects item 2, which is deleted later when
    // OnSourceCountChanged recounts.
    if (GetCount() > count)
        DisconnectItems(count, GetCount());
    EndFactoryUpdate(false);
}

void CForEachSkinCollection::OnSourceCountChanged()
{
    Recount();
}

} // namespace Velmor::AppEngine
