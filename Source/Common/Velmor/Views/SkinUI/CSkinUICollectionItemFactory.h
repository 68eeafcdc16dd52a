#pragma once

#include "Velmor/AppEngine/ISkinCollectionItemFactory.h"
#include "Velmor/Views/SkinUI/CGUISkinData.h"
#include "Velmor/Views/SkinUI/CSkinUIElementsHandler.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Groups/ICollectionItem.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmor::AppEngine
{

class CCollectionItemBudget;
class CSkinParser;
class IParsedTemplate;

/** One item of a collection written in a skin: the skin data its copy of the content is built
    into, whose model's objects are also registered, not owned, in the enclosing model until the
    item is disconnected. [main thread] */
class CSkinUICollectionItem final : public DataModel::ICollectionItem
{
public:
    CSkinUICollectionItem(ISkinUI& enclosing, const char* itemId);
    ~CSkinUICollectionItem() override;
    CSkinUICollectionItem(const CSkinUICollectionItem&) = delete;
    CSkinUICollectionItem& operator=(const CSkinUICollectionItem&) = delete;

    /** Takes the item's objects out of the enclosing model and its widgets out of the layout;
        both are released with the item. */
    void Disconnect() override;
    Runtime::IDynamicObject* GetObject(const char* name) override;
    CGUISkinData& GetSkinData() { return mSkinData; }
    /** What the item's build logged when it failed, one entry a line; empty otherwise. */
    const std::string& GetReport() const { return mReport; }
    void SetReport(std::string report) { mReport = std::move(report); }

private:
    ISkinUI& mEnclosing;
    CoreUtilities::CMemMessageLog mLog;
    CGUISkinData mSkinData;
    std::string mItemId;
    std::string mReport;
    bool mConnected = true;
};

/** Builds the items of a COLLECTION or FOREACH of a skin: each item replays the recorded content
    into a fresh parser and element handler over skin data of its own, in place where the element
    stood: the first from the context at the element's end, every later one from where the
    previous item's build ended. [main thread] */
class CSkinUICollectionItemFactory final : public ISkinCollectionItemFactory
{
public:
    /** Takes the content; keeps the parser's root folder and current file as they are now. */
    CSkinUICollectionItemFactory(ISkinUI& enclosing, IParsedTemplate* content, CSkinParser& parser,
                                 const CSkinUIElementsHandler::CHandlerState& context,
                                 std::shared_ptr<CCollectionItemBudget> budget);
    ~CSkinUICollectionItemFactory() override;
    CSkinUICollectionItemFactory(const CSkinUICollectionItemFactory&) = delete;
    CSkinUICollectionItemFactory& operator=(const CSkinUICollectionItemFactory&) = delete;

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
    ISkinModel& GetModel() override;

private:
    struct SSlot
    {
        CSkinUICollectionItem* item = nullptr;
        /** Where the item's build ended: the next item starts there. */
        CSkinUIElementsHandler::CHandlerState end;
        bool built = false;
    };
    bool Build(int index, const char* itemId, const Containers::IConstNamedAttributes& variables, bool trial);

    ISkinUI& mEnclosing;
    std::unique_ptr<IParsedTemplate> mContent;
    Serialization::CMemDataObject mParserState;
    CSkinUIElementsHandler::CHandlerState mContext;
    std::shared_ptr<CCollectionItemBudget> mBudget;
    std::vector<SSlot> mSlots;
};

} // namespace Velmor::AppEngine
