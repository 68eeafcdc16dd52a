/*
 * Builds a collection's items from one recorded template, each into skin data of its own, and
 * keeps them in a row of slots. The caller adds slots with Grow, fills them by index and drops
 * them from the back with Shrink. Both ways of filling a slot end in Build, which replays the
 * template through a new parser. A full build also stores the handler state it ended in, from
 * which the next index starts, so items that follow one another in the layout must be built in
 * ascending order.
 */
#include "Velmor/Views/SkinUI/CSkinUICollectionItemFactory.h"

#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplate.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplateInstance.h"
#include "Velmor/AppEngine/ModelLoading.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/GUI/SkinLoadingReport.h"

namespace Velmor::AppEngine
{

namespace
{
// The root folder and current file only: relative paths in the content resolve as in the skin.
constexpr int kPathParserState = 1;
} // namespace

CSkinUICollectionItem::CSkinUICollectionItem(ISkinUI& enclosing, const char* itemId)
    : mEnclosing(enclosing),
      mSkinData(enclosing.GetSkinModel().GetTimerProvider(), enclosing.GetSkinModel().GetThreadInvoker(),
                enclosing.GetSkinModel().GetCustomPropertyInitFactory(), &mLog),
      mItemId(itemId != nullptr ? itemId : "")
{
    mSkinData.SetScaleFactor(enclosing.GetScaleFactor());
    mSkinData.SetGUIContext(enclosing.GetGUIContext());
}

CSkinUICollectionItem::~CSkinUICollectionItem()
{
    // Unregistering comes before Unload: the enclosing model holds the item's objects without
    // owning them and would otherwise keep pointers to released ones.
    Disconnect();
    mSkinData.Unload();
}

void CSkinUICollectionItem::Disconnect()
{
    if (!mConnected)
        return;
    // Cleared first, so that a second call, such as the destructor's after an explicit Disconnect,
    // returns at once.
    mConnected = false;
    RemoveObjectsOfModel(mEnclosing.GetSkinModel(), mSkinData.GetModel());
    // Released only with the item: the widgets of other items may still hold these objects.
    mSkinData.Disconnect();
}

Runtime::IDynamicObject* CSkinUICollectionItem::GetObject(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Objects are looked up under the item id, a dot and their name: id "row3" and name "title"
    // give "row3.title".
    return mSkinData.GetModel().GetObjects().GetObject((mItemId + "." + name).c_str());
}

CSkinUICollectionItemFactory::CSkinUICollectionItemFactory(ISkinUI& enclosing, IParsedTemplate* content,
                                                           CSkinParser& parser,
                                                           const CSkinUIElementsHandler::CHandlerState& context,
                                                           std::shared_ptr<CCollectionItemBudget> budget)
    : mEnclosing(enclosing), mContent(content), mContext(context), mBudget(std::move(budget))
{
    mContext.fontEscapement = 0.0;
    // Saved now because the parser belongs to the caller and may move on; Build restores this
    // state into each item's parser.
    const std::unique_ptr<CSkinParser::CPublicState> state(parser.CreatePublicState(kPathParserState));
    (void)state->SerializeTo(mParserState);
}

CSkinUICollectionItemFactory::~CSkinUICollectionItemFactory()
{
    // Newest first, as they were built.
    for (auto slot = mSlots.rbegin(); slot != mSlots.rend(); ++slot)
        delete slot->item;
}

ISkinModel& CSkinUICollectionItemFactory::GetModel()
{
    return mEnclosing.GetSkinModel();
}

void CSkinUICollectionItemFactory::Grow(int delta)
{
    if (delta >= 1)
        mSlots.resize(mSlots.size() + static_cast<std::size_t>(delta));
}

void CSkinUICollectionItemFactory::Shrink(int delta)
{
    // The delta is a negative count that climbs to zero: -2 removes the last two slots, and a
    // count beyond the slots stops when none are left.
    for (; delta < 0 && !mSlots.empty(); ++delta)
    {
        delete mSlots.back().item;
        mSlots.pop_back();
    }
}

DataModel::ICollectionItem* CSkinUICollectionItemFactory::DetachItem(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    SSlot& slot = mSlots[static_cast<std::size_t>(index)];
    DataModel::ICollectionItem* item = slot.item;
    // The caller now owns the item. The slot keeps its end state, so a later item can still be
    // placed after the detached one.
    slot.item = nullptr;
    return item;
}

DataModel::ICollectionItem* CSkinUICollectionItemFactory::GetItem(int index)
{
    return index < 0 || index >= GetCount() ? nullptr : mSlots[static_cast<std::size_t>(index)].item;
}

bool CSkinUICollectionItemFactory::CreateItem(int index, const char* itemId,
                                              const Containers::IConstNamedAttributes& variables)
{
    return Build(index, itemId, variables, false);
}

bool CSkinUICollectionItemFactory::CreatePrototypeItem(int index, const char* itemId,
                                                       const Containers::IConstNamedAttributes& variables)
{
    return Build(index, itemId, variables, true);
}

bool CSkinUICollectionItemFactory::Build(int index, const char* itemId,
                                         const Containers::IConstNamedAttributes& variables, bool trial)
{
    if (index < 0 || index >= GetCount() || mContent == nullptr)
        return false;
    auto item = std::make_unique<CSkinUICollectionItem>(mEnclosing, itemId);
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    {
        const std::unique_ptr<CSkinParser::CPublicState> state(parser.CreatePublicState(kPathParserState));
        (void)state->DeSerializeFrom(mParserState);
    }
    // What the item's links find missing in the enclosing model is the item's to report.
    IAppObjectsDictionary& enclosingObjects = mEnclosing.GetSkinModel().GetObjects();
    // The log is local to this call, so the previous one must be put back before returning; an
    // early return added in between would leave the dictionary with a dangling pointer.
    Core::IMessageLog* const enclosingLog = enclosingObjects.SetMessageLog(&log);
    bool ok = false;
    CSkinUIElementsHandler::CHandlerState end;
    if (trial)
    {
        // The prototype only declares the items' objects: no widget is built for it.
        CSkinModelFactory factory(&log, &parser, &item->GetSkinData().GetModel(), &mEnclosing.GetSkinModel());
        factory.SetItemBudget(mBudget);
        ok = factory.BeginItemModel(true);
        const std::unique_ptr<IParsedTemplateInstance> instance(mContent->CreateInstance(variables, &parser));
        // The earlier result is tested last, so the replay and the model build below run even
        // after a failure and can still log what they find.
        ok = instance != nullptr && instance->Play() && ok;
        ok = factory.BuildItemModel() && ok;
    }
    else
    {
        CSkinUIElementsHandler handler(&log, parser, item->GetSkinData(), &mEnclosing);
        handler.GetModelFactory().SetItemBudget(mBudget);
        handler.RegisterElements();
        // Each item follows the one before it, in the container the element stood in.
        const SSlot* previous = index > 0 ? &mSlots[static_cast<std::size_t>(index - 1)] : nullptr;
        // Index 2 starts where slot 1 ended; if slot 1 holds a prototype or was never built, it
        // starts from the element's context, not from slot 0's end.
        handler.ApplyHandlerState(previous != nullptr && previous->built ? previous->end : mContext);
        handler.SetShowRootCell(false);
        const Containers::CNamedAttributes none;
        ok = handler.BeginRoot(none, false);
        const std::unique_ptr<IParsedTemplateInstance> instance(mContent->CreateInstance(variables, &parser));
        ok = instance != nullptr && instance->Play() && ok;
        ok = handler.EndRoot() && ok;
        // Must be read before Reset empties the handler's stacks.
        handler.GetHandlerState(end);
        handler.Reset();
        // The registered elements work on the handler's build state, which is destroyed at the end
        // of this block while the parser lives on.
        parser.ClearElementHandlers();
    }
    enclosingObjects.SetMessageLog(enclosingLog);
    if (!trial)
        item->GetSkinData().SetLoaded(true);
    ok = ok && log.GetMessageCount(0) == 0;
    if (!ok)
    {
        std::string report;
        for (const auto& entry : log.GetEntries())
            report += std::string(entry.type == 0 ? "Error: " : entry.type == 1 ? "Warning: " : "") +
                      entry.text.GetString() + "\n";
        item->SetReport(std::move(report));
        if (const GUI::CGUIContext* context = mEnclosing.GetGUIContext(); context != nullptr)
            GUI::ShowSkinLoadingReport(*context, log, true, false, itemId);
    }
    SSlot& slot = mSlots[static_cast<std::size_t>(index)];
    delete slot.item;
    slot.item = item.release();
    slot.end = end;
    // A failed full build counts as built too: its item stays in the slot with the report, and the
    // next one continues from its end.
    slot.built = !trial;
    return ok;
}

} // namespace Velmor::AppEngine
