#pragma once

#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Serialization/History/IHistoryManager.h"

#include <list>
#include <memory>

namespace Velmor::Serialization
{

class CIncrementalMemDataObject;
class ISerializable;

/** The undo history of a serializable target (borrowed; must outlive the history). Each step
    is an incremental snapshot that shares unchanged values with the step before it. Snapshots
    carry the context "ApplicativeContext" = "Undo". In incremental restore mode Undo and Redo
    hand the target only the values that differ between the two steps (a partial stream).
    No lock: its owner calls it, and lets the target serialize, on one thread at a time. */
class CIncrementalHistoryManager : public IHistoryManager
{
public:
    explicit CIncrementalHistoryManager(ISerializable* target);
    ~CIncrementalHistoryManager() override;
    CIncrementalHistoryManager(const CIncrementalHistoryManager&) = delete;
    CIncrementalHistoryManager& operator=(const CIncrementalHistoryManager&) = delete;

    bool CanRedo() const override;
    bool CanUndo() const override;
    void Redo() override;
    void Undo() override;
    /** Does nothing while a restore runs: the target is being fed, not edited. */
    void SaveState() override;
    void UpdateState() override;
    void Clear() override;
    bool IsRestoring() const override;
    Core::IEventProvider* GetCanRedoChangedEventProvider() override;
    Core::IEventProvider* GetCanUndoChangedEventProvider() override;
    Core::IEventProvider* GetStateSavedEventProvider() override;

    /** The number of steps kept; -1 (the initial value, and any lower depth) keeps all, 0 records
        nothing. */
    void SetMaxDepth(int depth) noexcept { mMaxDepth = depth < -1 ? -1 : depth; }
    void SetIncrementalRestore(bool incremental) noexcept { mIncrementalRestore = incremental; }
    int GetCount() const noexcept { return static_cast<int>(mSnapshots.size()); }
    /** The step the target is in, or null. */
    const CIncrementalMemDataObject* GetCurrentSnapshot() const;

private:
    using Snapshots = std::list<std::unique_ptr<CIncrementalMemDataObject>>;

    const void* GetSnapshotContext() const noexcept;
    /** Moves to the step before (-1) or after (+1) and feeds the target from it. */
    void Restore(int direction);

    Snapshots mSnapshots;
    Snapshots::iterator mCurrent;
    ISerializable* mTarget;
    Core::CEventProvider mCanUndoChanged;
    Core::CEventProvider mCanRedoChanged;
    Core::CEventProvider mStateSaved;
    Containers::CNamedAttributes mContext;
    int mMaxDepth = -1;
    bool mIncrementalRestore = false;
    bool mRestoring = false;
};

} // namespace Velmor::Serialization
