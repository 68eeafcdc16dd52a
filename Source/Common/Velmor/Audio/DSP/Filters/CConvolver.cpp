/*
 * Convolves each channel with an impulse response that a background job prepares, and changes
 * responses with a cross-fade. New values go into mState and raise mRequested; a finished set
 * arrives in mHandOver with mPublished moved on, and a block that finds it different from
 * mAcknowledged takes it over under the results lock. mSets keeps two sets: mActiveSet is the one
 * heard, the other fades out and stays until the next take-over retires it. The audio thread
 * passes retired convolvers to mState as tasks instead of deleting them. OnInit must come before
 * processing, as it sizes the buffers and posts the job.
 */
#include "Velmor/Audio/DSP/Filters/CConvolver.h"

#include "Platform/Convolver/TwoStageFFTConvolver.h"
#include "Velmor/Audio/DSP/AudioData/AudioFileLoaders.h"
#include "Velmor/Audio/DSP/Streams/AudioStreams.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterPropertiesVariations.h"
#include "Velmor/Core/CAutoLock.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/System/Threads/CWorkerThreadsPool.h"
#include "Velmor/System/Threads/IWaitablePoolWorkerTask.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace Velmor::Audio::DSP::Filters
{

using namespace DataModel::Objects;

namespace
{

const CParamInfos& ConvolverParams()
{
    static const CParamInfos table = [] {
        CParamInfos infos(11);
        auto real = [](const char* name, const char* unit, double min, double max, double value, const char* format,
                       IParamPositionMapper* mapper = nullptr) {
            return CParamInfo(EParamType::Real, name, unit, nullptr, Detail::MakeNumberText(format), min, max, value,
                              mapper);
        };
        infos[0] = real("IR Mix", "%", 0.0, 100.0, 100.0, "%.0f");
        infos[1] = real("IR Shift", "Oct", -2.0, 2.0, 0.0, "%+.2f");
        // The values 0 to 2 are positions in the text list, so the two must change together; the
        // default 1 is Energy.
        infos[2] = CParamInfo(EParamType::Integer, "IR Normalize", nullptr, nullptr,
                              new CEnumToText("None;Energy;Amplitude", 0), 0.0, 2.0, 1.0);
        infos[3] = real("IR Gain", "dB", -20.0, 20.0, 0.0, "%+.1f");
        infos[4] = CParamInfo(EParamType::Boolean, "IR Reverse", nullptr, nullptr, new CEnumToText("No;Yes", 0), 0.0,
                              1.0, 0.0);
        infos[5] = real("IR Start", "%", 0.0, 100.0, 0.0, "%.1f");
        infos[6] = real("IR Length", "%", 0.0, 100.0, 100.0, "%.1f");
        infos[7] = real("IR Fade In", "%", 0.0, 100.0, 0.0, "%.1f");
        infos[8] = real("IR Fade In Rate", "%", -100.0, 100.0, 0.0, "%.0f");
        // Measured from the end of the response: the control sits at its right end at 0 %.
        infos[9] =
            real("IR Fade Out", "%", 0.0, 100.0, 0.0, "%.0f", new CLinearPositionMapper(EParamType::Real, 100.0, 0.0));
        infos[10] = real("IR Fade Out Rate", "%", -100.0, 100.0, 0.0, "%.0f");
        return infos;
    }();
    return table;
}

const CCustomPropertyInfos& PropertiesTable()
{
    static const CCustomPropertyInfos table = [] {
        CMTSharedMetadata metadata;
        metadata.AddIsReferenceParam();
        AddAudioFileLoaders(metadata, false);
        metadata.AddLockedParam(false);
        CCustomPropertyInfos infos(1);
        infos[0] = CCustomPropertyInfo(nullptr, nullptr, &metadata);
        return infos;
    }();
    return table;
}

const CParamInfos& PrivateOutputsTable()
{
    static const CParamInfos table = [] {
        CParamInfos infos(1);
        infos[0] = CParamInfo(EParamType::Real, "IR Length", "s", nullptr, Detail::MakeNumberText("%.3f"), 0.0,
                              9999999.0, 0.0);
        return infos;
    }();
    return table;
}

// Waveform first, spectrum second: mOutputs, mOutputFlags and the pending curves in
// UpdateOutputObjects use the same indices.
const CCurveInfos& ConvolverCurves()
{
    static const CCurveInfos table = [] {
        CCurveInfos infos(2);
        infos[0] = CCurveInfo(
            "Waveform", nullptr, CParamInfo(EParamType::Real, "time", nullptr, nullptr, nullptr, 0.0, 1.0, 0.0),
            CParamInfo(EParamType::Real, "value", nullptr, nullptr, nullptr, -1.0, 1.0, 0.0), nullptr);
        infos[1] = CCurveInfo("Spectrum", nullptr,
                              CParamInfo(EParamType::Real, "frequency", nullptr, nullptr, nullptr, 20.0, 22000.0, 0.0),
                              CParamInfo(EParamType::Real, "value", nullptr, nullptr, nullptr, 0.0, 1.0, 1.0), nullptr);
        return infos;
    }();
    return table;
}

} // namespace

const Math::IFunction& CConvolver::GetZeroCurve()
{
    static const Math::CConstantFunction curve(0.0);
    return curve;
}

const Math::IFunction& CConvolver::GetOneCurve()
{
    static const Math::CConstantFunction curve(1.0);
    return curve;
}

CConvolver::CConvolver(int channelsCount)
    : mCommand(this, &CConvolver::PrepareImpulseResponse), mProcessInfo(SharedProcessInfo(std::max(channelsCount, 1))), mPrivateValues(1)
{
    ShareInputParamsInfo(ConvolverParams());
    ShareInputPropertiesInfo(PropertiesTable());
    SharePrivateOutputParamsInfo(PrivateOutputsTable());
    ShareOutputCurvesInfo(ConvolverCurves());
    // The slots own their curves, and later ones are deleted on replacement, so they start with
    // clones and never with the shared static objects.
    mOutputs[0] = GetZeroCurve().Clone();
    mOutputs[1] = GetOneCurve().Clone();
    (void)mOutputValues.SetCount(2);
    mOutputValues.SetPointer(0, mOutputs[0]);
    mOutputValues.SetPointer(1, mOutputs[1]);
}

// The prepared convolvers are not copied. The copy's sets start empty, so OnInit sees a different
// channel count and has a response prepared anew. mCommand is bound to this object, or the job
// would work on the other convolver.
CConvolver::CConvolver(const CConvolver& other)
    : CBaseCoreDSPFilter(other),
      mCommand(this, &CConvolver::PrepareImpulseResponse),
      mProcessInfo(other.mProcessInfo),
      mActiveSet(other.mActiveSet),
      mPrivateValues(other.mPrivateValues),
      mOutputFlags(other.mOutputFlags)
{
    mOutputs[0] = GetZeroCurve().Clone();
    mOutputs[1] = GetOneCurve().Clone();
    (void)mOutputValues.SetCount(2);
    mOutputValues.SetPointer(0, mOutputs[0]);
    mOutputValues.SetPointer(1, mOutputs[1]);
}

CConvolver::~CConvolver()
{
    // The job goes first, as it shares the hand-over set and the pending curves deleted below. The
    // pool tasks follow, before the commands and convolvers they point to.
    mState.ReleaseProcessor();
    ReleaseTasks();
    for (CConvolverPtr convolver : mHandOver)
        delete convolver;
    delete mPendingSpectrum;
    delete mPendingWaveform;
    delete mOutputs[0];
    delete mOutputs[1];
    for (std::vector<CConvolverPtr>& set : mSets)
        for (CConvolverPtr convolver : set)
            delete convolver;
}

void CConvolver::DeleteConvolver(void* convolver)
{
    delete static_cast<CConvolverPtr>(convolver);
}

// The pointer must have been an IFunction* when it became a void*: one of a derived type could
// come back with the wrong address.
void CConvolver::DeleteCurve(void* curve)
{
    delete static_cast<Math::IFunction*>(curve);
}

const IConstFilterProductInfo& CConvolver::GetProductInfo() const
{
    static const CFilterProductInfo info(Detail::kVendor, "Convolver", "1.0", Detail::kRightsNotice, nullptr);
    return info;
}

void CConvolver::Trigger() noexcept
{
    if (System::IPoolWorkerTask* task = mState.GetTask())
        task->Trigger();
}

void CConvolver::Request() noexcept
{
    // Counted before the wake, so that a job woken by this request finds the new count.
    mRequested.fetch_add(1, std::memory_order_release);
    Trigger();
}

void CConvolver::WaitForPreparation() noexcept
{
    if (!IsPreparing() || mState.GetTask() == nullptr)
        return;
    // The deadline is fixed once, so wake-ups without a result do not lengthen the wait. When it
    // passes, the caller simply goes on with the set it has.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOfflineWaitMs);
    std::unique_lock<std::mutex> lock(mPreparedMutex);
    (void)mPreparedCondition.wait_until(lock, deadline, [this] { return !IsPreparing(); });
}

void CConvolver::SetInputParamsValues(const IConstFilterProperties& values) noexcept
{
    if (mState.UpdateParamsValues(values))
        Request();
}

int CConvolver::GetTailSize() const
{
    return mActiveTail.load(std::memory_order_relaxed);
}

// The tail is the longest response in the active set: lengths of 4800 and 9600 samples give 9600.
// A null convolver stands for a channel without a response; when all are null, mActiveSetEmpty
// lets OnProcess take its short path.
void CConvolver::UpdateTailSize() noexcept
{
    int tail = 0;
    bool empty = true;
    for (CConvolverPtr convolver : mSets[mActiveSet])
        if (convolver != nullptr)
        {
            tail = std::max(tail, convolver->GetResponseLength());
            empty = false;
        }
    mActiveSetEmpty = empty;
    mTailSize = tail;
    mActiveTail.store(tail, std::memory_order_relaxed);
}

void CConvolver::UpdateOutputParams()
{
    if (mPrivateValues.GetCount() > 0)
    {
        const double rate = GetSampleRate();
        // The length is held in samples: 96000 at 48000 Hz is shown as 2.000 s. Before a rate is
        // known it reads 0.
        mPrivateValues.SetValue(0, rate > 0.0 ? mIRLength.load(std::memory_order_relaxed) / rate : 0.0);
    }
    CBaseCoreDSPFilter::UpdateOutputParams();
}

void CConvolver::UpdateOutputObjects()
{
    bool replaced = false;
    Math::IFunction* overflow[2] = {nullptr, nullptr};
    // Published from the audio thread: a job handing over holds the lock, and its curves wait
    // for the next publication.
    System::CCriticalSection& results = mState.GetResultsLock();
    if (!results.TryLock())
        return;
    {
        Math::IFunction** pending[2] = {&mPendingWaveform, &mPendingSpectrum};
        for (int i = 0; i < 2; ++i)
        {
            if (*pending[i] == nullptr)
                continue;
            // The old curve is left to mState to delete. When no task fits, it is kept in overflow
            // and deleted here after the unlock, so the lock is not held during the deletion.
            if (!mState.AddTask(mOutputs[i], &DeleteCurve))
                overflow[i] = mOutputs[i];
            mOutputs[i] = std::exchange(*pending[i], nullptr);
            mOutputValues.SetPointer(i, mOutputs[i]);
            mOutputFlags[i].SetDirty();
            replaced = true;
        }
    }
    results.Unlock();
    delete overflow[0];
    delete overflow[1];
    // Replaced curves now wait among mState's tasks, so the job is woken.
    if (replaced)
        Trigger();
}

bool CConvolver::IsSetPending()
{
    // The job takes the results lock again after a hand-over: a live block only tries it, and
    // takes the set for sure once the job is done.
    if (IsPreparing())
        return false;
    Core::CAutoLock lock(mState.GetResultsLock());
    return mPublished != mAcknowledged;
}

void CConvolver::ReleaseTasks()
{
    // The tasks point into mCommands, so they must be gone before that vector is assigned anew or
    // destroyed.
    for (System::IWaitablePoolWorkerTask* task : mTasks)
        delete task;
    mTasks.clear();
}

void CConvolver::OnInit(const CProcessSetup& setup, double sampleRate)
{
    mState.ReleaseProcessor();
    ReleaseTasks();
    const int channels =
        std::min(std::max(GetInputChannelsCount(), GetOutputChannelsCount()), mProcessInfo.GetInputs().GetCount());
    // Prepared convolvers fit one channel count, sample rate and head block size; a change in any
    // of them makes the active set useless.
    bool changed = channels != static_cast<int>(mSets[mActiveSet].size()) || sampleRate != mSampleRate0;
    mSampleRate0 = sampleRate;
    const int head = setup.maxBlockSize > 0 ? setup.maxBlockSize : 512;
    changed = changed || head != mHeadBlockSize;
    mHeadBlockSize = head;

    // No fade survives an initialization, so the set that was fading out can go at once.
    std::vector<CConvolverPtr>& inactive = mSets[1 - mActiveSet];
    for (CConvolverPtr& convolver : inactive)
        delete std::exchange(convolver, nullptr);
    std::vector<CConvolverPtr>& active = mSets[mActiveSet];
    if (!changed && !mState.HasPendingChanges())
    {
        // With nothing changed the active set stays in use. A set published but not yet taken over
        // replaces it here directly, null entries included, since the counters below restart and
        // would forget it.
        if (mPublished != mAcknowledged)
            for (std::size_t i = 0; i < active.size() && i < mHandOver.size(); ++i)
            {
                delete active[i];
                active[i] = std::exchange(mHandOver[i], nullptr);
            }
    }
    else
    {
        // The prepared curves go with the convolvers, as they show the response of the old set-up.
        for (CConvolverPtr& convolver : active)
            delete std::exchange(convolver, nullptr);
        delete std::exchange(mPendingSpectrum, nullptr);
        delete std::exchange(mPendingWaveform, nullptr);
    }
    // Resizing cannot leak: the inactive set holds only nulls, and the active one is either
    // emptied or already of this size. Both keep the same size, which the block code relies on
    // when it asks only mSets[0].
    mSets[0].resize(static_cast<std::size_t>(channels), nullptr);
    mSets[1].resize(static_cast<std::size_t>(channels), nullptr);
    UpdateTailSize();

    mProcessedBlock = false;
    mCrossFadeGain = 1.0f;
    // 25 / sampleRate per sample takes the gain from 0 to 1 in 40 ms: 1920 samples at 48000 Hz.
    mCrossFadeStep = static_cast<float>(25.0 / sampleRate);
    // Zeroed together with mPublished below: equal counters mean that there is nothing to take
    // over.
    mAcknowledged = 0;

    // Two per channel, because a cross-fade runs the old and the new convolver side by side.
    const int commands = 2 * channels;
    mScratch.resize(static_cast<std::size_t>(commands));
    for (CDynamicAudioStream& stream : mScratch)
        (void)stream.SetSize(mHeadBlockSize, false);
    mCommands.assign(static_cast<std::size_t>(commands), CConvolverProcessCommand());
    mTriggered.assign(static_cast<std::size_t>(commands), 0);
    System::CWorkerThreadsPool& pool = System::GetHighPriorityWorkerThreadsPool();
    // Each task keeps the address of its command, so mCommands must not be resized while the tasks
    // live.
    for (int k = 0; k < commands; ++k)
        mTasks.push_back(pool.CreateWaitableTask(&mCommands[static_cast<std::size_t>(k)], false));

    for (CConvolverPtr& convolver : mHandOver)
        delete std::exchange(convolver, nullptr);
    mHandOver.assign(static_cast<std::size_t>(channels), nullptr);
    mPublished = 0;
    // The job gets its own copies of the set-up, written while no job runs.
    mJobSampleRate = sampleRate;
    mJobHeadBlockSize = mHeadBlockSize;
    mJobChannels = channels;
    mJobPublishedNoResponse = false;
    mValuesChangeNothing.store(false, std::memory_order_relaxed);
    // No job runs: what was asked of the one released is asked again by the values to come.
    mRequested.store(0);
    mPrepared.store(0);
    // A new set cross-fades in over 40 ms: sets closer together than that are never heard whole.
    mTriggerInterval = static_cast<int>(sampleRate * 0.04);
    mUnsentChanges = false;
    // Counts as long ago, so the first change wakes the job without waiting for the interval.
    mSamplesSinceTrigger = INT32_MAX;

    mState.ClearTasks();
    mState.SetTasksCount(std::max(10 * channels, 128) + 64);
    // Posting comes last: the job may start at once and needs the values and all the state set
    // above.
    mState.CopyParams(*this);
    mState.PostTask(mCommand);
}

void CConvolver::OnReset()
{
    for (std::vector<CConvolverPtr>& set : mSets)
        for (CConvolverPtr convolver : set)
            if (convolver != nullptr)
                convolver->Reset();
}

void CConvolver::TakeOverLocked(bool crossFade) noexcept
{
    // The set left in the slot from the swap before last is retired; without room for it the
    // take-over waits for a later block.
    const std::vector<CConvolverPtr>& retiring = mSets[1 - mActiveSet];
    int retired = 0;
    for (CConvolverPtr convolver : retiring)
        retired += convolver != nullptr ? 1 : 0;
    // Leaving before anything is changed keeps mPublished and mAcknowledged apart, so a later
    // block tries again.
    if (retired > mState.GetTasksRoom())
        return;
    mCrossFadeGain = crossFade ? 0.0f : 1.0f;
    mAcknowledged = mPublished;
    // With A heard in slot 0 and an older B in slot 1, a new set C retires B, takes slot 1 and
    // becomes active. A stays in slot 0 to be faded out, and is retired by the take-over after
    // that.
    mActiveSet = 1 - mActiveSet;
    std::vector<CConvolverPtr>& active = mSets[mActiveSet];
    for (std::size_t i = 0; i < active.size() && i < mHandOver.size(); ++i)
    {
        if (active[i] != nullptr)
            (void)mState.AddTask(active[i], &DeleteConvolver);
        active[i] = std::exchange(mHandOver[i], nullptr);
    }
    UpdateTailSize();
}

void CConvolver::RunCommands(int count) noexcept
{
    count = std::min(count, static_cast<int>(mCommands.size()));
    // A single command gains nothing from another thread, so it runs right here.
    if (count == 1 && !IsCrossFading())
    {
        mCommands[0].Execute();
        return;
    }
    // Commands with a convolver are offered to the pool first. This thread then runs those that no
    // worker has started, so a busy pool does not hold it up, and copies the channels without a
    // convolver itself.
    const bool pooled = static_cast<int>(mTasks.size()) >= count;
    for (int k = 0; k < count; ++k)
    {
        const bool trigger = pooled && mCommands[static_cast<std::size_t>(k)].GetConvolver() != nullptr;
        mTriggered[static_cast<std::size_t>(k)] = trigger ? 1 : 0;
        if (trigger)
            mTasks[static_cast<std::size_t>(k)]->Trigger();
    }
    for (int k = 0; k < count; ++k)
    {
        if (mTriggered[static_cast<std::size_t>(k)] != 0)
            mTasks[static_cast<std::size_t>(k)]->RunIfPending();
        else
            mCommands[static_cast<std::size_t>(k)].Execute();
    }
    // Every command must be finished on return: the caller reads the scratch streams at once, and
    // the next block sets the commands again.
    for (int k = 0; k < count; ++k)
        if (mTriggered[static_cast<std::size_t>(k)] != 0)
            mTasks[static_cast<std::size_t>(k)]->Wait();
}

inline void CConvolver::PassThrough(const CProcessContext& context, int channels) noexcept
{
    // What the commands do without a convolver, without setting them up: the block's streams
    // shared in place need nothing at all.
    if (context.inputs == context.outputs)
        return;
    channels = std::min({channels, context.inputs->GetCount(), context.outputs->GetCount()});
    for (int i = 0; i < channels; ++i)
        CopyAudioStream(context.inputs->GetItem(i), context.outputs->GetItem(i), context.samplesCount);
}

void CConvolver::OnProcess(const CProcessContext& context) noexcept
{
    // The common block (no values, nothing to take over, no response, no fade) stays out of the
    // whole block's set-up.
    if (context.variations != nullptr || !mActiveSetEmpty || IsCrossFading() || mUnsentChanges ||
        mState.HasStagedValues() ||
        mPublished.load(std::memory_order_acquire) != mAcknowledged || (context.offline && IsPreparing()))
    {
        ProcessBlock(context);
        return;
    }
    // Recorded on this path too, so that a first response arriving after plain pass-through still
    // fades in.
    mProcessedBlock = context.samplesCount != 0;
    if (context.inputs != nullptr && context.outputs != nullptr && context.samplesCount > 0)
        PassThrough(context, static_cast<int>(mSets[0].size()));
}

// The order matters: values go in first, then the job is woken, then a finished set is taken over,
// and only then is the block convolved, so an offline block can already use the response its own
// values asked for.
void CConvolver::ProcessBlock(const CProcessContext& context) noexcept
{
    bool changed = false;
    // Values an earlier block left on this side (the job held the input lock) go first.
    const bool flushed = mState.FlushStagedValues();
    bool moved = flushed;
    // What a flushed set contained is not known here, so it counts as more than plain values and
    // is not held back below.
    bool valuesOnly = !flushed;
    if (context.variations != nullptr)
    {
        constexpr int kProperties = static_cast<int>(EFilterPropertyKind::CustomProperties);
        valuesOnly = valuesOnly && !HasChanges(context.variations->GetCurrent(), kProperties) &&
                     !HasChanges(context.variations->GetNext(), kProperties);
        // Both sets under one taking of the input lock.
        moved = mState.UpdateParamsValues(context.variations->GetCurrent(), context.variations->GetNext(),
                                          context.offline) ||
                moved;
    }
    // Values alone with nothing to convolve, no run under way or asked for: they wait in the
    // pending set for the next run, whatever brings it; an offline block still asks.
    if (moved && valuesOnly && !context.offline && !IsPreparing() &&
        mValuesChangeNothing.load(std::memory_order_relaxed))
        moved = false;
    // The request is counted even when the wake is put off, so the change is already on record
    // before the job hears of it.
    if (moved)
        mRequested.fetch_add(1, std::memory_order_release);
    // Every wake of the job costs the audio thread a system call: values that move block after
    // block wake it once per interval, and once more when they stop.
    mSamplesSinceTrigger = static_cast<int>(
        std::min<long long>(static_cast<long long>(mSamplesSinceTrigger) + context.samplesCount, INT32_MAX));
    if (moved || mUnsentChanges)
    {
        // At 48000 Hz the interval is 1920 samples: with blocks of 512, values that keep moving
        // wake the job every fourth block, at 2048. A block without new values sends what is still
        // unsent, so the last values always get through.
        changed = context.offline || !moved || mSamplesSinceTrigger >= mTriggerInterval;
        mUnsentChanges = !changed;
    }
    if (context.offline) [[unlikely]]
    {
        // The block takes what its values ask for, however long the preparation takes.
        if (changed)
            Trigger();
        // The job has just been woken; only a take-over below calls for another wake.
        changed = false;
        WaitForPreparation();
    }
    // No take-over during a fade: the other slot is still being heard and would be retired in the
    // middle of it.
    if (!IsCrossFading() && mPublished.load(std::memory_order_acquire) != mAcknowledged)
    {
        // A job handing over holds the lock for a moment: a live block takes the new set with
        // a later block rather than wait; an offline one, which waited for it anyway, waits.
        System::CCriticalSection& results = mState.GetResultsLock();
        if (context.offline)
            results.Lock();
        if (context.offline || results.TryLock())
        {
            // Looked at again because the first look was made without the lock.
            if (mPublished != mAcknowledged)
            {
                // mProcessedBlock still tells of the previous block here. If that one carried no
                // samples there is no sound to fade from, and the new set starts at full gain.
                TakeOverLocked(mProcessedBlock);
                changed = true;
            }
            results.Unlock();
        }
    }
    if (changed)
    {
        Trigger();
        mUnsentChanges = false;
        mSamplesSinceTrigger = 0;
    }

    const int n = context.samplesCount;
    mProcessedBlock = n != 0;
    if (context.inputs == nullptr || context.outputs == nullptr || n <= 0)
        return;
    const int channels =
        std::min(std::max(context.inputs->GetCount(), context.outputs->GetCount()), static_cast<int>(mSets[0].size()));
    // A channel missing on one side gives a null stream.
    auto input = [&](int i) { return i < context.inputs->GetCount() ? &context.inputs->GetItem(i) : nullptr; };
    auto output = [&](int i) { return i < context.outputs->GetCount() ? &context.outputs->GetItem(i) : nullptr; };
    const std::vector<CConvolverPtr>& active = mSets[mActiveSet];
    const std::vector<CConvolverPtr>& previous = mSets[1 - mActiveSet];

    // The scratch streams were sized for the largest block; a larger one ends the fade at once.
    if (IsCrossFading() && n > mHeadBlockSize)
        mCrossFadeGain = 1.0f;
    if (!IsCrossFading())
    {
        for (int i = 0; i < channels; ++i)
            mCommands[static_cast<std::size_t>(i)].Set(input(i), output(i), active[static_cast<std::size_t>(i)], n);
        RunCommands(channels);
        return;
    }
    // Channel i uses command 2i for the old convolver and 2i + 1 for the new one. Both read the
    // same input and write to scratch, so an output that shares the input's memory is not
    // overwritten until both are done.
    for (int i = 0; i < channels; ++i)
    {
        CDynamicAudioStream& from = mScratch[static_cast<std::size_t>(2 * i)];
        CDynamicAudioStream& to = mScratch[static_cast<std::size_t>(2 * i + 1)];
        (void)from.SetSize(n, false);
        (void)to.SetSize(n, false);
        mCommands[static_cast<std::size_t>(2 * i)].Set(input(i), &from, previous[static_cast<std::size_t>(i)], n);
        mCommands[static_cast<std::size_t>(2 * i + 1)].Set(input(i), &to, active[static_cast<std::size_t>(i)], n);
    }
    RunCommands(2 * channels);
    float gain = channels > 0 ? mCrossFadeGain : 1.0f;
    for (int i = 0; i < channels; ++i)
    {
        IAudioStream* out = output(i);
        if (out == nullptr || input(i) == nullptr)
            continue;
        // Each channel starts from the same gain, so all fade alike; the member moves on only
        // once, after the loop. At 48000 Hz a block of 480 samples adds 480 / 1920 = 0.25, so the
        // fade takes four such blocks.
        gain = mCrossFadeGain;
        CrossFadeAudioStream(mScratch[static_cast<std::size_t>(2 * i)], mScratch[static_cast<std::size_t>(2 * i + 1)],
                             *out, n, gain, mCrossFadeStep);
    }
    mCrossFadeGain = gain;
}

} // namespace Velmor::Audio::DSP::Filters
