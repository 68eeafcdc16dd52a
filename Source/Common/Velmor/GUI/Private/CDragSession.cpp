/*
 * Carries a drag from the press on a source to the drop on a target. The handler remembers the
 * pressed source and the press point; OnMouseDragged turns them into an active session once the
 * mouse has gone far enough, Move then feeds the tracker of the widget under the mouse, and
 * Release or Cancel ends the drag. The session and its handlers hold plain pointers to sources,
 * targets and each other, so whatever goes away must first be passed to Forget.
 */
#include "Velmor/GUI/Private/CDragSession.h"

#include "Velmor/GUI/IEvent.h"

#include <cstdlib>

namespace Velmor::GUI::Private
{

void CDragDropHandler::OnMouseDown(IMouseEvent& event)
{
    if (!mSources.IsEmpty() && event.IsButtonDown(0))
        mCurrentSource = FindDragSource(mSources, event.GetPosition());
    mPressPoint = event.GetPosition();
}

void CDragDropHandler::Forget(IDragDropSource* source, IDragDropTarget* target)
{
    if (source != nullptr && source == mCurrentSource)
        mCurrentSource = nullptr;
    if (target != nullptr)
        mTracker.Forget(target);
}

bool CDragSession::OnMouseDragged(CDragDropHandler& handler, IMouseEvent& event)
{
    IDragDropSource* source = handler.GetCurrentSource();
    if (IsActive() || source == nullptr || !event.IsButtonDown(0))
        return false;
    const Core::C2DPoint position = event.GetPosition();
    const Core::C2DPoint press = handler.GetPressPoint();
    // Both axes must stay within the distance for the press to remain a click: from (10, 10), a
    // move to (12, 8) does nothing, while (13, 10) starts the drag.
    if (std::abs(position.x - press.x) <= kStartDistance && std::abs(position.y - press.y) <= kStartDistance)
        return false;
    const std::int32_t allowed = source->OnDragStart(event);
    handler.OnMouseUp(); // the press is used up, whether a drag starts or not
    if (allowed == 0)
    {
        source->OnDragEnd(0); // no drag: the source must not stay dragging
        return false;
    }
    // Within the process the data is written at once, for every type the source has.
    mData.Clear();
    for (const std::string& type : source->GetSupportedTypes())
        source->SaveDataForType(mData, type.c_str());
    // Set only after the data is complete, because a non-null source is what makes the session
    // active.
    mSource = source;
    mOffered = allowed;
    return true;
}

void CDragSession::BeginExternal(System::IClipboard& data, std::int32_t offered)
{
    if (mSource != nullptr)
        return;
    mExternalData = &data;
    mOffered = offered;
}

void CDragSession::LeaveCurrent()
{
    if (mOver != nullptr)
        mOver->GetTracker().Exit();
    mOver = nullptr;
}

std::int32_t CDragSession::Move(CDragDropHandler* over, IMouseEvent& event)
{
    if (!IsActive())
        return 0;
    // The old widget's tracker is left before the new one is entered, so two widgets never both
    // count as under the drag.
    if (over != mOver)
        LeaveCurrent();
    mOver = over;
    if (over == nullptr)
        return 0;
    IDragDropTarget* target = FindAcceptingDropTarget(over->GetTargets(), event.GetPosition());
    const std::int32_t operation = over->GetTracker().Over(target, GetData(), event, mOffered);
    if (mSource != nullptr)
        mSource->SetDragOperation(operation);
    return operation;
}

std::int32_t CDragSession::Release(CDragDropHandler* over, IMouseEvent& event)
{
    if (!IsActive())
        return 0;
    if (over != mOver)
        LeaveCurrent();
    std::int32_t operation = 0;
    if (over != nullptr)
    {
        IDragDropTarget* target = FindAcceptingDropTarget(over->GetTargets(), event.GetPosition());
        // Prepare has the last word before the drop: on 0 nothing is dropped and the source hears
        // operation 0.
        if (over->GetTracker().Prepare(target, GetData(), event, mOffered) != 0)
            operation = over->GetTracker().Drop(target, GetData(), event, mOffered);
        else if (target != nullptr)
            target->OnDragLeave(); // the tracker let it go without a leave
    }
    mOver = nullptr;
    // The session is cleared before the source is told, so a handler that calls back in finds no
    // active drag, and a Cancel from there cannot end it twice.
    IDragDropSource* source = mSource;
    mSource = nullptr;
    mExternalData = nullptr;
    mOffered = 0;
    if (source != nullptr)
        source->OnDragEnd(operation);
    return operation;
}

void CDragSession::Forget(CDragDropHandler* handler, IDragDropSource* source)
{
    // The tracker is not told to exit and the source gets no OnDragEnd, since the object behind
    // the pointer is going away.
    if (handler != nullptr && handler == mOver)
        mOver = nullptr;
    if (source != nullptr && source == mSource)
    {
        mSource = nullptr;
        mOffered = 0;
    }
}

void CDragSession::Cancel()
{
    if (!IsActive())
        return;
    LeaveCurrent();
    IDragDropSource* source = mSource;
    mSource = nullptr;
    mExternalData = nullptr;
    mOffered = 0;
    if (source != nullptr)
        source->OnDragEnd(0);
}

} // namespace Velmor::GUI::Private
