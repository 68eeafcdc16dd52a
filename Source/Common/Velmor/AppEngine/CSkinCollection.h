#pragma once

#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Events/TArgEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Groups/ICollection.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AppEngine
{

class ISkinCollectionItemFactory;

/** How many collection items one root model may hold at once, shared by all its collections
    (nested ones included). Each item costs a parser and a whole model build on the thread that
    changes a count, and counts come back from presets and scripts. */
class CCollectionItemBudget
{
public:
    static constexpr int kDefaultLimit = 10000;

    explicit CCollectionItemBudget(int limit = kDefaultLimit) : mLimit(limit) {}
    int GetLimit() const { return mLimit; }
    int GetUsed() const { return mUsed; }
    int GetAvailable() const { return mLimit - mUsed; }
    void Take(int items) { mUsed += items; }
    void Give(int items) { mUsed -= items; }

private:
    int mLimit;
    int mUsed = 0;
};

/** A model object with a variable number of items, each built by its item factory from recorded
    markup. Items are built and torn down at once, in index order, on the thread that changes the
    count; the two count events are raised on that thread. No lock. */
class CSkinCollectionBase : public virtual DataModel::IConstCollection
{
public:
    explicit CSkinCollectionBase(const char* id);
    /** Sets the count to 0 (events raised, items released), then releases the item factory. */
    ~CSkinCollectionBase() override;
    CSkinCollectionBase(const CSkinCollectionBase&) = delete;
    CSkinCollectionBase& operator=(const CSkinCollectionBase&) = delete;

    int GetCount() const override { return mCount; }
    Core::TIArgEventProvider<int>& GetCountChangingEvent() override { return mCountChanging; }
    Core::IEventProvider& GetCountChangedEvent() override { return mCountChanged; }
    DataModel::ICollectionItem* GetItem(int index) override;
    /** enabled: builds the prototype item once (see BuildPrototype). */
    void PreCompile(bool enabled) override;
    /** The prototype item <id>[], built as a trial build, once; false when its build failed. */
    bool BuildPrototype();
    /** Disconnects every item; the items stay. */
    void Disconnect() override;

    /** The variables of item index beyond the item name's own (index -1: the prototype). */
    virtual void AddItemVariables(Containers::CNamedAttributes& variables, int index);
    virtual bool PreCompileSources() { return true; }

    /** Taken over; builds the items of the current count. */
    void SetItemFactory(ISkinCollectionItemFactory* factory);
    bool HasItemFactory() const { return mItemFactory != nullptr; }
    void SetItemName(const char* name) { mItemName = name != nullptr ? name : "item"; }
    const char* GetId() const { return mId.GetString(); }
    std::string ItemName() const { return mItemName.GetString(); }
    /** Where refusals are reported (borrowed); and the budget shared by the root model's collections. */
    void SetMessageLog(Core::IMessageLog* log) { mLog = log; }
    void SetItemBudget(std::shared_ptr<CCollectionItemBudget> budget) { mBudget = std::move(budget); }

    /** Builds or tears down items until the slots match the count. */
    void UpdateItems();
    void DisconnectPrototype();
    void RemovePrototype();

protected:
    /** Stores a count (negative counts as 0), within the budget; false with an error when the
        items it needs exceed the budget, the count then stays. */
    bool StoreCount(int count, bool fitToBudget);
    ISkinCollectionItemFactory* GetItemFactory() const { return mItemFactory.get(); }
    void BeginFactoryUpdate();
    void EndFactoryUpdate(bool refresh);
    /** Disconnects the items of slots first … last - 1 that exist. */
    void DisconnectItems(int first, int last);

private:
    void BuildVariables(Containers::CNamedAttributes& variables, int index) const;
    void ResizeSlots(int target);
    void ReportBudget(int count) const;

    Core::CCharString mId;
    Core::CCharString mItemName{"item"};
    int mCount = 0;
    std::unique_ptr<ISkinCollectionItemFactory> mItemFactory;
    bool mPrecompiled = false;
    bool mUpdating = false;
    bool mResizing = false;
    Core::TArgEventProvider<int> mCountChanging;
    Core::CEventProvider mCountChanged;
    Core::IMessageLog* mLog = nullptr;
    std::shared_ptr<CCollectionItemBudget> mBudget;
};

/** COLLECTION: the count is set by the build, the <id>.count object, scripts, links and the model
    state. */
class CSkinCollection final : public CSkinCollectionBase, public virtual DataModel::ICollection
{
public:
    using CSkinCollectionBase::CSkinCollectionBase;
    ~CSkinCollection() override;
    /** A negative count counts as 0. */
    bool SetCount(int count) override;
    /** The setter of the <id>.count object. */
    void WriteCount(int count) { (void)SetCount(count); }
};

/** FOREACH: the count is the smallest count of its source collections. */
class CForEachSkinCollection final : public CSkinCollectionBase
{
public:
    using CSkinCollectionBase::CSkinCollectionBase;
    ~CForEachSkinCollection() override;

    void Disconnect() override;
    void AddItemVariables(Containers::CNamedAttributes& variables, int index) override;
    bool PreCompileSources() override;

    void AddSourceCollection(const char* id, DataModel::IConstCollection& source);
    int GetSourceCount() const { return static_cast<int>(mSources.size()); }

private:
    struct CSource
    {
        std::string id;
        DataModel::IConstCollection* collection;
    };

    void LeaveSources();
    void OnSourceCountChanging(int count);
    void OnSourceCountChanged();
    void Recount();

    std::vector<CSource> mSources;
    Core::TArgCommand<CForEachSkinCollection, int> mOnChanging{this, &CForEachSkinCollection::OnSourceCountChanging};
    Core::TCommand<CForEachSkinCollection> mOnChanged{this, &CForEachSkinCollection::OnSourceCountChanged};
};

} // namespace Velmor::AppEngine
