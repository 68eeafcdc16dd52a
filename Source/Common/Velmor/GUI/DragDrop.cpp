/*
 * Carries drags from sources to targets as bit sets of operations. A source announces what it
 * allows, a target answers with one operation picked from the offer and from what its receivers
 * accept, and the source is told the final one when the drag ends. The tracker stands between the
 * dragging messages and the targets: it remembers one current target and turns a change into a
 * leave followed by an enter. Providers, receivers, commands and targets are held as plain
 * pointers, so they must outlive their use here.
 */
#include "Velmor/GUI/DragDrop.h"

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/IEvent.h"

namespace Velmor::GUI
{

// A key counts only if its operation is a candidate: move and copy (3) with Ctrl held still gives
// move, and with Alt gives copy. With both keys held and all three operations available, Alt wins.
std::int32_t ChooseDragOperation(std::int32_t candidates, bool alt, bool ctrl)
{
    using namespace DragDropOperation;
    if ((candidates & kCopy) != 0 && alt)
        return kCopy;
    if ((candidates & kLink) != 0 && ctrl)
        return kLink;
    for (std::int32_t operation : {kMove, kCopy, kLink})
        if ((candidates & operation) != 0)
            return operation;
    return kNone;
}

// ---- source

std::vector<std::string> CDragDropSourceBase::GetSupportedTypes()
{
    std::vector<std::string> types;
    for (const auto& entry : mProviders)
        types.push_back(entry.first);
    return types;
}

bool CDragDropSourceBase::SaveDataForType(System::IClipboard& clipboard, const char* type)
{
    if (type == nullptr)
        return false;
    auto found = mProviders.find(type);
    return found != mProviders.end() && found->second != nullptr && found->second->SaveDataForType(clipboard, type);
}

bool CDragDropSourceBase::HasDataForType(const char* type)
{
    if (type == nullptr)
        return false;
    auto found = mProviders.find(type);
    return found != mProviders.end() && found->second != nullptr;
}

bool CDragDropSourceBase::AddDataProvider(IClipboardDataProvider& provider)
{
    bool added = false;
    // emplace stands before the ||, so it runs for the remaining types too once one was added.
    for (const std::string& type : provider.GetSupportedTypes())
        added = mProviders.emplace(type, &provider).second || added;
    return added;
}

void CDragDropSourceBase::SetOperation(std::int32_t operation)
{
    if (operation == mOperation)
        return;
    mOperation = operation;
    mOperationEvent.Notify();
}

void CDragDropSourceBase::SetDragging(bool dragging)
{
    if (dragging == mDragging)
        return;
    mDragging = dragging;
    mDraggingEvent.Notify();
}

std::int32_t CDragDropSourceBase::OnDragStart(IMouseEvent&)
{
    SetOperation(0);
    SetDragging(true);
    return mAllowed;
}

std::int32_t CDragDropSourceBase::SetDragOperation(std::int32_t operation)
{
    SetOperation(operation);
    return 0;
}

void CDragDropSourceBase::OnDragEnd(std::int32_t operation)
{
    SetOperation(operation);
    if (operation == DragDropOperation::kMove && (mAllowed & DragDropOperation::kMove) != 0)
    {
        // Runs over a copy, so a command may add further move commands without breaking the loop;
        // those wait for the next move.
        const std::vector<Core::ICommand*> commands = mMoveCommands;
        for (Core::ICommand* command : commands)
            command->Execute();
    }
    // Dragging ends before the operation goes back to 0, so listeners to that change can still
    // read how the drag ended.
    SetDragging(false);
    SetOperation(0);
}

// ---- target

std::vector<std::string> CDragDropTargetBase::GetSupportedTypes()
{
    return std::vector<std::string>(mTypes.begin(), mTypes.end());
}

bool CDragDropTargetBase::AddReceiver(IClipboardDataReceiver& receiver, std::int32_t operations)
{
    mReceivers.emplace_back(&receiver, operations);
    for (const std::string& type : receiver.GetSupportedTypes())
        mTypes.insert(type);
    return true;
}

std::int32_t CDragDropTargetBase::Choose(System::IClipboard& data, IMouseEvent& event, std::int32_t offered)
{
    std::int32_t accepted = 0;
    // Joins the operations of the receivers that can load the data: one taking copy (1) and one
    // taking move (2) give 3, and an offer of move alone then leaves 2.
    for (const auto& receiver : mReceivers)
        if (receiver.first->CanLoadData(data))
            accepted |= receiver.second;
    return ChooseDragOperation(offered & accepted, event.IsKeyDown(kModifierAlt), event.IsKeyDown(kModifierCtrl));
}

void CDragDropTargetBase::SetOperation(std::int32_t operation)
{
    if (operation == mOperation)
        return;
    mOperation = operation;
    mOperationEvent.Notify();
}

void CDragDropTargetBase::SetDraggingOver(bool over)
{
    if (over == mDraggingOver)
        return;
    mDraggingOver = over;
    mDraggingOverEvent.Notify();
}

std::int32_t CDragDropTargetBase::Track(System::IClipboard& data, IMouseEvent& event, std::int32_t offered)
{
    const std::int32_t operation = Choose(data, event, offered);
    SetOperation(operation);
    if (operation != 0)
        SetDraggingOver(true);
    return operation;
}

std::int32_t CDragDropTargetBase::OnDragEnter(System::IClipboard& data, IMouseEvent& event, std::int32_t offered)
{
    return Track(data, event, offered);
}

std::int32_t CDragDropTargetBase::OnDragOver(System::IClipboard& data, IMouseEvent& event, std::int32_t offered)
{
    return Track(data, event, offered);
}

std::int32_t CDragDropTargetBase::OnPrepareDrop(System::IClipboard& data, IMouseEvent& event, std::int32_t offered)
{
    return Track(data, event, offered);
}

void CDragDropTargetBase::OnDragLeave()
{
    SetOperation(0);
    SetDraggingOver(false);
}

std::int32_t CDragDropTargetBase::OnDrop(System::IClipboard& data, IMouseEvent& event, std::int32_t offered)
{
    // What the receivers that load accept, as during the drag: a drop that only copied never
    // reports a move, which would make the source delete the original.
    std::int32_t accepted = 0;
    bool loaded = false;
    // Each matching receiver loads, not just the first. With copy and move offered (3), a copy
    // receiver that loads and a move receiver that fails leave accepted at 1, so copy is reported.
    for (const auto& receiver : mReceivers)
    {
        // A receiver none of whose operations is on offer takes nothing: the drop would report
        // no operation although it changed something.
        if ((receiver.second & offered) == 0 || !receiver.first->CanLoadData(data))
            continue;
        if (receiver.first->LoadData(data))
        {
            loaded = true;
            accepted |= receiver.second;
        }
    }
    // A receiver that loaded shares at least one bit with the offer, so after a load the result is
    // not 0.
    const std::int32_t result =
        loaded ? ChooseDragOperation(offered & accepted, event.IsKeyDown(kModifierAlt), event.IsKeyDown(kModifierCtrl)) : 0;
    SetOperation(result);
    SetDraggingOver(false);
    SetOperation(0);
    return result;
}

// ---- registries and tracker

IDragDropSource* FindDragSource(const TDragDropList<IDragDropSource>& list, Core::C2DPoint point)
{
    const auto& items = list.GetItems();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if ((*it)->CanDragAt(point))
            return *it;
    return nullptr;
}

IDragDropTarget* FindAcceptingDropTarget(const TDragDropList<IDragDropTarget>& list, Core::C2DPoint point)
{
    const auto& items = list.GetItems();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if ((*it)->AcceptsDropAt(point))
            return *it;
    return nullptr;
}

// The entered flag tells a target that refuses on entry (0) from one that was current already
// (also 0). The old target leaves before the new one enters, and a null target only causes the
// leave.
std::int32_t CDropTracker::Switch(IDragDropTarget* target, System::IClipboard& data, IMouseEvent& event, std::int32_t offered,
                                  bool& entered)
{
    entered = false;
    if (target == mCurrent)
        return 0;
    if (mCurrent != nullptr)
        mCurrent->OnDragLeave();
    mCurrent = target;
    entered = true;
    return target != nullptr ? target->OnDragEnter(data, event, offered) : 0;
}

std::int32_t CDropTracker::Enter(IDragDropTarget* target, System::IClipboard& data, IMouseEvent& event, std::int32_t offered)
{
    // Unlike Switch, a target that is still current is entered again, without a leave in between.
    if (target != mCurrent && mCurrent != nullptr)
        mCurrent->OnDragLeave();
    mCurrent = target;
    return target != nullptr ? target->OnDragEnter(data, event, offered) : 0;
}

std::int32_t CDropTracker::Over(IDragDropTarget* target, System::IClipboard& data, IMouseEvent& event, std::int32_t offered)
{
    bool entered = false;
    const std::int32_t result = Switch(target, data, event, offered, entered);
    // A target just entered has answered for this message, so it gets no OnDragOver on top.
    if (entered)
        return result;
    return mCurrent != nullptr ? mCurrent->OnDragOver(data, event, offered) : 0;
}

void CDropTracker::Exit()
{
    if (mCurrent != nullptr)
        mCurrent->OnDragLeave();
    mCurrent = nullptr;
}

std::int32_t CDropTracker::Prepare(IDragDropTarget* target, System::IClipboard& data, IMouseEvent& event, std::int32_t offered)
{
    // A target not yet current is entered first, so it sees OnDragEnter before OnPrepareDrop. The
    // answer to that entry is not used.
    bool entered = false;
    Switch(target, data, event, offered, entered);
    if (mCurrent == nullptr)
        return 0;
    const std::int32_t result = mCurrent->OnPrepareDrop(data, event, offered);
    if (result == 0)
        mCurrent = nullptr;
    return result;
}

std::int32_t CDropTracker::Drop(IDragDropTarget* target, System::IClipboard& data, IMouseEvent& event, std::int32_t offered)
{
    bool entered = false;
    Switch(target, data, event, offered, entered);
    if (mCurrent == nullptr)
        return 0;
    // mCurrent is cleared before the call, so the tracker no longer holds the target if the drop
    // makes it go away, and a following Exit sends it no leave.
    IDragDropTarget* current = mCurrent;
    mCurrent = nullptr;
    return current->OnDrop(data, event, offered);
}

// Only compares the pointer and calls nothing on the target, so a target being destroyed can pass
// itself.
void CDropTracker::Forget(IDragDropTarget* target)
{
    if (target == mCurrent)
        mCurrent = nullptr;
}

} // namespace Velmor::GUI
