#pragma once

#include "Velmor/AppEngine/ISkinCollectionItemFactory.h"
#include "Velmor/DataModel/Groups/ICollectionItem.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmor::AppEngine
{

class CCollectionItemBudget;
class CSkinModel;
class CSkinParser;
class IParsedTemplate;

/** One item of a model collection: a model of its own whose objects are also registered, not
    owned, in the root model until the item is disconnected. */
class CSkinModelCollectionItem final : public DataModel::ICollectionItem
{
public:
    CSkinModelCollectionItem(ISkinModel& root, const char* itemId);
    ~CSkinModelCollectionItem() override;
    CSkinModelCollectionItem(const CSkinModelCollectionItem&) = delete;
    CSkinModelCollectionItem& operator=(const CSkinModelCollectionItem&) = delete;

    /** Takes the item's objects out of the root model and disconnects them. */
    void Disconnect() override;
    Runtime::IDynamicObject* GetObject(const char* name) override;
    CSkinModel& GetItemModel() { return *mModel; }

private:
    ISkinModel& mRoot;
    std::unique_ptr<CSkinModel> mModel;
    std::string mItemId;
};

/** Builds model collection items by replaying the recorded content into a fresh parser and model
    factory per item, with the parser state of the end element. */
class CSkinModelCollectionItemFactory final : public ISkinCollectionItemFactory
{
public:
    /** Takes the content; snapshots the parser's state now. */
    CSkinModelCollectionItemFactory(ISkinModel& root, IParsedTemplate* content, CSkinParser& parser,
                                    std::shared_ptr<CCollectionItemBudget> budget);
    ~CSkinModelCollectionItemFactory() override;
    CSkinModelCollectionItemFactory(const CSkinModelCollectionItemFactory&) = delete;
    CSkinModelCollectionItemFactory& operator=(const CSkinModelCollectionItemFactory&) = delete;

    int GetCount() const override { return static_cast<int>(mSlots.size()); }
    void BeginUpdate() override {}
    void Grow(int delta) override;
    bool CreateItem(int index, const char* itemId, const Containers::IConstNamedAttributes& variables) override;
    bool CreatePrototypeItem(int index, const char* itemId,
                             const Containers::IConstNamedAttributes& variables) override;
    DataModel::ICollectionItem* DetachItem(int index) override;
    DataModel::ICollectionItem* GetItem(int index) override;
    void Shrink(int delta) override;
    void EndUpdate(bool) override {}
    ISkinModel& GetModel() override { return mRoot; }

private:
    bool Build(int index, const char* itemId, const Containers::IConstNamedAttributes& variables, bool trial);

    ISkinModel& mRoot;
    std::unique_ptr<IParsedTemplate> mContent;
    Serialization::CMemDataObject mParserState;
    std::shared_ptr<CCollectionItemBudget> mBudget;
    std::vector<CSkinModelCollectionItem*> mSlots;
};

} // namespace Velmor::AppEngine
