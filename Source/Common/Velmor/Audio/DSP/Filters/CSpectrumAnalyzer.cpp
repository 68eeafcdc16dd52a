/*
 * Turns the audio passing through into spectrum curves, with the heavy work done in a background
 * job. OnProcess pushes samples and values into mState and wakes the job through Trigger;
 * ProcessBackground feeds them to the analyzers and leaves new curves in the pending lists;
 * UpdateOutputObjects moves those into the output slots. The results lock guards the pending
 * lists, and replaced curves travel back through the task list so that the job deletes them. The
 * triggered and done counters let StaysIdle tell whether a run is still due. OnInit stops the job
 * before it touches anything the job uses.
 */
#include "Velmor/Audio/DSP/Filters/CSpectrumAnalyzer.h"

#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterPropertiesVariations.h"
#include "Velmor/Core/CAutoLock.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/CFunctionMTRefCountProxy.h"
#include "Velmor/Math/TLUTFunction.h"
#include "Velmor/System/Threads/IPoolWorkerTask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <tuple>

namespace Velmor::Audio::DSP::Filters
{

using namespace DataModel::Objects;

namespace
{

// Indexes into the parameter values as well as the descriptions, so a new order here changes which
// value ReadParams takes for what.
enum EAnalyzerParam
{
    Precision,
    Speed,
    AnalyzerAttack,
    AnalyzerRelease,
    PeakReset,
    AbsThreshold,
    RelThreshold,
    AnalyzerParamsCount
};

static_assert(AnalyzerParamsCount == 7, "mKnownParams holds one value per input parameter");

// In dB: the level of the empty curve, the floor given to the analyzers, and the depth ComputeTail
// lets a display fall to.
constexpr double kEmptyLevel = -200.0;
constexpr double kAnalysedMaxFrequency = 22000.0;

const CParamInfos& AnalyzerParams()
{
    static const CParamInfos table = [] {
        CParamInfos infos(AnalyzerParamsCount);
        infos[Precision] = CParamInfo(EParamType::Integer, "Precision", nullptr,
                                      "Precision of the audio to frequencies transform.", nullptr, 1.0, 10.0, 7.0);
        infos[Speed] = CParamInfo(EParamType::Real, "Speed", "%", nullptr, nullptr, 0.0, 200.0, 100.0);
        infos[AnalyzerAttack] = CParamInfo(EParamType::Real, "Attack", "ms", nullptr, nullptr, 0.0, 5000.0, 0.0);
        infos[AnalyzerRelease] = CParamInfo(EParamType::Real, "Release", "ms", nullptr, nullptr, 0.0, 5000.0, 300.0);
        infos[PeakReset] = CParamInfo(EParamType::Real, "Peak Reset", "dB/s", nullptr, nullptr, 0.0, 60.0, 0.0);
        infos[AbsThreshold] =
            CParamInfo(EParamType::Real, "Abs Threshold", "dB", nullptr, nullptr, -120.0, 0.0, -120.0);
        infos[RelThreshold] = CParamInfo(EParamType::Real, "Rel Threshold", "%", nullptr, nullptr, 0.0, 100.0, 0.0);
        return infos;
    }();
    return table;
}

const Math::CConstantFunction& EmptySpectrum()
{
    static const Math::CConstantFunction curve(kEmptyLevel);
    return curve;
}

// Has the signature the task list calls back. The cast is right only for a pointer handed over as
// Math::IFunction*, as HandOverForDeletion does.
void DeleteCurve(void* curve)
{
    delete static_cast<Math::IFunction*>(curve);
}

// The caller owns the result. It allocates, so curves are built in the job and not on the audio
// thread.
Math::IFunction* NewCurve(const Math::CDoubleSplineTable& table)
{
    return new Math::CFunctionMTRefCountProxy(new Math::TLUTFunction<Math::CDoubleSplineTable>(table));
}

} // namespace

// A single channel has nothing to sum, so sumChannels is dropped for it. A negative phase asks for
// the one drawn in InitOutputs, which replaces the negative value set on the analyzers here.
CSpectrumAnalyzer::CSpectrumAnalyzer(const CConfig& config)
    : mProcessInfo(SharedProcessInfo(std::max(config.channelsCount, 1), false)),
      mCommand(this, &CSpectrumAnalyzer::ProcessBackground),
      mMinFrequency(config.minFrequency),
      mMaxFrequency(config.maxFrequency),
      mMinGain(config.minGain),
      mSumChannels(config.sumChannels && config.channelsCount != 1),
      mRandomPhase(config.phase < 0.0),
      mChannelsCount(std::max(config.channelsCount, 1))
{
    SetTailInaudible(); // the audio passes unchanged: the tail is the display's decay only
    mAnalyzers.resize(mSumChannels ? 1 : static_cast<std::size_t>(mChannelsCount));
    for (CAnalyzer& analyzer : mAnalyzers)
        analyzer.SetPhase(std::min(config.phase, 1.0));

    ShareInputParamsInfo(AnalyzerParams());
    for (int i = 0; i < AnalyzerParamsCount; ++i)
        mKnownParams[static_cast<std::size_t>(i)] = AnalyzerParams()[i].GetDefaultValue();
    const bool numbered = !mSumChannels && mChannelsCount != 1;
    // When channels are summed one pair of curves is described, although two output slots per
    // channel are still laid out below.
    const int described = numbered ? mChannelsCount : 1;
    // Analyzers built alike describe their curves through one table of the process.
    static Detail::TSharedTables<std::tuple<int, bool, double, double, double>, CCurveInfos> tables;
    // The key must hold every value the lambda reads: the table built for the first analyzer also
    // serves later ones with an equal key, and a value left out would give them wrong ranges or
    // names.
    ShareOutputCurvesInfo(tables.Get({described, numbered, mMinFrequency, mMaxFrequency, mMinGain}, [&] {
        CCurveInfos curves(2 * described);
        const CParamInfo gain(EParamType::Real, "Gain", "dB", nullptr, nullptr, mMinGain, 0.0, mMinGain);
        const CParamInfo instantX(EParamType::Real, "Frequency", "Hz", nullptr, nullptr, mMinFrequency,
                                  mMaxFrequency, mMinFrequency);
        const CParamInfo maxX(EParamType::Real, "Frequency", "Hz", nullptr, nullptr, 10.0, 22000.0, 10.0);
        for (int c = 0; c < described; ++c)
        {
            Core::CCharString instantName("Instant Spectrum");
            Core::CCharString maxName("Max Spectrum");
            if (numbered)
            {
                instantName.Format("Instant Spectrum(%d)", c + 1);
                maxName.Format("Max Spectrum(%d)", c + 1);
            }
            // Instant curves take the even entries and maximum curves the odd ones.
            // UpdateOutputObjects fills the slots in the same order, so channel 1 owns entries 2
            // and 3.
            curves[2 * c] = CCurveInfo(instantName.GetString(), nullptr, instantX, gain, nullptr);
            curves[2 * c + 1] = CCurveInfo(maxName.GetString(), nullptr, maxX, gain, nullptr);
        }
        return curves;
    }));

    // Sized once here, so that publishing on the audio thread only swaps pointers.
    mOutputs.assign(2 * static_cast<std::size_t>(mChannelsCount), nullptr);
    (void)mOutputValues.SetCount(2 * mChannelsCount);
    mOutputFlags.SetSize(2 * mChannelsCount, false);
    InitOutputs();
}

// Curves are not taken over, since each instance deletes its own: the slots start null and
// InitOutputs points them at this copy's empty curve. The command is bound to the new object, as a
// copied one would run the source's job.
CSpectrumAnalyzer::CSpectrumAnalyzer(const CSpectrumAnalyzer& other)
    : CBaseCoreDSPFilter(other),
      mProcessInfo(other.mProcessInfo),
      mCommand(this, &CSpectrumAnalyzer::ProcessBackground),
      mAnalyzers(other.mAnalyzers.size()),
      mOutputs(other.mOutputs.size(), nullptr),
      mOutputFlags(other.mOutputFlags),
      mMinFrequency(other.mMinFrequency),
      mMaxFrequency(other.mMaxFrequency),
      mMinGain(other.mMinGain),
      mSumChannels(other.mSumChannels),
      mRandomPhase(other.mRandomPhase),
      mChannelsCount(other.mChannelsCount),
      mJobSampleRate(other.mJobSampleRate),
      mJobChannels(other.mJobChannels),
      mKnownParams(other.mKnownParams)
{
    // The source's job may be changing its analyzers right now, so the copy starts from fresh ones
    // with the same phases; it is configured by its own values after its Init anyway.
    for (std::size_t i = 0; i < mAnalyzers.size(); ++i)
        mAnalyzers[i].SetPhase(other.mAnalyzers[i].GetPhase());
    (void)mOutputValues.SetCount(static_cast<int>(mOutputs.size()));
    InitOutputs();
}

CSpectrumAnalyzer::~CSpectrumAnalyzer()
{
    // Must come first: a job still running could use the analyzers or put new curves into the
    // lists being deleted.
    mState.ReleaseProcessor();
    for (Math::IFunction* curve : mPendingInstant)
        delete curve;
    for (Math::IFunction* curve : mPendingMax)
        delete curve;
    // Many slots can share the one empty curve, so it is skipped here and deleted once at the end.
    for (Math::IFunction* curve : mOutputs)
        if (curve != mEmptyCurve)
            delete curve;
    delete mEmptyCurve;
}

// Needs mOutputs and mOutputValues at their final size; both constructors call it last.
void CSpectrumAnalyzer::InitOutputs()
{
    if (mEmptyCurve == nullptr)
        mEmptyCurve = EmptySpectrum().Clone();
    for (std::size_t i = 0; i < mOutputs.size(); ++i)
    {
        mOutputs[i] = mEmptyCurve;
        mOutputValues.SetPointer(static_cast<int>(i), mEmptyCurve);
    }
    // The seed is fixed, so each instance draws the same phase, and the single draw before the
    // loop gives all its analyzers the same one.
    std::mt19937 random(0);
    const float r = static_cast<float>(random()) * 0x1p-32f;
    for (CAnalyzer& analyzer : mAnalyzers)
    {
        analyzer.SetFloor(kEmptyLevel);
        if (mRandomPhase)
            analyzer.SetPhase(r);
    }
    // Room for curves waiting to be deleted. Once it is full, HandOverForDeletion returns false
    // and the caller has to delete the curve itself.
    mState.SetTasksCount(128);
}

const IConstFilterProductInfo& CSpectrumAnalyzer::GetProductInfo() const
{
    static const CFilterProductInfo info(Detail::kVendor, "Spectrum Analyzer", "1.0", Detail::kRightsNotice,
                                         "Spectrum Analyzer");
    return info;
}

void CSpectrumAnalyzer::Trigger() noexcept
{
    // Without a task nothing is counted either, otherwise StaysIdle would wait for a run that
    // never comes.
    if (System::IPoolWorkerTask* task = mState.GetTask())
    {
        // Counted before the wake, so the run it causes sees it.
        mJobsTriggered.store(mJobsTriggered.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        task->Trigger();
    }
}

// Keeps the latest values on this side, so that OnInit can work out a tail before the job has run.
// A shorter list leaves the remaining values as they were.
void CSpectrumAnalyzer::KeepParams(const IConstFilterProperties& values) noexcept
{
    const Containers::IConstValueVector<double>& params = values.GetParamsValues();
    const int count = std::min<int>(params.GetCount(), AnalyzerParamsCount);
    for (int i = 0; i < count; ++i)
        mKnownParams[static_cast<std::size_t>(i)] = params.GetValue(i);
}

void CSpectrumAnalyzer::SetInputParamsValues(const IConstFilterProperties& values) noexcept
{
    KeepParams(values);
    if (mState.UpdateParamsValues(values))
        Trigger();
}

void CSpectrumAnalyzer::OnSilence(int samplesCount) noexcept
{
    // Silence goes to the job as a gap instead of samples. The tail is taken over here too, or
    // RepeatsSilenceIdly would go on seeing a difference after the job stored a new one.
    mTailSize = mJobTail.load(std::memory_order_relaxed);
    (void)mState.MarkGap(samplesCount);
}

bool CSpectrumAnalyzer::RepeatsSilenceIdly() noexcept
{
    // With the job's tail already taken over and the gap full, one more silent block would leave
    // this module as it is.
    return mTailSize == mJobTail.load(std::memory_order_relaxed) && mState.IsGapFull();
}

// With 5 runs triggered and 4 done a run is still due, and its new tail or curves would be missed
// if the module were left alone. The acquire pairs with the release at the end of
// ProcessBackground, so equal counters also make that run's tail visible.
bool CSpectrumAnalyzer::StaysIdle() const noexcept
{
    // The job first: once none is due or running, the tail and the gap read next stay as they
    // are until this module is called again.
    if (!CBaseCoreDSPFilter::StaysIdle() || mState.HasStagedValues() ||
        mJobsDone.load(std::memory_order_acquire) != mJobsTriggered.load(std::memory_order_relaxed))
        return false;
    return mTailSize == mJobTail.load(std::memory_order_relaxed) && mState.IsGapFull();
}

void CSpectrumAnalyzer::OnReset()
{
    // The job owns the analyzers while it runs, so the reset is only requested here and
    // ProcessBackground restarts them.
    mState.RequestReset();
}

void CSpectrumAnalyzer::OnInit(const CProcessSetup& setup, double sampleRate)
{
    // Everything below changes members the job reads without a lock, so the job has to be gone
    // first.
    mState.ReleaseProcessor();
    // No job runs now, and a wake still pending went with the task.
    mJobsDone.store(mJobsTriggered.load(std::memory_order_relaxed), std::memory_order_relaxed);
    mJobSampleRate = sampleRate;
    mJobChannels = GetInputChannelsCount();
    // Summing keeps its single analyzer whatever the channel count.
    if (!mSumChannels)
        mAnalyzers.resize(static_cast<std::size_t>(mJobChannels));
    // Room for the largest frame's worth of blocks plus two blocks: the job is woken only
    // when a frame is complete (SetSamplesDue), so the input may gather that long.
    constexpr int kMaxPrecision = 10;
    // At 44100 Hz with blocks of 256, the size passed below is 256 + 16384 / 2 = 8448 samples.
    const int blockSize = setup.maxBlockSize > 0 ? setup.maxBlockSize : 256;
    // Made when the first signal arrives: most instances keep their analyzers off.
    mState.SetupOnDemand(mJobChannels, blockSize + FFTSizeFor(sampleRate, kMaxPrecision) / 2, 2);
    // The outputs start empty again: the first spectrum goes out whatever it shows.
    mShownInstant.assign(mAnalyzers.size(), {});
    mShownMax.assign(mAnalyzers.size(), {});
    mState.CopyParams(*this);
    mState.ClearTasks();
    {
        // The lists are emptied and resized under the lock because UpdateOutputObjects walks them
        // under the same one.
        Core::CAutoLock lock(mState.GetResultsLock());
        for (Math::IFunction*& curve : mPendingInstant)
            delete curve;
        for (Math::IFunction*& curve : mPendingMax)
            delete curve;
        mPendingInstant.assign(mAnalyzers.size(), nullptr);
        mPendingMax.assign(mAnalyzers.size(), nullptr);
        mResultsReady = false;
    }
    // A reset to the defaults follows this setup: the tail told now is theirs.
    if (setup.resetToDefaults)
        for (int i = 0; i < AnalyzerParamsCount; ++i)
            mKnownParams[static_cast<std::size_t>(i)] = AnalyzerParams()[i].GetDefaultValue();
    // The job tells the tail only once it ran; a host asking right after Init gets it now.
    CFilterProperties known;
    known.Resize(AnalyzerParamsCount, 0, 0, 0, 0);
    for (int i = 0; i < AnalyzerParamsCount; ++i)
    {
        known.GetParams().SetValue(i, mKnownParams[static_cast<std::size_t>(i)]);
        // ReadParams refuses values without a change mark, so each one is marked dirty for it to
        // compute the settings.
        known.GetDirtyFlags(static_cast<int>(EFilterPropertyKind::Params)).GetItem(i).SetDirty();
    }
    CAnalysisSettings settings;
    if (ReadParams(known, settings))
        mJobTail.store(ComputeTail(settings), std::memory_order_relaxed);
    // Comes last, when the sample rate, analyzers and pending lists a run relies on are in place.
    mState.PostTask(mCommand);
}

void CSpectrumAnalyzer::OnProcess(const CProcessContext& context) noexcept
{
    mTailSize = mJobTail.load(std::memory_order_relaxed);
    if (context.inputs != nullptr && !mSumChannels && context.inputs->GetCount() < static_cast<int>(mAnalyzers.size()))
        return;
    // Values an earlier block left on this side (the job held the input lock) go first.
    bool changed = mState.FlushStagedValues();
    if (context.variations != nullptr)
    {
        // The next values are the ones that stay valid after this block, so these are kept for a
        // later OnInit.
        KeepParams(context.variations->GetNext());
        // Both sets under one taking of the input lock.
        changed = mState.UpdateParamsValues(context.variations->GetCurrent(), context.variations->GetNext(),
                                            context.offline) ||
                  changed;
    }
    // PushInput has to stand on the left of the or: behind changed it would be skipped for a block
    // that brings new values, and its samples would be lost.
    if (mState.PushInput(context, context.offline) || changed)
        Trigger();
}

// Scales a power of two chosen for 44100 Hz to the sample rate and rounds to the nearest power of
// two, so that a precision keeps about the same frequency resolution at any rate. Precision 7
// means 2048; at 32000 Hz that scales to 1486, below the midpoint 1536 of 1024 and 2048, and gives
// 1024. At 48000 Hz it scales to 2229 and gives 2048. A value exactly on the midpoint goes down.
int CSpectrumAnalyzer::FFTSizeFor(double sampleRate, int precision) noexcept
{
    // Bounds the reference size to 32 up to 16384, and OnInit counts on that maximum for its
    // buffer.
    precision = std::clamp(precision, 1, 10);
    const int reference = 1 << (precision + 4);
    const int scaled = static_cast<int>(sampleRate * (1.0 / 44100.0) * reference + 0.5);
    int power = 1;
    while (power < scaled && power < (1 << 30))
        power <<= 1;
    if (scaled == 1)
        power = 2;
    return scaled > (power + power / 2) / 2 ? power : power / 2;
}

// Returns false and leaves settings untouched when there is no sample rate yet, no value changed,
// or the list is too short. Otherwise all settings are computed anew, not just those of the
// changed values.
bool CSpectrumAnalyzer::ReadParams(const IConstFilterProperties& values, CAnalysisSettings& settings) const noexcept
{
    const double fs = mJobSampleRate;
    const Containers::IConstValueVector<double>& params = values.GetParamsValues();
    if (fs == 0.0 || !HasChanges(values) || params.GetCount() < AnalyzerParamsCount)
        return false;
    settings.fftSize = FFTSizeFor(fs, static_cast<int>(params.GetValue(Precision)));
    // Milliseconds become samples: a release of 300 ms at 48000 Hz is 14400.
    settings.attackSamples = static_cast<int>(0.001 * fs * params.GetValue(AnalyzerAttack));
    settings.releaseSamples = static_cast<int>(fs * 0.001 * params.GetValue(AnalyzerRelease));
    // Grows with the transform size and with Speed, and is at least 1. At 44100 Hz and Speed 100
    // the factor is 10.5: a size of 16384 gives 3.9, rounded to 4, while 2048 gives 0.49, raised
    // to 1.
    settings.overlapCount =
        static_cast<int>(std::max(settings.fftSize * (params.GetValue(Speed) * 0.095 + 1.0) / fs, 1.0) + 0.5);
    settings.relThreshold = params.GetValue(RelThreshold) * 0.01;
    settings.absThreshold = params.GetValue(AbsThreshold);
    // From dB per second to dB per sample: 60 at 48000 Hz is 0.00125.
    settings.peakDecay = params.GetValue(PeakReset) / fs;
    return true;
}

// The samples a display needs to sink by 200 dB, counting one release time per 20 dB, plus two
// transforms. A release of 14400 samples and a size of 2048 give 144000 + 4096 = 148096.
int CSpectrumAnalyzer::ComputeTail(const CAnalysisSettings& settings) noexcept
{
    // Every analyzer's floor stays at the empty level.
    const double floor = std::fabs(kEmptyLevel);
    const double floorPart = floor * 0.05 * settings.releaseSamples;
    int tail = std::max(0, static_cast<int>(floorPart));
    // A peak decay of zero must not reach the division. At 48000 Hz the limit is 0.48 dB/s, and
    // slower decays add nothing to the tail. At 60 dB/s the peaks need about 160000 samples, more
    // than the 144000 of the release above, and so decide.
    if (settings.peakDecay > 0.00001)
        tail = std::max(static_cast<int>(floorPart), static_cast<int>(floor * (1.0 / settings.peakDecay)));
    return tail + 2 * settings.fftSize;
}

// True means the caller has nothing left to delete: the curve is null, is the shared empty one,
// which must outlive its use in the slots, or now belongs to the task list. False leaves the curve
// with the caller.
bool CSpectrumAnalyzer::HandOverForDeletion(Math::IFunction* curve)
{
    return curve == nullptr || curve == mEmptyCurve || mState.AddTask(curve, &DeleteCurve);
}

// For the job only, since the vector may allocate; UpdateOutputObjects has a fixed array for the
// same purpose.
void CSpectrumAnalyzer::Retire(Math::IFunction* curve, std::vector<Math::IFunction*>& overflow)
{
    if (!HandOverForDeletion(curve))
        overflow.push_back(curve);
}

// Returns whether the curve is worth sending and, if so, remembers it as the last one sent. Both
// sides are raised to floor before comparing: with a floor of -60, a move from -90 to -70 counts
// as none. After OnInit the remembered values are empty, so the differing size alone lets the
// first filled table through.
bool CSpectrumAnalyzer::TakeVisibleChange(const Math::CDoubleSplineTable& table, CShownCurve& shown, double floor)
{
    const int count = table.GetCount();
    const double* values = table.GetValues();
    bool changed = static_cast<std::size_t>(count) != shown.values.size() || table.GetMin() != shown.min ||
                   table.GetMax() != shown.max;
    // Compared with the last curve handed over, not the last frame: a slow drift still goes out
    // once it adds up.
    for (int k = 0; k < count && !changed; ++k)
        changed = std::fabs(std::max(values[k], floor) - std::max(shown.values[static_cast<std::size_t>(k)], floor)) >=
                  kVisibleChangeDb;
    if (changed)
    {
        shown.min = table.GetMin();
        shown.max = table.GetMax();
        shown.values.assign(values, values + count);
    }
    return changed;
}

void CSpectrumAnalyzer::ProcessBackground()
{
    // Read before any work: if a wake raises the count from 5 to 6 during this run, 5 is stored at
    // the end and StaysIdle still sees a run due.
    const std::uint32_t triggered = mJobsTriggered.load(std::memory_order_acquire);
    mState.MakeRoomIfWanted();
    mState.SwapResults();
    if (mState.WasResetTaken())
        for (CAnalyzer& analyzer : mAnalyzers)
            analyzer.Restart();

    CAnalysisSettings settings;
    if (ReadParams(mState.GetWorkingValues(), settings))
    {
        // Settings may wait here over several runs until a signal comes, and newer ones simply
        // replace them. The tail below is told at once all the same.
        mPendingSettings = settings;
        mPendingSampleRate = mJobSampleRate;
        mSettingsPending = true;
        if (!mAnalyzers.empty())
            mJobTail.store(ComputeTail(settings), std::memory_order_relaxed);
    }

    const int n = mState.GetWorkingSamplesCount();
    // The transforms, windows and tables are made once a signal reaches the analyzer: a
    // switched-off one, as most instances keep theirs, sees only gaps and never plans a
    // transform. Once made, they follow every change at once.
    const bool madeAlready = !mAnalyzers.empty() && mAnalyzers.front().GetFFTSize() > 0;
    if (mSettingsPending && ((n > 0 && !mState.WasGapTaken()) || madeAlready))
    {
        mSettingsPending = false;
        for (CAnalyzer& analyzer : mAnalyzers)
        {
            analyzer.Setup(mPendingSettings.fftSize, mPendingSettings.overlapCount, mPendingSampleRate,
                           mPendingSettings.attackSamples, mPendingSettings.releaseSamples, kAnalysedMaxFrequency);
            // Divided by 10, not 20, so the threshold is a power: -120 dB becomes 1e-12.
            analyzer.SetAbsThreshold(std::pow(10.0, mPendingSettings.absThreshold / 10.0));
            analyzer.SetRelThreshold(mPendingSettings.relThreshold);
            analyzer.SetPeakDecay(mPendingSettings.peakDecay);
        }
    }
    if (n > 0)
    {
        CBackgroundProcessingState::CStreams& streams = mState.GetWorkingStreams();
        if (mState.WasGapTaken())
        {
            // A gap carries only its length, so the working streams are not read.
            for (CAnalyzer& analyzer : mAnalyzers)
                analyzer.AddSilence(n);
        }
        else if (mSumChannels && !mAnalyzers.empty())
        {
            const int channels = streams.GetCount();
            // The channels are averaged, so two equal channels show the same level as one of them
            // alone.
            const float factor = channels > 0 ? 1.0f / static_cast<float>(channels) : 1.0f;
            for (int j = 0; j < n; ++j)
            {
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c)
                    sum += streams[c].GetData()[j];
                mAnalyzers.front().AddSample(sum * factor);
            }
        }
        else
        {
            const int count = std::min(static_cast<int>(mAnalyzers.size()), streams.GetCount());
            for (int i = 0; i < count; ++i)
            {
                const float* data = streams[i].GetData();
                CAnalyzer& analyzer = mAnalyzers[static_cast<std::size_t>(i)];
                for (int j = 0; j < n; ++j)
                    analyzer.AddSample(data[j]);
            }
        }
    }

    // New curves are built outside the lock and only swapped in under it; a curve that moved by
    // less than can be seen is not built, so an editor does not repaint for it.
    std::vector<Math::IFunction*> instant(mAnalyzers.size(), nullptr);
    std::vector<Math::IFunction*> maximum(mAnalyzers.size(), nullptr);
    mShownInstant.resize(mAnalyzers.size());
    mShownMax.resize(mAnalyzers.size());
    for (std::size_t i = 0; i < mAnalyzers.size(); ++i)
    {
        // Without a new spectrum both entries stay null, which means below that the pending curves
        // are kept.
        if (!mAnalyzers[i].UpdateSpectrum())
            continue;
        if (TakeVisibleChange(mAnalyzers[i].GetInstantTable(), mShownInstant[i], mMinGain))
            instant[i] = NewCurve(mAnalyzers[i].GetInstantTable());
        if (TakeVisibleChange(mAnalyzers[i].GetMaxTable(), mShownMax[i], mMinGain))
            maximum[i] = NewCurve(mAnalyzers[i].GetMaxTable());
    }
    std::vector<Math::IFunction*> overflow;
    {
        Core::CAutoLock lock(mState.GetResultsLock());
        const std::size_t count = std::min(instant.size(), mPendingInstant.size());
        for (std::size_t i = 0; i < count; ++i)
        {
            if (instant[i] != nullptr)
            {
                // A pending curve not yet published is dropped for the newer one, so a slow reader
                // gets the latest spectrum and no backlog.
                Retire(mPendingInstant[i], overflow);
                mPendingInstant[i] = std::exchange(instant[i], nullptr);
            }
            if (maximum[i] != nullptr)
            {
                Retire(mPendingMax[i], overflow);
                mPendingMax[i] = std::exchange(maximum[i], nullptr);
            }
        }
        mResultsReady = true;
    }
    // Deleted after the lock is released, to keep it short: while it is held, UpdateOutputObjects
    // gives up.
    for (Math::IFunction* curve : overflow)
        delete curve;
    // Curves handed over were exchanged for null, so this deletes just those that found no pending
    // entry.
    for (std::size_t i = 0; i < instant.size(); ++i)
    {
        delete instant[i];
        delete maximum[i];
    }
    // Blocks that complete no frame change no curve: they need not wake the job.
    int due = mAnalyzers.empty() ? 0 : mAnalyzers.front().GetSamplesToNextFrame();
    // The analyzer whose frame completes first decides when the job is woken. Without analyzers
    // due stays 0.
    for (const CAnalyzer& analyzer : mAnalyzers)
        due = std::min(due, analyzer.GetSamplesToNextFrame());
    mState.SetSamplesDue(due);
    // Runs the queued deletions here, which keeps them off the audio thread.
    mState.ClearTasks();
    // Has to be last, with release order: whoever sees this count also sees the tail and samples
    // due that the run stored.
    mJobsDone.store(triggered, std::memory_order_release);
}

void CSpectrumAnalyzer::UpdateOutputObjects()
{
    // Runs on the audio thread: curves the full task list refuses wait in a fixed array and are
    // deleted after the lock; past its size they are deleted at once, still without allocating.
    std::array<Math::IFunction*, 16> overflow{};
    std::size_t overflowCount = 0;
    auto retire = [&](Math::IFunction* curve) {
        if (HandOverForDeletion(curve))
            return;
        if (overflowCount < overflow.size())
            overflow[overflowCount++] = curve;
        else
            delete curve;
    };
    // Published from the audio thread: a job handing over holds the lock, and its curves wait
    // for the next publication.
    System::CCriticalSection& results = mState.GetResultsLock();
    // The outputs keep their present curves, and mResultsReady stays set for the next call.
    if (!results.TryLock())
        return;
    {
        const int analyzers = static_cast<int>(mPendingInstant.size());
        // Takes ownership of curve. The old one is retired before its slot is overwritten, as the
        // slot holds the pointer needed to delete it. A curve without a slot is retired itself.
        auto replace = [&](int entry, Math::IFunction* curve) {
            if (entry >= static_cast<int>(mOutputs.size()))
            {
                retire(curve);
                return;
            }
            retire(mOutputs[static_cast<std::size_t>(entry)]);
            mOutputs[static_cast<std::size_t>(entry)] = curve;
            mOutputValues.SetPointer(entry, curve);
            mOutputFlags[entry].SetDirty();
        };
        if (mResultsReady)
        {
            // A null entry means no visible change, so its slot keeps its curve and is not marked
            // dirty.
            for (int i = 0; i < analyzers; ++i)
            {
                if (Math::IFunction* curve = std::exchange(mPendingInstant[static_cast<std::size_t>(i)], nullptr))
                    replace(2 * i, curve);
                if (Math::IFunction* curve = std::exchange(mPendingMax[static_cast<std::size_t>(i)], nullptr))
                    replace(2 * i + 1, curve);
            }
            mResultsReady = false;
        }
        // After an Init with fewer channels, the slots of the missing ones go back to the empty
        // curve: with 2 channels laid out and 1 analyzer, those are entries 2 and 3. The
        // comparison keeps them from being marked dirty again on each call.
        if (!mSumChannels)
            for (int c = analyzers; c < mChannelsCount; ++c)
                for (int entry : {2 * c, 2 * c + 1})
                    if (mOutputs[static_cast<std::size_t>(entry)] != mEmptyCurve)
                        replace(entry, mEmptyCurve);
    }
    results.Unlock();
    for (std::size_t i = 0; i < overflowCount; ++i)
        delete overflow[i];
}

} // namespace Velmor::Audio::DSP::Filters
