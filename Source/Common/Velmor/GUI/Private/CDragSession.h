#pragma once

#include "Velmor/GUI/DragDrop.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

namespace Velmor::GUI::Private
{

/** The drag sources and drop targets of one native widget, with its drop tracker and the source
    pressed on. */
class CDragDropHandler
{
public:
    TDragDropList<IDragDropSource>& GetSources() { return mSources; }
    TDragDropList<IDragDropTarget>& GetTargets() { return mTargets; }
    CDropTracker& GetTracker() { return mTracker; }

    /** A left press over a source makes it the current one. */
    void OnMouseDown(IMouseEvent& event);
    void OnMouseUp() { mCurrentSource = nullptr; }
    IDragDropSource* GetCurrentSource() const { return mCurrentSource; }
    Core::C2DPoint GetPressPoint() const { return mPressPoint; }
    /** Forgets a source or target that leaves the lists, current or not. */
    void Forget(IDragDropSource* source, IDragDropTarget* target);

private:
    TDragDropList<IDragDropSource> mSources;
    TDragDropList<IDragDropTarget> mTargets;
    CDropTracker mTracker;
    IDragDropSource* mCurrentSource = nullptr;
    Core::C2DPoint mPressPoint;
};

/** A drag inside this process, driven by the mouse: it starts when a left drag from a pressed
    source goes more than 2 pixels from the press point, carries the source's data for all its
    types in a clipboard, offers the source's allowed operations to the targets under the mouse,
    and reports the final operation to the source. Drags from other applications come with the
    display backends that have them. */
class CDragSession
{
public:
    static constexpr int kStartDistance = 2;

    /** Answers whether a drag started (the handler's current source allowed some operation). */
    bool OnMouseDragged(CDragDropHandler& handler, IMouseEvent& event);
    bool IsActive() const { return mSource != nullptr || mExternalData != nullptr; }
    std::int32_t GetOffered() const { return mOffered; }
    System::IClipboard& GetData() { return mExternalData != nullptr ? *mExternalData : mData; }
    /** A drag from another application: no source of this process hears of it; the data (not
        owned, kept by the caller until the drag ends) and the operations are the other
        application's; again during its drag, they replace the earlier (the drop brings the bytes).
        Ignored while a drag of this process is active. */
    void BeginExternal(System::IClipboard& data, std::int32_t offered);

    /** The mouse moved over a widget (null: over none); answers the operation its target takes. */
    std::int32_t Move(CDragDropHandler* over, IMouseEvent& event);
    /** The button was released over a widget (null: none): drops, ends the source's drag with the
        operation done and answers it. */
    std::int32_t Release(CDragDropHandler* over, IMouseEvent& event);
    /** Ends without a drop (Escape, the source's widget going away). */
    void Cancel();
    /** A widget's handler or a source goes away: the session no longer reaches it. */
    void Forget(CDragDropHandler* handler, IDragDropSource* source);

private:
    void LeaveCurrent();

    IDragDropSource* mSource = nullptr;
    std::int32_t mOffered = 0;
    System::CMemoryClipboard mData;
    System::IClipboard* mExternalData = nullptr;
    CDragDropHandler* mOver = nullptr;
};

} // namespace Velmor::GUI::Private
