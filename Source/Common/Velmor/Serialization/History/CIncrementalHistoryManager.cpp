/*
 * Keeps the undo history of one target as a row of snapshots, each created with the one before it
 * as parent, and mCurrent marking the state the target is in. SaveState adds a snapshot after
 * mCurrent, while Undo and Redo move mCurrent one place through Restore and load the target from
 * there. The end position means that there is no snapshot yet. While mRestoring is set, calls that
 * would change the history return at once.
 */
#include "Velmor/Serialization/History/CIncrementalHistoryManager.h"

#include "Velmor/Serialization/Documents/CIncrementalMemDataObject.h"
#include "Velmor/Serialization/ISerializable.h"

#include <iterator>

namespace Velmor::Serialization
{

CIncrementalHistoryManager::CIncrementalHistoryManager(ISerializable* target)
    : mCurrent(mSnapshots.end()), mTarget(target)
{
    mContext.SetValue("ApplicativeContext", "Undo");
}

CIncrementalHistoryManager::~CIncrementalHistoryManager()
{
    // Clear returns early while this is set.
    mRestoring = false;
    Clear();
}

// The cast must come before the pointer turns into void*, as a base may lie at another address
// than the whole object.
const void* CIncrementalHistoryManager::GetSnapshotContext() const noexcept
{
    // Readers of the context see the read-only named attributes.
    return static_cast<const Containers::IConstNamedAttributes*>(&mContext);
}

const CIncrementalMemDataObject* CIncrementalHistoryManager::GetCurrentSnapshot() const
{
    return mCurrent == mSnapshots.end() ? nullptr : mCurrent->get();
}

// The first snapshot is only the starting state: undo needs a second one.
bool CIncrementalHistoryManager::CanUndo() const
{
    return mCurrent != mSnapshots.end() && mCurrent != mSnapshots.begin();
}

bool CIncrementalHistoryManager::CanRedo() const
{
    return mCurrent != mSnapshots.end() && std::next(mCurrent) != mSnapshots.end();
}

bool CIncrementalHistoryManager::IsRestoring() const
{
    return mRestoring;
}

Core::IEventProvider* CIncrementalHistoryManager::GetCanRedoChangedEventProvider()
{
    return &mCanRedoChanged;
}

Core::IEventProvider* CIncrementalHistoryManager::GetCanUndoChangedEventProvider()
{
    return &mCanUndoChanged;
}

Core::IEventProvider* CIncrementalHistoryManager::GetStateSavedEventProvider()
{
    return &mStateSaved;
}

void CIncrementalHistoryManager::SaveState()
{
    const bool couldRedo = CanRedo();
    const bool couldUndo = CanUndo();
    if (mTarget == nullptr || mMaxDepth == 0 || mRestoring)
        return;
    CIncrementalMemDataObject* parent = mCurrent == mSnapshots.end() ? nullptr : mCurrent->get();
    auto snapshot = std::make_unique<CIncrementalMemDataObject>(parent, false, GetSnapshotContext());
    mTarget->SerializeTo(*snapshot); // a failing target still gets what it wrote recorded
    // Returning before the erase below keeps the redo steps when nothing changed.
    if (snapshot->IsUnchanged())
        return;

    // The new snapshot was written against mCurrent, so it must directly follow it.
    if (mCurrent != mSnapshots.end())
        mSnapshots.erase(std::next(mCurrent), mSnapshots.end());
    // Counted after the redo steps are gone; -1 means no bound. With a depth of 3 and 3 snapshots,
    // the fourth pushes out the oldest, leaving two undo steps.
    const bool full = mMaxDepth != -1 && GetCount() >= mMaxDepth;
    mSnapshots.push_back(std::move(snapshot));
    mCurrent = std::prev(mSnapshots.end());
    if (full)
    {
        mSnapshots.pop_front();
        // Its parent has just been destroyed.
        mSnapshots.front()->SetParent(nullptr);
    }

    mStateSaved.Notify();
    if (!couldUndo && CanUndo())
        mCanUndoChanged.Notify();
    if (couldRedo)
        mCanRedoChanged.Notify();
}

// The caller has checked that the neighbour exists. After an undo, redo is always possible, so its
// event fires only if it was not before (could); undo was possible, so its event fires only if the
// first snapshot is reached. Redo mirrors this.
void CIncrementalHistoryManager::Restore(int direction)
{
    const bool could = direction < 0 ? CanRedo() : CanUndo();
    // Stays set until the events are sent, so a SaveState, Undo or Clear called by the target or a
    // listener has no effect.
    mRestoring = true;
    const auto from = mCurrent;
    mCurrent = direction < 0 ? std::prev(mCurrent) : std::next(mCurrent);
    if (mIncrementalRestore)
    {
        CIncrementalMemDataObject difference(GetSnapshotContext());
        CIncrementalMemDataObject::BuildDifference(**from, **mCurrent, difference);
        // The history moves whatever the target makes of the step: a value it cannot read keeps
        // its current one, and the next undo or redo starts from the stored step again.
        (void)mTarget->DeSerializeFrom(difference);
    }
    else
    {
        (void)mTarget->DeSerializeFrom(**mCurrent);
    }
    if (direction < 0)
    {
        if (!CanUndo())
            mCanUndoChanged.Notify();
        if (!could)
            mCanRedoChanged.Notify();
    }
    else
    {
        if (!CanRedo())
            mCanRedoChanged.Notify();
        if (!could)
            mCanUndoChanged.Notify();
    }
    mRestoring = false;
}

void CIncrementalHistoryManager::Undo()
{
    if (!CanUndo() || mTarget == nullptr || mRestoring)
        return;
    Restore(-1);
}

void CIncrementalHistoryManager::Redo()
{
    if (!CanRedo() || mTarget == nullptr || mRestoring)
        return;
    Restore(+1);
}

void CIncrementalHistoryManager::UpdateState()
{
    if (mTarget == nullptr || mRestoring)
        return;
    if (mCurrent == mSnapshots.end())
    {
        SaveState();
        return;
    }
    CIncrementalMemDataObject& snapshot = **mCurrent;
    // Rewrites the current snapshot in place: no step is added and no event is sent.
    snapshot.RemoveAll();
    snapshot.ResetUnchanged();
    mTarget->SerializeTo(snapshot);
}

void CIncrementalHistoryManager::Clear()
{
    if (mRestoring)
        return;
    const bool couldRedo = CanRedo();
    const bool couldUndo = CanUndo();
    // Newest first, so that no snapshot outlives the one it was written against.
    while (!mSnapshots.empty())
        mSnapshots.pop_back();
    // Reset before the events, so that listeners already see an empty history.
    mCurrent = mSnapshots.end();
    if (couldRedo)
        mCanRedoChanged.Notify();
    if (couldUndo)
        mCanUndoChanged.Notify();
}

} // namespace Velmor::Serialization
