/*
 * Builds each item of a model collection as a small model of its own by replaying recorded markup.
 * The factory keeps one slot per index: growing opens empty slots, a build fills one, detaching
 * empties it and shrinking deletes from the back. A build loads the parser state saved at
 * construction into a fresh parser and plays the content through a model factory whose parent is
 * the root model, which also publishes the item's objects in the root.
 */
#include "Velmor/AppEngine/CSkinModelCollectionItemFactory.h"

#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplate.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplateInstance.h"
#include "Velmor/AppEngine/ModelLoading.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"

namespace Velmor::AppEngine
{

namespace
{
// Root folder and current file, templates, variables and definitions.
constexpr int kAllParserState = 15;
} // namespace

CSkinModelCollectionItem::CSkinModelCollectionItem(ISkinModel& root, const char* itemId)
    : mRoot(root),
      mModel(std::make_unique<CSkinModel>(root.GetTimerProvider(), root.GetThreadInvoker(),
                                          root.GetCustomPropertyInitFactory(), nullptr)),
      mItemId(itemId != nullptr ? itemId : "")
{
}

CSkinModelCollectionItem::~CSkinModelCollectionItem()
{
    // The root holds pointers to objects that belong to mModel, so they are taken out here while
    // mModel is still alive; members are destroyed only after this body.
    Disconnect();
}

void CSkinModelCollectionItem::Disconnect()
{
    RemoveObjectsOfModel(mRoot, *mModel);
    mModel->DisconnectAll();
}

Runtime::IDynamicObject* CSkinModelCollectionItem::GetObject(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Item "a" asked for "gain" looks up "a.gain" in the item's own model, not in the root, so the
    // answer does not depend on the item still being registered there.
    return mModel->GetObjects().GetObject((mItemId + "." + name).c_str());
}

CSkinModelCollectionItemFactory::CSkinModelCollectionItemFactory(ISkinModel& root, IParsedTemplate* content,
                                                                 CSkinParser& parser,
                                                                 std::shared_ptr<CCollectionItemBudget> budget)
    : mRoot(root), mContent(content), mBudget(std::move(budget))
{
    // Taken once, so later changes in the caller's parser do not reach items built afterwards.
    const std::unique_ptr<CSkinParser::CPublicState> state(parser.CreatePublicState(kAllParserState));
    (void)state->SerializeTo(mParserState);
}

CSkinModelCollectionItemFactory::~CSkinModelCollectionItemFactory()
{
    // Newest first, as they were built.
    for (auto slot = mSlots.rbegin(); slot != mSlots.rend(); ++slot)
        delete *slot;
}

void CSkinModelCollectionItemFactory::Grow(int delta)
{
    if (delta >= 1)
        mSlots.resize(mSlots.size() + static_cast<std::size_t>(delta), nullptr);
}

void CSkinModelCollectionItemFactory::Shrink(int delta)
{
    // Shrink(-2) on five slots deletes the last two and leaves three; zero or a positive delta
    // does nothing, and the loop stops early when no slot is left.
    for (; delta < 0 && !mSlots.empty(); ++delta)
    {
        delete mSlots.back();
        mSlots.pop_back();
    }
}

DataModel::ICollectionItem* CSkinModelCollectionItemFactory::DetachItem(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    DataModel::ICollectionItem* item = mSlots[static_cast<std::size_t>(index)];
    // The slot stays, empty, so the count and the other indices hold; the destructor and Shrink no
    // longer see the item, which is now the caller's to delete.
    mSlots[static_cast<std::size_t>(index)] = nullptr;
    return item;
}

DataModel::ICollectionItem* CSkinModelCollectionItemFactory::GetItem(int index)
{
    return index < 0 || index >= GetCount() ? nullptr : mSlots[static_cast<std::size_t>(index)];
}

bool CSkinModelCollectionItemFactory::CreateItem(int index, const char* itemId,
                                                 const Containers::IConstNamedAttributes& variables)
{
    return Build(index, itemId, variables, false);
}

bool CSkinModelCollectionItemFactory::CreatePrototypeItem(int index, const char* itemId,
                                                          const Containers::IConstNamedAttributes& variables)
{
    return Build(index, itemId, variables, true);
}

bool CSkinModelCollectionItemFactory::Build(int index, const char* itemId,
                                            const Containers::IConstNamedAttributes& variables, bool trial)
{
    if (index < 0 || index >= GetCount() || mContent == nullptr)
        return false;
    auto item = std::make_unique<CSkinModelCollectionItem>(mRoot, itemId);
    // The item's messages stay in its own log and go with it.
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    {
        const std::unique_ptr<CSkinParser::CPublicState> state(parser.CreatePublicState(kAllParserState));
        (void)state->DeSerializeFrom(mParserState);
    }
    bool ok = false;
    {
        CSkinModelFactory factory(&log, &parser, &item->GetItemModel(), &mRoot);
        factory.SetItemBudget(mBudget);
        ok = factory.BeginItemModel(trial);
        const std::unique_ptr<IParsedTemplateInstance> instance(mContent->CreateInstance(variables, &parser));
        ok = instance != nullptr && instance->Play() && ok;
        // The call stands left of "&& ok", so the model is built even after a failed replay and
        // its own errors are logged too.
        ok = factory.BuildItemModel() && ok;
    }
    // The new item takes the slot even when ok is false; only the return value tells of the
    // failure. A message of kind 0 counts as one although every step returned true.
    delete mSlots[static_cast<std::size_t>(index)];
    mSlots[static_cast<std::size_t>(index)] = item.release();
    return ok && log.GetMessageCount(0) == 0;
}

} // namespace Velmor::AppEngine
