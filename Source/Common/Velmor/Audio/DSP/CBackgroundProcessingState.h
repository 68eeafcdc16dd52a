#pragma once

#include "Velmor/Audio/DSP/Streams/CAudioStream.h"
#include "Velmor/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Core/Storage/Array.h"
#include "Velmor/CoreUtilities/TDynamicCollection.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace Velmor::Core
{
class ICommand;
}
namespace Velmor::System
{
class IPoolWorkerTask;
class CWorkerThreadsPool;
} // namespace Velmor::System

namespace Velmor::Audio::DSP
{

class IFilter;
struct CProcessContext;

/** What a module shares with its background job (spectrum analysis, impulse preparation). The
    audio side pushes input and new values under the input lock; the job takes them into its own
    working copies under that lock and works without it. A live block only tries the lock: values
    that find it held wait in a copy on the audio side for the next block (FlushStagedValues), and
    so does input (past the room it holds, as a gap); an offline block waits for it. Objects the audio side retires are
    queued as deferred calls (room reserved with SetTasksCount beforehand) and run by the job,
    the next initialisation or the teardown, never on the audio thread. */
class CBackgroundProcessingState
{
public:
    using CStreams = CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream>;
    using TaskFunction = void (*)(void* argument);

    CBackgroundProcessingState() = default;
    CBackgroundProcessingState(const CBackgroundProcessingState&) = delete;
    CBackgroundProcessingState& operator=(const CBackgroundProcessingState&) = delete;
    /** Releases the task (waiting for a running job), then runs the deferred calls left. */
    ~CBackgroundProcessingState();

    /** [not audio] channels streams of blockSize × factor samples (256 when that is not
        positive) for both sides; counts back to 0. Never while blocks run. */
    void Setup(int channels, int blockSize, int factor);
    /** [not audio] As Setup, but while the streams hold no room yet it is made only once a push
        asks for it, by the job's MakeRoomIfWanted: a module that may never get input (a
        switched-off analyzer) holds none. The pushes until then are dropped and wake the job. */
    void SetupOnDemand(int channels, int blockSize, int factor);
    /** [background] Makes the room a push asked for, outside the input lock but for the swap
        into place; the job calls it before SwapResults. */
    void MakeRoomIfWanted();
    /** [not audio] Sizes both value sets to the filter's inputs. */
    void CopyParams(const IFilter& filter);
    /** [not audio] A task on the shared background pool running command (not owned) on each
        trigger; nothing when one exists. The pool form is for owners of a pool of their own. */
    void PostTask(Core::ICommand& command);
    void PostTask(Core::ICommand& command, System::CWorkerThreadsPool& pool);
    /** Releases the task, waiting for a running job. */
    void ReleaseProcessor();
    /** The task, to trigger it; null when none. */
    System::IPoolWorkerTask* GetTask() const noexcept { return mTask; }

    /** [audio thread] Takes every flagged value into the pending set; true when any was. With
        wait false, values that find the input lock held are kept for FlushStagedValues, and
        false is answered for them. */
    bool UpdateParamsValues(const IConstFilterProperties& values, bool wait = true) noexcept;
    /** [audio thread] UpdateParamsValues of first, then of second, under one taking of the lock
        (a block's current and next sets): the same values reach the pending set, or wait. */
    bool UpdateParamsValues(const IConstFilterProperties& first, const IConstFilterProperties& second,
                            bool wait) noexcept;
    /** [audio thread] Hands the values kept by a live UpdateParamsValues to the pending set when
        the lock is free; true when any went. */
    bool FlushStagedValues() noexcept;
    /** [audio thread] Values wait on the audio side. */
    bool HasStagedValues() const noexcept { return mHasStaged; }
    bool HasPendingChanges() noexcept;
    void RequestReset() noexcept;
    /** [audio thread] n skipped samples: a gap that the next push starts over from. Counted
        for a later call when the input lock is held. */
    bool MarkGap(int n) noexcept;
    /** [audio thread] A gap waits and counts all the room held: a further one changes nothing. */
    bool IsGapFull() const noexcept;
    /** [audio thread] Appends the block's input; true when the job is due: the input was taken
        and it holds the samples the job asked for (SetSamplesDue), or half the room is used.
        False without inputs or samples. With wait false, input that finds the input lock held
        waits on the audio side for the next push, and false is answered. */
    bool PushInput(const CProcessContext& context, bool wait = true) noexcept;
    /** [background] The job's result changes only once n more samples than it took are in: the
        pushes before that need not wake it. A take or a reset asks for every push again. */
    void SetSamplesDue(int n) noexcept;

    /** [background] Takes the accumulated input and the pending values into the working copies.
        The samples handed over never exceed what the accumulation streams hold room for; those
        a gap stood for read as zeros. */
    void SwapResults();
    /** [background] Drops the working set's items once the job is done with them. */
    void ReleaseWorkingValues() noexcept;

    CStreams& GetWorkingStreams() noexcept { return mWorkingStreams; }
    int GetWorkingSamplesCount() const noexcept { return mWorkingSamplesCount; }
    bool WasGapTaken() const noexcept { return mGapTaken; }
    bool WasResetTaken() const noexcept { return mResetTaken; }
    const CFilterProperties& GetWorkingValues() const noexcept { return mWorkingValues; }
    int GetAccumulatedSamplesCount() noexcept;

    /** Room for count deferred calls (never below the calls held). */
    void SetTasksCount(int count);
    /** [audio thread] Queues a call; the caller holds the results lock. False, queuing nothing,
        when the reserved room is full: the caller keeps its object and tries again later. */
    [[nodiscard]] bool AddTask(void* argument, TaskFunction function) noexcept;
    /** Calls AddTask can still queue; the caller holds the results lock. */
    int GetTasksRoom() const noexcept { return mTasks.GetCapacity() - mTasks.GetCount(); }
    /** Runs and drops every queued call, in order, outside the results lock. */
    void ClearTasks();
    System::CCriticalSection& GetResultsLock() noexcept { return mResultsLock; }

private:
    struct STask
    {
        void* argument = nullptr;
        TaskFunction function = nullptr;
    };

    int GetLimitLocked(int samplesCount) const noexcept;
    /** Under the input lock: the staged values into the pending set; true when any went. */
    bool TakeStagedLocked() noexcept;
    /** Both UpdateParamsValues: the sets in turn under one taking of the lock. */
    bool UpdateParamsSets(std::span<const IConstFilterProperties* const> sets, bool wait) noexcept;
    /** Under the input lock: the samples skipped meanwhile, as a gap. */
    void TakeSkippedLocked() noexcept;
    void MarkGapLocked(int n) noexcept;
    bool PushInputLocked(Containers::IVector<IAudioStream>& inputs, int n, bool staged = false) noexcept;
    /** [audio thread] n samples skipped while the lock was held, for the next locked call. */
    void Skip(int n) noexcept;
    /** [audio thread] Keeps a block's input for the next push; past the room, a gap. */
    void StageInput(Containers::IVector<IAudioStream>& inputs, int n) noexcept;
    /** [audio thread] Under the input lock: takes the room the job made for StageInput. */
    void AdoptStagingLocked() noexcept;
    void SetupRoom(int channels, int blockSize, int factor, bool onDemand);
    /** Under the input lock, after the gap or the count changed: what IsGapFull answers. */
    void UpdateGapFullLocked() noexcept;

    CStreams mWorkingStreams;
    int mWorkingSamplesCount = 0;
    bool mGapTaken = false;
    CFilterProperties mWorkingValues;
    bool mResetTaken = false;
    System::CCriticalSection mResultsLock;
    System::IPoolWorkerTask* mTask = nullptr;
    System::CCriticalSection mInputLock;
    CStreams mAccumulation;
    int mAccumulatedCount = 0;
    bool mGapPending = false;
    /** Read without the lock by the audio thread's every idle block. */
    std::atomic<bool> mGapFull{false};
    CFilterProperties mPendingValues;
    // Audio side: values that found the lock held, and samples skipped as a gap meanwhile (also
    // taken by the job's SwapResults).
    CFilterProperties mStagedValues;
    bool mHasStaged = false;
    CStreams mStagedInput;
    // Made by the job with the room on demand, under the input lock, for the audio side to take.
    CStreams mStagedInputReady;
    bool mStagedReady = false;
    Core::Array<CAudioStream> mStagedViews;
    int mStagedInputCount = 0;
    std::atomic<int> mSkippedSamples{0};
    bool mResetRequested = false;
    Core::Array<STask> mTasks;
    Core::Array<CAudioStream> mViews;
    int mFactor = 1;
    // Under the input lock: the samples each stream is to hold, whether they do, and whether a
    // push found them without.
    int mRoomSize = 0;
    bool mRoomHeld = false;
    bool mRoomWanted = false;
    int mSamplesDue = 0;
};

} // namespace Velmor::Audio::DSP
