#pragma once

#include "Velmor/Audio/DSP/CBackgroundProcessingState.h"
#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Filters/CConvolverProcessCommand.h"
#include "Velmor/Containers/TPointersValueVector.h"
#include "Velmor/Core/CDirty.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/CoreUtilities/TDynamicCollection.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace Velmor::Math
{
class IFunction;
}
namespace Velmor::System
{
class IWaitablePoolWorkerTask;
}

namespace Velmor::Audio::DSP::Filters
{

/** Convolves every channel with an impulse response taken from its one input property and
    reshaped by eleven parameters (shift, window, reversal, fades, normalisation, gain, dry/wet).
    A background job prepares one convolver per channel and the "Waveform" and "Spectrum" curves
    and hands them over under the results lock; the audio thread takes a new set at a block
    boundary and cross-fades to it over 40 ms. A live block and the outputs' publication only try
    that lock and leave what they find it guarding to a later block or publication; an offline
    block waits for it, as for the preparation; channels run in parallel on the processing pool.
    Replaced convolvers and curves are freed by the next job, never on the audio thread. An
    offline block waits (at most kOfflineWaitMs) for the preparations its values asked for, so
    that a render has every response from the block that brought it. */
class CConvolver final : public CBaseCoreDSPFilter
{
public:
    using CConvolverPtr = Platform::Convolver::TwoStageFFTConvolver*;
    /** The longest an offline block waits for a preparation. */
    static constexpr int kOfflineWaitMs = 30000;

    explicit CConvolver(int channelsCount);
    /** Same descriptions and values; no response until initialised and given its inputs. */
    CConvolver(const CConvolver& other);
    CConvolver& operator=(const CConvolver&) = delete;
    ~CConvolver() override;

    IFilter* Clone() const override { return new CConvolver(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
    /** Queues the flagged values for the preparation and triggers it. [audio thread] */
    void SetInputParamsValues(const IConstFilterProperties& values) noexcept override;
    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    /** The longest response of the active set. */
    int GetTailSize() const override;
    void UpdateOutputParams() override;
    void UpdateOutputObjects() override;
    const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
    {
        return mPrivateValues;
    }
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return mOutputValues;
    }
    IDirtyFlags& GetOutputCurvesDirtyFlags() override { return mOutputFlags; }

    /** The background preparation of the response. [background pool] */
    void PrepareImpulseResponse();

    /** The tail block size for a head block size and a response length. */
    static int GetTailBlockSize(int headBlockSize, int length) noexcept;

    /** For inspection when no block runs: the set feeding the output. */
    const std::vector<CConvolverPtr>& GetActiveSet() const noexcept { return mSets[mActiveSet]; }
    bool IsCrossFading() const noexcept { return mCrossFadeGain != 1.0f; }
    /** A prepared set waits for the audio thread and no preparation is under way: the next
        block takes it. [not audio] */
    bool IsSetPending();

protected:
    void OnInit(const CProcessSetup& setup, double sampleRate) override;
    void OnReset() override;
    void OnProcess(const CProcessContext& context) noexcept override;

private:
    void Trigger() noexcept;
    /** Triggers a preparation that an offline block will wait for. */
    void Request() noexcept;
    /** [audio thread] Offline: until the job took and prepared every request, or the bound. */
    void WaitForPreparation() noexcept;
    bool IsPreparing() const noexcept
    {
        return mRequested.load(std::memory_order_relaxed) != mPrepared.load(std::memory_order_acquire);
    }
    void PrepareWorkingValues();
    void TakeOverLocked(bool crossFade) noexcept;
    void RunCommands(int count) noexcept;
    /** [audio thread] The whole block: values, taking over a new set, the fade. */
    [[gnu::noinline]] void ProcessBlock(const CProcessContext& context) noexcept;
    /** [audio thread] A block without a response and without a fade: each output gets its input. */
    static void PassThrough(const CProcessContext& context, int channels) noexcept;
    void UpdateTailSize() noexcept;
    void ReleaseTasks();
    static void DeleteConvolver(void* convolver);
    /** The process-wide curves shown without a response: waveform 0, spectrum 1. */
    static const Math::IFunction& GetZeroCurve();
    static const Math::IFunction& GetOneCurve();
    static void DeleteCurve(void* curve);

    Core::TCommand<CConvolver> mCommand;
    CBackgroundProcessingState mState;
    double mSampleRate0 = 0.0;
    int mHeadBlockSize = 0;
    // Under the results lock.
    std::vector<CConvolverPtr> mHandOver;
    /** Written under the results lock; the audio thread reads it first without, so a block
        with nothing new takes no lock. */
    std::atomic<int> mPublished{0};
    Math::IFunction* mPendingSpectrum = nullptr;
    Math::IFunction* mPendingWaveform = nullptr;
    std::atomic<int> mIRLength{0};
    // Shared by every module built alike (SharedProcessInfo).
    const CProcessInfo& mProcessInfo;
    // Audio thread (and OnInit).
    std::vector<CConvolverPtr> mSets[2];
    int mActiveSet = 0;
    float mCrossFadeGain = 1.0f;
    float mCrossFadeStep = 0.0f;
    int mAcknowledged = 0;
    /** The active set holds no convolver (kept with the tail size, at every change of the set). */
    bool mActiveSetEmpty = true;
    std::vector<CDynamicAudioStream> mScratch;
    std::vector<CConvolverProcessCommand> mCommands;
    std::vector<System::IWaitablePoolWorkerTask*> mTasks;
    std::vector<char> mTriggered;
    bool mProcessedBlock = false;
    // Values that moved since the job was last woken: while they keep moving the job is woken
    // once per interval (40 ms, the cross-fade of a new set), not once per block; the first
    // change and the last are at once.
    bool mUnsentChanges = false;
    int mSamplesSinceTrigger = 0;
    int mTriggerInterval = 0;
    std::atomic<int> mActiveTail{0};
    // Preparations asked for (new values) and the last the job finished, counted from OnInit.
    std::atomic<unsigned> mRequested{0};
    std::atomic<unsigned> mPrepared{0};
    /** Set by the job: the property holds no response, and values alone would not change that.
        Live blocks then leave moving values pending without waking it; the next run takes them. */
    std::atomic<bool> mValuesChangeNothing{false};
    std::mutex mPreparedMutex;
    std::condition_variable mPreparedCondition;
    // Model side.
    CParamsValues mPrivateValues;
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> mOutputFlags{2};
    Math::IFunction* mOutputs[2] = {nullptr, nullptr};
    Containers::TPointersValueVector<Math::IFunction> mOutputValues;
    // Set by OnInit while no preparation runs, then only read by it.
    double mJobSampleRate = 0.0;
    int mJobHeadBlockSize = 0;
    int mJobChannels = 0;
    // The job's last hand-over held no response (cleared by OnInit, so that the first always hands over).
    bool mJobPublishedNoResponse = false;
};

} // namespace Velmor::Audio::DSP::Filters
