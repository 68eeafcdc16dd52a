#include "Velmor/Audio/DSP/CBackgroundProcessingState.h"

#include "Velmor/Audio/DSP/Streams/AudioStreams.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/ProcessResources.h"
#include "Velmor/Core/CAutoLock.h"
#include "Velmor/System/Threads/CWorkerThreadsPool.h"
#include "Velmor/System/Threads/IPoolWorkerTask.h"

#include <algorithm>
#include <utility>

namespace Velmor::Audio::DSP
{

namespace
{
constexpr int kDefaultStreamSize = 256;
// What input waits on the audio side while the job holds the lock for a moment: a few blocks.
constexpr int kMaxStagedSamples = 4096;
} // namespace

CBackgroundProcessingState::~CBackgroundProcessingState()
{
    ReleaseProcessor();
    {
        Core::CAutoLock lock(mInputLock);
        mPendingValues.ReleaseValues();
        mWorkingValues.ReleaseValues();
        mStagedValues.ReleaseValues();
    }
    ClearTasks();
}

void CBackgroundProcessingState::Setup(int channels, int blockSize, int factor)
{
    SetupRoom(channels, blockSize, factor, false);
}

void CBackgroundProcessingState::SetupOnDemand(int channels, int blockSize, int factor)
{
    SetupRoom(channels, blockSize, factor, true);
}

void CBackgroundProcessingState::SetupRoom(int channels, int blockSize, int factor, bool onDemand)
{
    channels = std::max(channels, 0);
    const long long product = static_cast<long long>(blockSize) * factor;
    const int size = product > 0 && product <= INT32_MAX ? static_cast<int>(product) : kDefaultStreamSize;
    Core::CAutoLock lock(mInputLock);
    mFactor = factor;
    mAccumulation.SetSize(channels, true);
    mWorkingStreams.SetSize(channels, true);
    mStagedInput.SetSize(channels, true);
    mViews.SetCount(channels);
    mStagedViews.SetCount(channels);
    mRoomSize = size;
    mRoomWanted = false;
    mStagedInputReady.SetSize(0, true);
    mStagedReady = false;
    // Room held once stays in use: only a module that never had any waits for a push.
    mRoomHeld = !onDemand || (channels > 0 && mAccumulation[0].GetCapacity() > 0);
    for (int i = 0; i < channels && mRoomHeld; ++i)
    {
        mAccumulation[i].SetSize(size, false);
        mWorkingStreams[i].SetSize(size, false);
        mStagedInput[i].SetSize(std::min(size, kMaxStagedSamples), false);
    }
    mStagedInputCount = 0;
    mAccumulatedCount = 0;
    mWorkingSamplesCount = 0;
    mGapPending = false;
    mSamplesDue = 0;
    mSkippedSamples.store(0, std::memory_order_relaxed);
    UpdateGapFullLocked();
}

void CBackgroundProcessingState::MakeRoomIfWanted()
{
    int channels = 0;
    int size = 0;
    {
        Core::CAutoLock lock(mInputLock);
        if (!mRoomWanted)
            return;
        channels = mAccumulation.GetCount();
        size = mRoomSize;
    }
    CStreams accumulation(channels);
    CStreams working(channels);
    CStreams staging(channels);
    for (int i = 0; i < channels; ++i)
    {
        accumulation[i].SetSize(size, false);
        working[i].SetSize(size, false);
        staging[i].SetSize(std::min(size, kMaxStagedSamples), false);
    }
    Core::CAutoLock lock(mInputLock);
    if (!mRoomWanted || mAccumulation.GetCount() != channels || mRoomSize != size)
        return;
    // Swapped, not copied: the lock is held a moment only. The empty streams go after it.
    std::swap(mAccumulation.GetVector(), accumulation.GetVector());
    std::swap(mWorkingStreams.GetVector(), working.GetVector());
    // The audio side's own copy, for input that finds this lock held, it takes at its next push.
    std::swap(mStagedInputReady.GetVector(), staging.GetVector());
    mStagedReady = true;
    mRoomWanted = false;
    mRoomHeld = true;
    mAccumulatedCount = 0;
    mGapPending = false;
    UpdateGapFullLocked();
}

void CBackgroundProcessingState::CopyParams(const IFilter& filter)
{
    Core::CAutoLock lock(mInputLock);
    (void)TakeStagedLocked();
    mPendingValues.Resize(filter);
    mWorkingValues.Resize(filter);
    mStagedValues.Resize(filter);
}

void CBackgroundProcessingState::PostTask(Core::ICommand& command)
{
    PostTask(command, GetBackgroundProcessingPool());
}

void CBackgroundProcessingState::PostTask(Core::ICommand& command, System::CWorkerThreadsPool& pool)
{
    if (mTask == nullptr)
        mTask = pool.CreateTask(&command, false);
}

void CBackgroundProcessingState::ReleaseProcessor()
{
    delete mTask;
    mTask = nullptr;
}

void CBackgroundProcessingState::TakeSkippedLocked() noexcept
{
    if (const int skipped = mSkippedSamples.exchange(0, std::memory_order_relaxed); skipped > 0)
        MarkGapLocked(skipped);
}

bool CBackgroundProcessingState::TakeStagedLocked() noexcept
{
    if (!mHasStaged)
        return false;
    const bool copied = mPendingValues.CopyDirtyFrom(mStagedValues);
    // The pending set holds them now: letting go here never frees one.
    mStagedValues.ClearDirtyFlags();
    mStagedValues.ReleaseValues();
    mHasStaged = false;
    return copied;
}

bool CBackgroundProcessingState::UpdateParamsValues(const IConstFilterProperties& values, bool wait) noexcept
{
    const IConstFilterProperties* const sets[] = {&values};
    return UpdateParamsSets(sets, wait);
}

bool CBackgroundProcessingState::UpdateParamsValues(const IConstFilterProperties& first,
                                                    const IConstFilterProperties& second, bool wait) noexcept
{
    const IConstFilterProperties* const sets[] = {&first, &second};
    return UpdateParamsSets(sets, wait);
}

bool CBackgroundProcessingState::UpdateParamsSets(std::span<const IConstFilterProperties* const> sets,
                                                  bool wait) noexcept
{
    if (wait)
        mInputLock.Lock();
    else if (!mInputLock.TryLock())
    {
        // The job is taking its values: these wait here, the newest of each winning (a later
        // set's flagged values over an earlier one's).
        bool staged = false;
        for (const IConstFilterProperties* set : sets)
            staged = mStagedValues.CopyDirtyFrom(*set) || staged;
        mHasStaged = staged || mHasStaged;
        return false;
    }
    bool copied = TakeStagedLocked();
    for (const IConstFilterProperties* set : sets)
        copied = mPendingValues.CopyDirtyFrom(*set) || copied;
    mInputLock.Unlock();
    return copied;
}

bool CBackgroundProcessingState::FlushStagedValues() noexcept
{
    if (!mHasStaged || !mInputLock.TryLock())
        return false;
    const bool copied = TakeStagedLocked();
    mInputLock.Unlock();
    return copied;
}

bool CBackgroundProcessingState::HasPendingChanges() noexcept
{
    Core::CAutoLock lock(mInputLock);
    return HasChanges(mPendingValues);
}

void CBackgroundProcessingState::RequestReset() noexcept
{
    Core::CAutoLock lock(mInputLock);
    mResetRequested = true;
    mSamplesDue = 0;
}

void CBackgroundProcessingState::SetSamplesDue(int n) noexcept
{
    Core::CAutoLock lock(mInputLock);
    mSamplesDue = std::max(n, 0);
}

int CBackgroundProcessingState::GetLimitLocked(int samplesCount) const noexcept
{
    const long long wanted = static_cast<long long>(samplesCount) * mFactor;
    long long limit = std::clamp<long long>(wanted, 0, INT32_MAX);
    if (mAccumulation.GetCount() > 0)
        limit = std::max<long long>(limit, mAccumulation[0].GetCapacity());
    return static_cast<int>(limit);
}

bool CBackgroundProcessingState::MarkGap(int n) noexcept
{
    if (n <= 0)
        return false;
    // A gap starts the input over: what waits on this side goes with it.
    mStagedInputCount = 0;
    if (!mInputLock.TryLock())
    {
        Skip(n);
        return true;
    }
    TakeSkippedLocked();
    MarkGapLocked(n);
    mInputLock.Unlock();
    return true;
}

void CBackgroundProcessingState::MarkGapLocked(int n) noexcept
{
    mGapPending = true;
    // Counted, not written: bounded by the room the streams hold so a take stays within it.
    const int room = mAccumulation.GetCount() > 0 ? mAccumulation[0].GetCapacity() : 0;
    mAccumulatedCount = static_cast<int>(std::min<long long>(static_cast<long long>(mAccumulatedCount) + n, room));
    UpdateGapFullLocked();
}

void CBackgroundProcessingState::UpdateGapFullLocked() noexcept
{
    const int room = mAccumulation.GetCount() > 0 ? mAccumulation[0].GetCapacity() : 0;
    mGapFull.store(mGapPending && mAccumulatedCount >= room, std::memory_order_release);
}

bool CBackgroundProcessingState::IsGapFull() const noexcept
{
    // Kept by every change under the lock, so an idle block takes no lock to ask.
    return mGapFull.load(std::memory_order_acquire);
}

bool CBackgroundProcessingState::PushInput(const CProcessContext& context, bool wait) noexcept
{
    const int n = context.samplesCount;
    if (context.inputs == nullptr || context.inputs->GetCount() == 0 || n <= 0)
        return false;
    if (wait)
        mInputLock.Lock();
    else if (!mInputLock.TryLock())
    {
        StageInput(*context.inputs, n); // the job is taking the input: this block's waits here
        return false;
    }
    if (!mRoomHeld)
    {
        // Dropped: the streams cannot grow here. The job makes the room and takes the next.
        mRoomWanted = true;
        mInputLock.Unlock();
        return true;
    }
    AdoptStagingLocked();
    TakeSkippedLocked();
    bool due = false;
    if (mStagedInputCount > 0)
    {
        const int channels = mStagedInput.GetCount();
        for (int i = 0; i < channels; ++i)
            mStagedViews[i].SetView(mStagedInput[i].GetDataForWriting(), mStagedInputCount, 0, 1, false);
        CAudioStreams staged(channels, mStagedViews.GetData());
        due = PushInputLocked(staged, mStagedInputCount, true);
        mStagedInputCount = 0;
    }
    due = PushInputLocked(*context.inputs, n) || due;
    mInputLock.Unlock();
    return due;
}

void CBackgroundProcessingState::StageInput(Containers::IVector<IAudioStream>& inputs, int n) noexcept
{
    const int channels = mStagedInput.GetCount();
    const int room = channels > 0 ? mStagedInput[0].GetSize() : 0;
    if (static_cast<long long>(mStagedInputCount) + n > room)
    {
        // More than the job could take at once: all of it counts as a gap.
        Skip(mStagedInputCount + n);
        mStagedInputCount = 0;
        return;
    }
    for (int i = 0; i < channels; ++i)
        mStagedViews[i].SetView(mStagedInput[i].GetDataForWriting(), n, mStagedInputCount, 1, false);
    CAudioStreams staged(channels, mStagedViews.GetData());
    CopyAudioStreams(inputs, staged, n);
    mStagedInputCount += n;
}

void CBackgroundProcessingState::AdoptStagingLocked() noexcept
{
    // The job made the room for input that waits on this side: swapped in, never allocated here.
    if (!mStagedReady)
        return;
    mStagedReady = false;
    if (mStagedInputReady.GetCount() != mStagedInput.GetCount())
        return;
    std::swap(mStagedInput.GetVector(), mStagedInputReady.GetVector());
    mStagedInputCount = 0;
}

void CBackgroundProcessingState::Skip(int n) noexcept
{
    // Bounded like a gap's count: the room is far below this.
    if (mSkippedSamples.load(std::memory_order_relaxed) < (1 << 30))
        mSkippedSamples.fetch_add(n, std::memory_order_relaxed);
}

bool CBackgroundProcessingState::PushInputLocked(Containers::IVector<IAudioStream>& inputs, int n, bool staged) noexcept
{
    // Input that waited is several blocks at once: it fits the room held, never more.
    const int limit = staged ? (mAccumulation.GetCount() > 0 ? mAccumulation[0].GetCapacity() : 0) : GetLimitLocked(n);
    int start = mAccumulatedCount;
    if (mGapPending)
    {
        start = 0;
        mGapPending = false;
    }
    long long end = static_cast<long long>(start) + n;
    if (end > limit)
    {
        start = 0;
        end = n;
    }
    const int channels = mAccumulation.GetCount();
    for (int i = 0; i < channels; ++i)
    {
        // Within the room sized at Setup this only moves the count.
        if (!mAccumulation[i].SetSize(static_cast<int>(end), false))
        {
            UpdateGapFullLocked();
            return false;
        }
        mViews[i].SetView(mAccumulation[i].GetDataForWriting(), n, start, 1, false);
    }
    CAudioStreams views(channels, mViews.GetData());
    CopyAudioStreams(inputs, views, n);
    mAccumulatedCount = static_cast<int>(end);
    UpdateGapFullLocked();
    return mAccumulatedCount >= mSamplesDue || 2LL * mAccumulatedCount >= limit;
}

void CBackgroundProcessingState::SwapResults()
{
    Core::CAutoLock lock(mInputLock);
    TakeSkippedLocked();
    mWorkingValues = mPendingValues;
    mResetTaken = mResetRequested;
    mPendingValues.ClearDirtyFlags();
    mResetRequested = false;

    const int channels = mAccumulation.GetCount();
    int count = mAccumulatedCount;
    if (channels > 0)
        count = std::min(count, std::max(mAccumulation[0].GetSize(), mAccumulation[0].GetCapacity()));
    mWorkingSamplesCount = count;
    if (mWorkingStreams.GetCount() < channels)
        mWorkingStreams.SetSize(channels, false);
    for (int i = 0; i < channels; ++i)
    {
        CDynamicAudioStream& working = mWorkingStreams[i];
        working.SetSize(count, false);
        float* target = working.GetDataForWriting();
        const int held = std::min(count, mAccumulation[i].GetSize());
        const float* source = mAccumulation[i].GetData();
        std::copy_n(source, held, target);
        // Samples a gap only counted were never written: they are silence.
        std::fill_n(target + held, count - held, 0.0f);
    }
    mGapTaken = mGapPending;
    mAccumulatedCount = 0;
    UpdateGapFullLocked();
    // Until the job tells what it needs next, every push wakes it.
    mSamplesDue = 0;
}

void CBackgroundProcessingState::ReleaseWorkingValues() noexcept
{
    Core::CAutoLock lock(mInputLock);
    mWorkingValues.ReleaseValues();
}

int CBackgroundProcessingState::GetAccumulatedSamplesCount() noexcept
{
    Core::CAutoLock lock(mInputLock);
    return mAccumulatedCount;
}

void CBackgroundProcessingState::SetTasksCount(int count)
{
    Core::CAutoLock lock(mResultsLock);
    mTasks.SetCapacity(std::max(count, mTasks.GetCount()));
}

bool CBackgroundProcessingState::AddTask(void* argument, TaskFunction function) noexcept
{
    const int count = mTasks.GetCount();
    if (count >= mTasks.GetCapacity())
        return false;
    mTasks.SetCount(count + 1);
    mTasks[count] = {argument, function};
    return true;
}

void CBackgroundProcessingState::ClearTasks()
{
    // Made outside the lock; the capacity only changes off the audio thread (SetTasksCount).
    Core::Array<STask> pending;
    pending.SetCapacity(mTasks.GetCapacity());
    {
        Core::CAutoLock lock(mResultsLock);
        const int count = std::min(mTasks.GetCount(), pending.GetCapacity());
        pending.SetCount(count);
        for (int i = 0; i < count; ++i)
            pending[i] = mTasks[i];
        mTasks.SetCount(0);
    }
    for (int i = 0; i < pending.GetCount(); ++i)
        if (pending[i].function != nullptr)
            pending[i].function(pending[i].argument);
}

} // namespace Velmor::Audio::DSP
