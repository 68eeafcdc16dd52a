/*
 * Runs a filter's handling of silent input and parameter hand-over, and supplies empty answers for
 * outputs a module does not have. Init fixes the channel counts and clears the silence state.
 * ProcessIfActive then decides, from the silence counted so far against the tail, whether the
 * module still processes or its outputs are just silenced. The idle flag it leaves behind lets
 * SkipIdleBlock pass over later blocks at less cost. On the silenced and skipped paths a block's
 * current values are applied before its next ones, and values reach the module's handler only when
 * a parameter is flagged.
 */
#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"

#include "Velmor/Audio/DSP/Streams/AudioStreams.h"
#include "Velmor/Audio/DSP/Streams/CEmptyStreams.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterPropertiesVariations.h"
#include "Velmor/Audio/DSP/Setup/IIOConfiguration.h"
#include "Velmor/Audio/DSP/Setup/IInputInfo.h"
#include "Velmor/Audio/DSP/Setup/IOConfigurations.h"
#include "Velmor/Audio/DSP/Setup/IOutputInfo.h"
#include "Velmor/Audio/DSP/Setup/IProcessInfo.h"
#include "Velmor/Containers/TPointersValueVector.h"
#include "Velmor/Containers/ValueVector.h"
#include "Velmor/Core/CDirty.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"

#include <algorithm>
#include <limits>

namespace Velmor::Audio::DSP
{

namespace
{

using CDirtyFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;

// The shared empty lists, made once per process on first use and never changed.
const CParamsValues& NoOutputParams()
{
    static const CParamsValues values;
    return values;
}
const CParamsValues& NoPrivateOutputParams()
{
    static const CParamsValues values;
    return values;
}
// Kind has no meaning beyond giving each instantiation its own static collection, so the getters
// below return distinct objects. The reference is mutable and shared by every filter that falls
// back on it.
template <int Kind>
CDirtyFlags& NoDirtyFlags()
{
    static CDirtyFlags flags;
    return flags;
}

/** Whether a parameter of values is flagged. Every block that moves a module's values asks
    twice: the usual set (the hand-over's, an aggregate's scratch) is read in its own storage,
    one plain load a flag instead of three calls through the interfaces. */
bool ParamsFlagged(const IConstFilterProperties& values) noexcept
{
    const int params = static_cast<int>(EFilterPropertyKind::Params);
    const CFilterProperties* stored = CFilterProperties::AsStored(values);
    // Null means the values live in some other implementation, which can be read only through the
    // interfaces.
    if (stored == nullptr)
        return HasChanges(values, params);
    // A flag past the values names no parameter: an aggregate's scratch keeps the flags of its
    // largest sub-filter, and a smaller one's set would otherwise be walked to their end.
    const CDirtyFlags& flags = stored->GetFlags(params);
    // The smaller of the two counts bounds the walk: with 12 flags kept and 5 parameters, flags 5
    // to 11 are not looked at.
    const int count = std::min(flags.GetVector().GetCount(), stored->GetParams().CDynamicParamsValues::GetCount());
    // The class-qualified call below bypasses virtual dispatch, which is what keeps the check to a
    // plain load.
    for (int i = 0; i < count; ++i)
        if (flags[i].Core::CDirty::IsDirty())
            return true;
    return false;
}

} // namespace

// The running state is copied along with the setup: silence count, processed and idle flags carry
// over, so a copy made mid-tail has the same tail left. No hook runs here; a derived class copies
// its own state.
CBaseCoreDSPFilter::CBaseCoreDSPFilter(const CBaseCoreDSPFilter& other)
    : IFilter(),
      mSampleRate(other.mSampleRate),
      mTailSize(other.mTailSize),
      mLatency(other.mLatency),
      mBypassed(other.mBypassed),
      mTailInaudible(other.mTailInaudible),
      mInputChannelsCount(other.mInputChannelsCount),
      mOutputChannelsCount(other.mOutputChannelsCount),
      mSilenceCount(other.mSilenceCount),
      mProcessed(other.mProcessed),
      mIdle(other.mIdle),
      mIOConfigurationIndex(other.mIOConfigurationIndex),
      mInputParamsInfo(other.mInputParamsInfo),
      mInputStringsInfo(other.mInputStringsInfo),
      mInputCurvesInfo(other.mInputCurvesInfo),
      mInputSurfacesInfo(other.mInputSurfacesInfo),
      mInputPropertiesInfo(other.mInputPropertiesInfo),
      mOutputParamsInfo(other.mOutputParamsInfo),
      mPrivateOutputParamsInfo(other.mPrivateOutputParamsInfo),
      mOutputStringsInfo(other.mOutputStringsInfo),
      mOutputCurvesInfo(other.mOutputCurvesInfo),
      mOutputSurfacesInfo(other.mOutputSurfacesInfo),
      mOutputPropertiesInfo(other.mOutputPropertiesInfo),
      mSharedInputParams(other.mSharedInputParams),
      mSharedInputProperties(other.mSharedInputProperties),
      mSharedOutputParams(other.mSharedOutputParams),
      mSharedPrivateOutputParams(other.mSharedPrivateOutputParams),
      mSharedOutputCurves(other.mSharedOutputCurves)
{
}

CBaseCoreDSPFilter::~CBaseCoreDSPFilter() = default;

void CBaseCoreDSPFilter::Init(const CProcessSetup& setup, double sampleRate)
{
    // Stored first because GetCurrentIOConfiguration looks the configuration up by this index.
    mIOConfigurationIndex = setup.ioConfigurationIndex;
    const IIOConfiguration& configuration = GetCurrentIOConfiguration();
    const int inputs = configuration.GetInputs().GetCount();
    const int outputs = configuration.GetOutputs().GetCount();
    // A negative count asks for all the configuration has, and a larger one is capped. With 2
    // inputs, -1 gives 2, 6 gives 2, 1 stays 1 and 0 stays 0.
    mInputChannelsCount = std::min(setup.inputChannelsCount < 0 ? inputs : setup.inputChannelsCount, inputs);
    mOutputChannelsCount = std::min(setup.outputChannelsCount < 0 ? outputs : setup.outputChannelsCount, outputs);
    mSampleRate = sampleRate;
    OnInit(setup, sampleRate);
    // Done after OnInit, so the parameter handler meets a module that is already set up.
    if (setup.resetToDefaults)
    {
        CFilterProperties defaults;
        defaults.SetDefaults(*this);
        SetInputParamsValues(defaults);
        // Let go only after the handler has read them.
        defaults.ReleaseValues();
    }
    // Cleared before OnReset. With mIdle false, SkipIdleBlock refuses until ProcessIfActive has
    // found the module inactive.
    mSilenceCount = 0;
    mProcessed = false;
    mIdle = false;
    OnReset();
}

// One flagged parameter is enough to pass the whole set on; with none flagged the handler is not
// called.
void CBaseCoreDSPFilter::SetInputParamsValues(const IConstFilterProperties& values) noexcept
{
    if (ParamsFlagged(values))
        OnInputParamsChange(values.GetParamsValues());
}

const IIOConfiguration& CBaseCoreDSPFilter::GetCurrentIOConfiguration() const
{
    return GetIOConfigurationAt(GetProcessInfo(), mIOConfigurationIndex);
}

// Returns true when OnProcess ran on silent input, false when the outputs were silenced instead or
// there are none.
bool CBaseCoreDSPFilter::ProcessIfActive(const CProcessContext& context) noexcept
{
    if (context.outputs == nullptr)
        return false;
    const std::int64_t samples = std::max(context.samplesCount, 0);
    // Asked before this block is counted, so a block that begins inside the tail is processed
    // whole. With a tail of 1000 and blocks of 512, the counts 0 and 512 are active and 1024 is
    // not.
    const bool active = IsActiveOnSilence();
    CountSilence(samples);
    mIdle = !active;
    if (active)
    {
        // Silence the module can read, whatever tiny values the caller's inputs held.
        CEmptyStreams silence(GetCurrentIOConfiguration().GetInputs().GetCount(), context.samplesCount);
        // A copy, so the caller's context keeps its own inputs; the silent streams live only until
        // this call returns.
        CProcessContext silent = context;
        silent.inputs = &silence;
        PreProcess(silent.inputs, silent.outputs, silent.samplesCount, silent.variations);
        OnProcess(silent);
        return true;
    }
    if (context.variations != nullptr)
        SetInputParamsValues(context.variations->GetCurrent());
    OnSilence(context.samplesCount);
    SilenceAudioStreams(*context.outputs);
    CommitNextParams(context);
    return false;
}

// A negative tail never runs out. A tail of 0 is over at once, since no count is below it, and
// then AlwaysProcess alone decides.
bool CBaseCoreDSPFilter::IsActiveOnSilence() const noexcept
{
    return mTailSize < 0 || (mSilenceCount < mTailSize && mProcessed) || AlwaysProcess();
}

void CBaseCoreDSPFilter::CountSilence(std::int64_t samples) noexcept
{
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // Saturates rather than overflows: the room left is compared before adding. At 100 below the
    // largest value, 512 more samples give the largest value. samples must not be negative, or the
    // subtraction itself would overflow; both callers clamp it to 0.
    mSilenceCount = mSilenceCount > largest - samples ? largest : mSilenceCount + samples;
}

// False sends the caller back to the ordinary path. True means the block is accounted for, with
// its silence counted and its values applied, though the outputs are not written here.
bool CBaseCoreDSPFilter::SkipIdleBlock(const CProcessContext& context) noexcept
{
    // A parameter handed over while idle may wake the module: the next block asks again.
    if (!mIdle || !RepeatsSilenceIdly() || IsActiveOnSilence())
        return false;
    CountSilence(std::max(context.samplesCount, 0));
    if (context.variations != nullptr)
    {
        SetInputParamsValues(context.variations->GetCurrent());
        CommitNextParams(context);
    }
    return true;
}

void CBaseCoreDSPFilter::CommitNextParams(const IConstFilterPropertiesVariations& variations) noexcept
{
    SetInputParamsValues(variations.GetNext());
}

// The module's own update comes first, so the notification that follows finds the new values in
// place.
void CBaseCoreDSPFilter::UpdateOutputParams()
{
    OnUpdateOutputParams();
    OnOutputParamsUpdated();
}

const Containers::IConstValueVector<double>& CBaseCoreDSPFilter::GetOutputParamsValues() const
{
    return NoOutputParams();
}

const Containers::IConstValueVector<double>& CBaseCoreDSPFilter::GetPrivateOutputParamsValues() const
{
    return NoPrivateOutputParams();
}

const Containers::IConstValueVector<const char*>& CBaseCoreDSPFilter::GetOutputStringsValues() const
{
    // Static, so the returned reference stays valid after the call; the curve, surface and
    // property getters below rely on the same.
    static const Containers::ValueVector<const char*, Core::CCharString> values;
    return values;
}

IFilter::IDirtyFlags& CBaseCoreDSPFilter::GetOutputStringsDirtyFlags()
{
    return NoDirtyFlags<1>();
}

const Containers::IConstValueVector<const Math::IFunction&>& CBaseCoreDSPFilter::GetOutputCurvesValues() const
{
    static const Containers::TPointersValueVector<Math::IFunction> values;
    return values;
}

IFilter::IDirtyFlags& CBaseCoreDSPFilter::GetOutputCurvesDirtyFlags()
{
    return NoDirtyFlags<2>();
}

const Containers::IConstValueVector<const Math::IBinaryFunction&>& CBaseCoreDSPFilter::GetOutputSurfacesValues() const
{
    static const Containers::TPointersValueVector<Math::IBinaryFunction> values;
    return values;
}

IFilter::IDirtyFlags& CBaseCoreDSPFilter::GetOutputSurfacesDirtyFlags()
{
    return NoDirtyFlags<3>();
}

const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
CBaseCoreDSPFilter::GetOutputPropertiesValues() const
{
    static const Containers::TPointersValueVector<DataModel::Objects::IDynamicPropertyValue> values;
    return values;
}

IFilter::IDirtyFlags& CBaseCoreDSPFilter::GetOutputPropertiesDirtyFlags()
{
    return NoDirtyFlags<4>();
}

} // namespace Velmor::Audio::DSP
