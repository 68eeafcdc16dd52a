#pragma once

#include "Velmor/Audio/DSP/Algorithm/TFFTAnalyzer.h"
#include "Velmor/Audio/DSP/CBackgroundProcessingState.h"
#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Containers/TPointersValueVector.h"
#include "Velmor/Core/CDirty.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/CoreUtilities/TDynamicCollection.h"
#include "Velmor/Math/LookupTableTypes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace Velmor::Math
{
class IFunction;
}

namespace Velmor::Audio::DSP::Filters
{

/** A spectrum analyzer of N inputs and no outputs, publishing per analysed signal an "Instant
    Spectrum" and a held "Max Spectrum" curve in dB. The audio thread only queues samples and
    values and triggers a background job; the job analyses, builds new curve objects and hands
    them over under the results lock; UpdateOutputObjects takes them under the same lock. The
    plug-in calls UpdateOutputObjects on the audio thread right after each block whose output
    update is due, and on the loop thread only while the host sends no blocks; the job holds the
    results lock just for its hand-over, so the audio thread waits at most that long. Replaced
    curves are freed later by the deferred calls; only when their list is full does the audio
    thread free one itself, without allocating. The input room and the transforms are made by
    the job once a signal first reaches the module (the blocks until then go unanalysed), so an
    instance that keeps its analyzer off holds neither. */
class CSpectrumAnalyzer final : public CBaseCoreDSPFilter
{
public:
    struct CConfig
    {
        int channelsCount = 1;
        double minFrequency = 20.0;
        double maxFrequency = 22000.0;
        double minGain = -120.0;
        /** Analyse the mean of all channels (with more than one channel). */
        bool sumChannels = false;
        /** Delay of the first frame as a fraction of the FFT size (at most 1); negative: random. */
        double phase = 0.0;
    };

    /** What the job derives from the input values. */
    struct CAnalysisSettings
    {
        int fftSize = 0;
        int attackSamples = 0;
        int releaseSamples = 0;
        int overlapCount = 0;
        double absThreshold = 0.0;
        double relThreshold = 0.0;
        double peakDecay = 0.0;
    };

    using CAnalyzer = Algorithm::TFFTAnalyzer<float, double, Math::CDoubleSplineTable>;

    explicit CSpectrumAnalyzer(const CConfig& config);
    CSpectrumAnalyzer(const CSpectrumAnalyzer& other);
    CSpectrumAnalyzer& operator=(const CSpectrumAnalyzer&) = delete;
    ~CSpectrumAnalyzer() override;

    IFilter* Clone() const override { return new CSpectrumAnalyzer(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
    /** Queues the flagged values for the job and triggers it. [audio thread] */
    void SetInputParamsValues(const IConstFilterProperties& values) noexcept override;
    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    int GetTailSize() const override { return mJobTail.load(std::memory_order_relaxed); }
    /** Takes the curves the job handed over, under the results lock. [audio or loop thread] */
    void UpdateOutputObjects() override;
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return mOutputValues;
    }
    IDirtyFlags& GetOutputCurvesDirtyFlags() override { return mOutputFlags; }

    /** The job's settings from its working values; false when nothing changed or without a
        sample rate. */
    [[nodiscard]] bool ReadParams(const IConstFilterProperties& values, CAnalysisSettings& settings) const noexcept;
    /** Samples the display keeps moving after the input stopped, for the settings in force. */
    [[nodiscard]] static int ComputeTail(const CAnalysisSettings& settings) noexcept;
    /** The smallest change of a curve point, in dB, that makes a new curve: a fraction of a
        pixel of any graph, while a steady signal's spectrum keeps moving by less for long. */
    static constexpr double kVisibleChangeDb = 0.1;
    /** The points of the curve last handed over, for one curve of one analyzer. */
    struct CShownCurve
    {
        double min = 0.0;
        double max = 0.0;
        std::vector<double> values;
    };
    /** Whether table differs from shown in its points or by kVisibleChangeDb at a point, levels
        below floor counting as floor; shown takes the table when it does. [worker thread] */
    [[nodiscard]] static bool TakeVisibleChange(const Math::CDoubleSplineTable& table, CShownCurve& shown,
                                                double floor);
    /** The transform's length for a precision of 1 to 10 at a sample rate. */
    [[nodiscard]] static int FFTSizeFor(double sampleRate, int precision) noexcept;

    /** The job's analyzers, for inspection when no job runs. */
    const std::vector<CAnalyzer>& GetAnalyzers() const noexcept { return mAnalyzers; }

    /** Idle with every job it woke finished: only the job changes the tail or takes the gap,
        and only a call into this module wakes it again. [audio thread] */
    bool StaysIdle() const noexcept override;

protected:
    void OnSilence(int samplesCount) noexcept override;
    /** A silent block counts as a gap in what the job analyses, which changes nothing once the
        gap fills the room held and the tail the job tells is the one in force. */
    bool RepeatsSilenceIdly() noexcept override;
    void OnInit(const CProcessSetup& setup, double sampleRate) override;
    void OnReset() override;
    void OnProcess(const CProcessContext& context) noexcept override;

private:
    /** The background job. [worker thread] */
    void ProcessBackground();
    void InitOutputs();
    void Trigger() noexcept;
    /** Keeps the latest parameter values, so Init can tell the tail without waiting for the job. */
    void KeepParams(const IConstFilterProperties& values) noexcept;
    /** Gives a replaced curve to the background job to delete; false when its task list is full
        and the caller must delete it. The caller holds the results lock. */
    bool HandOverForDeletion(Math::IFunction* curve);
    /** The job's form: a curve the full list refuses goes to overflow, deleted after the lock. */
    void Retire(Math::IFunction* curve, std::vector<Math::IFunction*>& overflow);

    // Shared by every module built alike (SharedProcessInfo).
    const CProcessInfo& mProcessInfo;
    CBackgroundProcessingState mState;
    Core::TCommand<CSpectrumAnalyzer> mCommand;
    std::vector<CAnalyzer> mAnalyzers;
    // The job's: what each analyzer's curves showed when last handed over.
    std::vector<CShownCurve> mShownInstant;
    std::vector<CShownCurve> mShownMax;
    // Under the results lock.
    std::vector<Math::IFunction*> mPendingInstant;
    std::vector<Math::IFunction*> mPendingMax;
    bool mResultsReady = false;
    // Model side.
    std::vector<Math::IFunction*> mOutputs;
    Containers::TPointersValueVector<Math::IFunction> mOutputValues;
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> mOutputFlags;
    Math::IFunction* mEmptyCurve = nullptr;
    double mMinFrequency;
    double mMaxFrequency;
    double mMinGain;
    bool mSumChannels;
    bool mRandomPhase;
    int mChannelsCount;
    // Set by OnInit while no job runs, then only read by the job.
    double mJobSampleRate = 0.0;
    int mJobChannels = 0;
    std::atomic<int> mJobTail{0};
    // The job's: settings read but not yet given to the analyzers, and the rate they were read at.
    CAnalysisSettings mPendingSettings;
    double mPendingSampleRate = 0.0;
    bool mSettingsPending = false;
    // Wakes handed to the job (audio side) and the last of them a finished job had seen: equal,
    // no job is due or running.
    std::atomic<std::uint32_t> mJobsTriggered{0};
    std::atomic<std::uint32_t> mJobsDone{0};
    // Written by the audio side, read by OnInit while nothing processes.
    std::array<double, 7> mKnownParams{};
};

} // namespace Velmor::Audio::DSP::Filters
