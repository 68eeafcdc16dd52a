/*
 * Assembles one signal chain out of member modules: input gain, gate, compressor with makeup gain,
 * a pre section, the core with its gain, a post section, output gain and limiter, with meters and
 * side chain selectors in between. The constructors create the modules and then run SetupChain,
 * which adds them in signal order and wires parameters, enable links, meter outputs and curves;
 * BuildSection does the same for the inner chain of a section. GetSubFilterSetup decides which
 * modules see the side chain channels, and UpdateOutputObjects recomposes the two EQ curves from
 * their modules' responses.
 */
#include "Plugins/Kordrax/CKordrax.h"

#include "Velmor/Audio/DSP/Setup/CBusInfo.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/FilterInfo/FilterCategories.h"
#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"
#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"
#include "Velmor/Math/TFunction.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>

namespace PluginsFilters
{

using namespace Velmor::Audio::DSP;
using namespace Velmor::Audio::DSP::Filters;
using namespace Velmor::DataModel::Objects;

namespace
{

// SetupChain adds 19 filters to the top chain and BuildSection adds exactly 12 to a section's, so
// compare these numbers when adding a module.
constexpr int kTopFilters = 24;
constexpr int kSectionFilters = 12;

// The format forces a sign: 3 reads +3.0. All gain modules, in the sections and outside, share
// these settings.
const CGain::CConfig GainSettings(int n)
{
    return CGain::CConfig{n, -40.0, 40.0, "%+.1f"};
}

const CPeakMeter::CConfig MeterSettings(int n)
{
    return CPeakMeter::CConfig{n, -60.0, 0.0, 10.0, true};
}

const IConstFilterProductInfo& ChainProductInfo()
{
    // Built at the first call and kept until the process ends, so the returned reference stays
    // valid for every chain.
    static const CFilterProductInfo info("Tarnwick Audio", "Kordrax", "1.0.0",
                                         "Copyright (c) Tarnwick Audio. All rights reserved.",
                                         "Mono distortion with dynamics, equalizers and cabinet responses",
                                         static_cast<int>(EFilterCategory::Unclassified), nullptr);
    return info;
}

/** A bus "Main" of m channels and a "Side Chain" bus of m channels behind it; one output bus.
    With more than one channel, for each count c a side-chained and a plain alternative. */
CProcessInfo MakeProcessInfo(int m)
{
    const CBusInfo busses[] = {CBusInfo(nullptr, 0, m), CBusInfo("Side Chain", m, m)};
    CProcessInfo info(2 * m, m, nullptr, nullptr, 2, 0, busses, nullptr);
    if (m > 1)
    {
        info.GetConfigurations().SetSize(2 * m, true);
        // The side-chained alternative of c sits at 2(c - 1) and the plain one right behind it.
        // For m = 2 the slots hold 2 in and 1 out, 1 in and 1 out, 4 in and 2 out, 2 in and 2 out.
        for (int c = 1; c <= m; ++c)
        {
            const CBusInfo alternative[] = {CBusInfo(nullptr, 0, c), CBusInfo("Side Chain", c, c)};
            info.GetConfigurations()[2 * (c - 1)] =
                CIOConfiguration(2 * c, c, nullptr, nullptr, nullptr, 2, 0, alternative, nullptr);
            info.GetConfigurations()[2 * (c - 1) + 1] = CIOConfiguration(c, c, nullptr);
        }
    }
    return info;
}

CParamValueToText* FrequencyText()
{
    auto* text = new CParamValueToText("%.2f", true, "{value}");
    text->SetSignificantDigits(3);
    text->SetDropTrailingZeros(true);
    text->SetAddSpaceAfterValue(true);
    return text;
}

// The position is logarithmic, so the middle of the control is the geometric mean of the limits:
// sqrt(20 x 22000), about 663 Hz. The lower limit must stay above zero for this.
CParamInfo FrequencyInfo(const char* name, double defaultValue)
{
    return CParamInfo(EParamType::Real, name, "Hz", nullptr, FrequencyText(), 20.0, 22000.0, defaultValue,
                      new CLogPositionMapper(EParamType::Real, 20.0, 22000.0));
}

// 0.01 to 10 octaves is three decades on a logarithmic control, so the default of 1 sits two
// thirds of the way up.
CParamInfo BandwidthInfo(const char* name)
{
    return CParamInfo(EParamType::Real, name, "Oct", nullptr, FrequencyText(), 0.01, 10.0, 1.0,
                      new CLogPositionMapper(EParamType::Real, 0.01, 10.0));
}

const CCurveInfo& EQCurveInfo()
{
    static const CCurveInfo info(
        "Input EQ", nullptr, CParamInfo(EParamType::Real, "Freq", "Hz", nullptr, nullptr, 20.0, 22000.0, 0.0),
        CParamInfo(EParamType::Real, "Gain", "dB", nullptr, nullptr, -40.0, 40.0, 0.0), nullptr);
    return info;
}

/** A copy of the "locked" metadata, read-only and on or writable and off: the descriptions'
    copies of a copy share its item until one of them is written, where those of the metadata
    that built it could not. */
CMTSharedMetadata LockItems(bool writable)
{
    CMTSharedMetadata built;
    if (writable)
        built.AddLockedParam(false);
    else
        built.AddConstLockedParam();
    return CMTSharedMetadata(built);
}

struct SLocks
{
    // Read-only lock, used for the input gain, the output gain and the limiter switch.
    CMTSharedMetadata fixed = LockItems(false);
    // Lock that can be switched later, used for the other parameters that SetupChain and
    // AddSection publish with a lock.
    CMTSharedMetadata writable = LockItems(true);
};

const SLocks& Locks()
{
    static const SLocks locks;
    return locks;
}

/** The chains are built alike for every instance of a configuration (channels, meters): the
    parameter and curve descriptions each made itself are kept once per process and
    configuration, the sections' apart from the top's, and every chain refers to those instead
    of its own copies. */
using CConfigurationKey = std::pair<int, bool>;

// Call this last, when the chain has all its parameters and curves: the table stored for a key
// serves later chains with the same key. The pre and post sections can share one entry because
// their prefixes are added by the outer chain, not in here.
void ShareOwnDescriptions(CAggregateFilter& chain, bool section, const CConfigurationKey& key)
{
    static Filters::Detail::TSharedTables<CConfigurationKey, CParamInfos> topParams, sectionParams;
    static Filters::Detail::TSharedTables<CConfigurationKey, CCurveInfos> topCurves, sectionCurves;
    chain.ShareOwnParamsInfo(
        (section ? sectionParams : topParams).Get(key, [&] { return chain.GetOwnParamsInfo(); }));
    chain.ShareOwnOutputCurvesInfo(
        (section ? sectionCurves : topCurves).Get(key, [&] { return chain.GetOwnOutputCurvesInfo(); }));
}

// The enable tests of the links; a value that is not a number counts as equal.
bool IsNotOne(double value)
{
    // The comparison of the value with itself fails for a NaN alone, so a NaN leaves the linked
    // module off.
    return value != 1.0 && value == value;
}
bool IsNotZero(double value)
{
    return value != 0.0 && value == value;
}
template <int Source>
bool IsSource(double value)
{
    // Here a NaN passes, so it would match every source and not just one.
    return value == Source || value != value;
}

} // namespace

CKordrax::CSection::CSection(int n)
    : chain(kSectionFilters),
      gain(GainSettings(n)),
      lowCut({n, 20}),
      lowShelf({n}),
      peak1({n}),
      peak2({n}),
      peak3({n}),
      highShelf({n}),
      highCut({n, 20}),
      comb({n}),
      convolver(n),
      analyzer({n, 20.0, 22000.0, -120.0, true, -1.0}),
      meter(MeterSettings(n))
{
}

// The chain starts empty instead of being copied, because it is wired to the addresses of the
// modules in its own section. BuildSection fills it again and sets convolverParams anew.
CKordrax::CSection::CSection(const CSection& other)
    : chain(kSectionFilters),
      gain(other.gain),
      lowCut(other.lowCut),
      lowShelf(other.lowShelf),
      peak1(other.peak1),
      peak2(other.peak2),
      peak3(other.peak3),
      highShelf(other.highShelf),
      highCut(other.highCut),
      comb(other.comb),
      convolver(other.convolver),
      analyzer(other.analyzer),
      meter(other.meter)
{
}

CKordrax::CKordrax(const CConfig& config)
    : CFilterChain(kTopFilters),
      mMetersEnabled(config.metersEnabled),
      mInputGain(GainSettings(config.channelsCount)),
      mInputMeter(MeterSettings(config.channelsCount)),
      mSelectorExternal({config.channelsCount}),
      mSelectorInput({config.channelsCount}),
      mSelectorGate({config.channelsCount}),
      mSelectorComp({config.channelsCount}),
      mSelectorPreamp({config.channelsCount}),
      mGate(config.channelsCount),
      mCompressor(config.channelsCount),
      mMakeupGain(GainSettings(config.channelsCount)),
      mCompressorMeter(MeterSettings(config.channelsCount)),
      mPre(config.channelsCount),
      mCore(config.channelsCount),
      mCoreGain(GainSettings(config.channelsCount)),
      mCoreMeter(MeterSettings(config.channelsCount)),
      mPost(config.channelsCount),
      mOutputGain(GainSettings(config.channelsCount)),
      mLimiter({config.channelsCount, true}),
      mOutputMeter(MeterSettings(config.channelsCount))
{
    // Must wait for the constructor body: the wiring takes the addresses of the modules and reads
    // the core's channel count.
    SetupChain();
}

// The modules are copied, the chain around them is not: it starts empty and SetupChain wires it to
// this object's own modules. Copying the links would leave this chain pointing into the other
// object.
CKordrax::CKordrax(const CKordrax& other)
    : IFilter(),
      CFilterChain(kTopFilters),
      mMetersEnabled(other.mMetersEnabled),
      mInputGain(other.mInputGain),
      mInputMeter(other.mInputMeter),
      mSelectorExternal(other.mSelectorExternal),
      mSelectorInput(other.mSelectorInput),
      mSelectorGate(other.mSelectorGate),
      mSelectorComp(other.mSelectorComp),
      mSelectorPreamp(other.mSelectorPreamp),
      mGate(other.mGate),
      mCompressor(other.mCompressor),
      mMakeupGain(other.mMakeupGain),
      mCompressorMeter(other.mCompressorMeter),
      mPre(other.mPre),
      mCore(other.mCore),
      mCoreGain(other.mCoreGain),
      mCoreMeter(other.mCoreMeter),
      mPost(other.mPost),
      mOutputGain(other.mOutputGain),
      mLimiter(other.mLimiter),
      mOutputMeter(other.mOutputMeter)
{
    SetupChain();
}

CKordrax::~CKordrax()
{
    // The composed curves only borrow their operands; empty them before the modules go.
    mPreEQCurve.Clear();
    mPreEQProduct.Clear();
    mPostEQCurve.Clear();
    mPostEQProduct.Clear();
}

// Works on the filter added last, so call it right after adding a meter. A meter has four private
// outputs per channel and the first two of each are published: for two channels these are 0, 1, 4
// and 5.
void CKordrax::ExportMeterOutputs(CAggregateFilter& chain)
{
    const IFilter* meter = chain.GetFilterItem(chain.GetFiltersCount() - 1).GetFilter();
    const int channels = meter->GetPrivateOutputParamsInfo().GetCount() / 4;
    for (int c = 0; c < channels; ++c)
    {
        chain.ExportLastFilterPrivateOutputParam(4 * c);
        chain.ExportLastFilterPrivateOutputParam(4 * c + 1);
    }
    // The outputs above are published either way, so switching meters off does not change which
    // outputs the chain has.
    if (!mMetersEnabled)
        chain.BypassLastFilter();
}

// Adds the section's modules in the order the signal passes them: cuts, shelves and peaks, comb,
// convolver, gain, and then analyzer and meter, which thus see the finished signal. Parameters are
// published in the same order.
void CKordrax::BuildSection(CSection& s)
{
    CFilterChain& q = s.chain;
    q.AddFilter(&s.lowCut, false);
    // The filter runs only while the linked parameter differs from 0. The shelves, peaks and comb
    // below are linked in the same way, each to the parameter exported in that call.
    q.SetFilterEnableParam(q.ExportLastFilterParams("LC "), &IsNotZero);
    // Curve 1 is published here, while UpdateEQCurve multiplies curve 0 of the same module. The
    // convolver has it the other way round: curve 0 is published and curve 1 goes into the
    // product.
    q.ExportLastFilterOutputCurve(1);

    q.AddFilter(&s.lowShelf, false);
    const CParamInfo lowShelfFrequency = FrequencyInfo("LS Frequency", 125.0);
    q.ExportLastFilterParam(0, &lowShelfFrequency);
    q.SetFilterEnableParam(q.ExportLastFilterParam(1, "LS ", nullptr, nullptr), &IsNotZero);
    q.ExportLastFilterOutputCurve(1);

    const struct
    {
        CPeakFilter* filter;
        const char* frequency;
        const char* bandwidth;
        const char* prefix;
        double defaultFrequency;
    } peaks[] = {{&s.peak1, "P1 Frequency", "P1 Bandwidth", "P1 ", 250.0},
                 {&s.peak2, "P2 Frequency", "P2 Bandwidth", "P2 ", 500.0},
                 {&s.peak3, "P3 Frequency", "P3 Bandwidth", "P3 ", 1000.0}};
    // The three peaks differ in names and default frequency only. Parameter 2 is exported last and
    // drives the enable link, so a peak left at 0 there is skipped.
    for (const auto& peak : peaks)
    {
        q.AddFilter(peak.filter, false);
        const CParamInfo frequency = FrequencyInfo(peak.frequency, peak.defaultFrequency);
        const CParamInfo bandwidth = BandwidthInfo(peak.bandwidth);
        q.ExportLastFilterParam(0, &frequency);
        q.ExportLastFilterParam(1, &bandwidth);
        q.SetFilterEnableParam(q.ExportLastFilterParam(2, peak.prefix, nullptr, nullptr), &IsNotZero);
        q.ExportLastFilterOutputCurve(1);
    }

    q.AddFilter(&s.highShelf, false);
    const CParamInfo highShelfFrequency = FrequencyInfo("HS Frequency", 2000.0);
    q.ExportLastFilterParam(0, &highShelfFrequency);
    q.SetFilterEnableParam(q.ExportLastFilterParam(1, "HS ", nullptr, nullptr), &IsNotZero);
    q.ExportLastFilterOutputCurve(1);

    q.AddFilter(&s.highCut, false);
    q.SetFilterEnableParam(q.ExportLastFilterParams("HC "), &IsNotZero);
    q.ExportLastFilterOutputCurve(1);

    q.AddFilter(&s.comb, false);
    const CParamInfo combFrequency = FrequencyInfo("Comb Frequency", 4000.0);
    q.ExportLastFilterParam(0, &combFrequency);
    q.SetFilterEnableParam(q.ExportLastFilterParam(1, "Comb ", nullptr, nullptr), &IsNotZero);
    q.ExportLastFilterOutputCurve(1);

    q.AddFilter(&s.convolver, false);
    q.ExportLastFilterProperty(0);
    // These indexes count within the section's own chain. AddSection uses them to hold the two
    // parameters back, and SetupChain to publish them later.
    s.convolverParams[0] = q.ExportLastFilterParam(0);
    s.convolverParams[1] = q.ExportLastFilterParam(1);
    // The loaded response's waveform and length, for the editor's picture of the cabinet.
    q.ExportLastFilterOutputCurve(0);
    q.ExportLastFilterPrivateOutputParam(0);

    q.AddFilter(&s.gain, false);
    q.ExportLastFilterParams();

    q.AddFilter(&s.analyzer, false);
    q.AddFilterEnableParam("Analysis", false);
    q.ExportLastFilterOutputCurve(0);
    q.ExportLastFilterOutputCurve(1);

    q.AddFilter(&s.meter, false);
    ExportMeterOutputs(q);
    ShareOwnDescriptions(q, true, GetConfigurationKey());
}

// Nests a finished section in the top chain and publishes its parameters, outputs, properties and
// curves under the prefix. On return the section is the last filter, which SetupChain relies on to
// get its item number, and curveIndex names the slot reserved for the composed EQ curve.
void CKordrax::AddSection(CSection& s, const char* enableName, const char* prefix, int& curveIndex)
{
    const SLocks& locks = Locks();
    // Has to come first: it creates the parameters that the loop below walks through and sets the
    // convolverParams that the loop skips.
    BuildSection(s);
    const int item = AddFilter(&s.chain, false);
    AddFilterEnableParam(enableName, true, &locks.writable);
    for (int i = 0; i < s.chain.GetInputParamsInfo().GetCount(); ++i)
        if (i != s.convolverParams[0] && i != s.convolverParams[1])
            ExportFilterParam(item, i, prefix, nullptr, &locks.writable);
    ExportLastFilterPrivateOutputParams(prefix);
    ExportLastFilterProperties(prefix);
    curveIndex = AddOutputCurve(EQCurveInfo());
    ExportLastFilterOutputCurves(prefix);
}

// The sequence of calls is the signal path and also the order of the published parameters. Many
// calls act on the filter added last, so a module's exports and links must follow its AddFilter
// before the next one is added.
void CKordrax::SetupChain()
{
    const SLocks& locks = Locks();

    SetProductInfo(ChainProductInfo());
    // The core's output count sets the width of the main bus, with at least one channel. A mono
    // core gives 2 inputs, main and side chain, and 1 output.
    SetProcessInfo(MakeProcessInfo(std::max(mCore.GetProcessInfo().GetOutputs().GetCount(), 1)));

    AddFilter(&mInputGain, false);
    ExportLastFilterParams("In ", nullptr, &locks.fixed);
    AddFilter(&mInputMeter, false);
    ExportMeterOutputs(*this);

    // The order of the names fixes the values: Input 0, Gate 1, Comp 2, Preamp 3, External 4. The
    // IsSource links of the five selectors depend on it.
    const CParamInfo sideChain(EParamType::Integer, "Side Chain", nullptr, nullptr,
                               new CEnumToText("Input;Gate;Comp;Preamp;External", 0), 0.0, 4.0, 0.0, nullptr,
                               &locks.writable);
    // One parameter drives all five selectors, and an integer value enables just one of them. Each
    // selector other than the external one sits behind the stage it is named for, so its place in
    // the chain decides which signal it meets.
    const int source = AddParam(sideChain);

    AddFilter(&mSelectorExternal, false);
    // The external selector alone gets 1 here; the four that tap the chain get 0.
    SetLastFilterParamValue(0, 1.0);
    SetFilterEnableParam(source, &IsSource<4>);
    AddFilter(&mSelectorInput, false);
    SetLastFilterParamValue(0, 0.0);
    SetFilterEnableParam(source, &IsSource<0>);

    AddFilter(&mGate, false);
    // The link goes to the parameter two before the index that the export returns, and exactly 1
    // there turns the gate off. The compressor is linked the same way, so adding or reordering
    // parameters in either module shifts the target.
    SetFilterEnableParam(ExportLastFilterParams("G ", nullptr, &locks.writable) - 2, &IsNotOne);
    ExportLastFilterPrivateOutputParams("G ");
    AddFilter(&mSelectorGate, false);
    SetLastFilterParamValue(0, 0.0);
    SetFilterEnableParam(source, &IsSource<1>);

    AddFilter(&mCompressor, false);
    SetFilterEnableParam(ExportLastFilterParams("C ", nullptr, &locks.writable) - 2, &IsNotOne);
    ExportLastFilterPrivateOutputParams();
    AddFilter(&mMakeupGain, false);
    ExportLastFilterParams("Makeup ", nullptr, &locks.writable);
    AddFilter(&mCompressorMeter, false);
    ExportMeterOutputs(*this);
    AddFilter(&mSelectorComp, false);
    SetLastFilterParamValue(0, 0.0);
    SetFilterEnableParam(source, &IsSource<2>);

    AddSection(mPre, "Pre Enable", "Pre ", mPreEQCurveIndex);
    // Taken at once, while the section is still the last filter; the convolver exports further
    // down need it.
    const int preItem = GetFiltersCount() - 1;
    AddFilter(&mSelectorPreamp, false);
    SetLastFilterParamValue(0, 0.0);
    SetFilterEnableParam(source, &IsSource<3>);

    AddFilter(&mCore, false);
    // The same switch drives the core, its gain and its meter, so turning it off takes all three
    // out together.
    const int core = AddFilterEnableParam("Kordraxion", true, &locks.writable);
    ExportLastFilterParams(nullptr, nullptr, &locks.writable);
    ExportLastFilterOutputParams();
    ExportLastFilterPrivateOutputParams();
    ExportLastFilterOutputCurves();
    AddFilter(&mCoreGain, false);
    // No test function is given, so the switch itself decides.
    SetFilterEnableParam(core, nullptr);
    ExportLastFilterParams(nullptr, nullptr, &locks.writable);
    AddFilter(&mCoreMeter, false);
    SetFilterEnableParam(core, nullptr);
    ExportMeterOutputs(*this);

    AddSection(mPost, "Post Enable", "Post ", mPostEQCurveIndex);
    const int postItem = GetFiltersCount() - 1;

    AddFilter(&mOutputGain, false);
    ExportLastFilterParams("Out ", nullptr, &locks.fixed);
    AddFilter(&mLimiter, false);
    AddFilterEnableParam("Limiter", true, &locks.fixed);
    ExportLastFilterPrivateOutputParams();
    AddFilter(&mOutputMeter, false);
    ExportMeterOutputs(*this);

    // The convolver parameters held back by AddSection are published here, behind all other
    // parameters: first the pre section's, then the post section's. Moving this loop would
    // renumber parameters.
    for (const auto& [item, section, prefix] :
         {std::tuple{preItem, &mPre, "Pre "}, std::tuple{postItem, &mPost, "Post "}})
        for (int param : section->convolverParams)
            ExportFilterParam(item, param, prefix, nullptr, &locks.writable);

    // Points the slots reserved by AddSection at the member compositions, so later updates of
    // those objects show in the published curves without setting the pointers again.
    GetOwnOutputCurvesValues().SetPointer(mPreEQCurveIndex, &mPreEQCurve);
    GetOwnOutputCurvesValues().SetPointer(mPostEQCurveIndex, &mPostEQCurve);
    // Composed from the start: an editor opened before the first block shows the responses, not
    // the empty composition's identity.
    UpdateEQCurve(mPre, mPreEQProduct, mPreEQCurve, mPreEQCurveIndex);
    UpdateEQCurve(mPost, mPostEQProduct, mPostEQCurve, mPostEQCurveIndex);
    // Stays at the end, since the shared tables must hold every parameter and curve added above.
    ShareOwnDescriptions(*this, false, GetConfigurationKey());
}

// Holds what makes the descriptions of two instances differ: the core's output channels and the
// meter setting. Anything else that came to alter the descriptions would have to join the key, or
// instances would share the wrong tables.
std::pair<int, bool> CKordrax::GetConfigurationKey() const
{
    return {mCore.GetProcessInfo().GetOutputs().GetCount(), mMetersEnabled};
}

// Compares addresses, so it recognizes only this object's own selectors. The index must be valid;
// both callers check the range first.
bool CKordrax::IsSelector(int index) const noexcept
{
    const IFilter* filter = GetFilterItem(index).GetFilter();
    return filter == &mSelectorExternal || filter == &mSelectorInput || filter == &mSelectorGate ||
           filter == &mSelectorComp || filter == &mSelectorPreamp;
}

// Room for the main channels and an equally wide side chain, even if the host connects no side
// chain: 1 in and 1 out gives 2, and so does 2 in and 1 out.
int CKordrax::GetWideChannelsCount() const noexcept
{
    return std::max(GetInputChannelsCount(), 2 * GetOutputChannelsCount());
}

// Adjusts the channel counts by kind of module and then lets the base class finish the setup.
// Selectors are wide on both sides, while the core takes the wide input but keeps the output count
// it was given. An index out of range goes to the base class unchanged.
void CKordrax::GetSubFilterSetup(CProcessSetup& setup, int index) const
{
    if (index >= 0 && index < GetFiltersCount())
    {
        if (IsSelector(index))
        {
            setup.inputChannelsCount = GetWideChannelsCount();
            setup.outputChannelsCount = GetWideChannelsCount();
        }
        else if (GetFilterItem(index).GetFilter() == &mCore)
        {
            setup.inputChannelsCount = GetWideChannelsCount();
        }
        else
        {
            // Everything else sees the main channels only; the side chain passes by.
            const auto& busses = GetCurrentIOConfiguration().GetInputBusses();
            const int mainChannels =
                busses.GetCount() > 0 ? busses.GetItem(0).GetChannelsCount() : GetInputChannelsCount();
            // For a mono setup with side chain there are 2 inputs but the first bus has 1 channel,
            // so the module gets 1. Without any bus the full input count is used.
            setup.inputChannelsCount = std::min(GetInputChannelsCount(), mainChannels);
        }
    }
    CFilterChain::GetSubFilterSetup(setup, index);
}

// Must agree with GetSubFilterSetup: selectors carry the side chain along with the main channels,
// so they count as wide here too.
int CKordrax::GetSubFilterChannelsCount(int index) const
{
    if (index >= 0 && index < GetFiltersCount() && IsSelector(index))
        return GetWideChannelsCount();
    return CFilterChain::GetSubFilterChannelsCount(index);
}

void CKordrax::UpdateOutputObjects()
{
    // The base class goes first, so the compositions below are made from the curves and dirty
    // flags as it leaves them.
    CFilterChain::UpdateOutputObjects();
    UpdateEQCurve(mPre, mPreEQProduct, mPreEQCurve, mPreEQCurveIndex);
    UpdateEQCurve(mPost, mPostEQProduct, mPostEQCurve, mPostEQCurveIndex);
}

// The product multiplies ten linear responses and the composition turns the result into dB:
// factors of 2 and 0.5 give 1, which shows as 0 dB. The curve's own dirty flag is raised only if
// one of the ten has changed.
void CKordrax::UpdateEQCurve(CSection& s, CProduct& product, Velmor::Math::CFunctionsComposition& curve, int curveIndex)
{
    // The linear responses of the section's modules and the convolver's spectrum, multiplied,
    // then in dB. Re-pointed every time: modules may replace their curve objects.
    const struct
    {
        IFilter* filter;
        int curve;
    } operands[] = {{&s.gain, 0},  {&s.lowCut, 0},    {&s.lowShelf, 0}, {&s.peak1, 0}, {&s.peak2, 0},
                    {&s.peak3, 0}, {&s.highShelf, 0}, {&s.highCut, 0},  {&s.comb, 0},  {&s.convolver, 1}};
    constexpr int count = static_cast<int>(std::size(operands));
    product.SetCount(count);
    bool dirty = false;
    for (int i = 0; i < count; ++i)
    {
        IFilter& filter = *operands[i].filter;
        const auto& values = filter.GetOutputCurvesValues();
        const int c = operands[i].curve;
        // A module with too few curves gets a null entry, so no pointer from an earlier update
        // stays behind.
        product.SetFunction(i, c < values.GetCount() ? const_cast<Velmor::Math::IFunction*>(&values.GetValue(c))
                                                     : nullptr);
        IDirtyFlags& flags = filter.GetOutputCurvesDirtyFlags();
        // The loop does not stop at the first change, so every raised flag is cleared in one pass.
        // The flags cleared here belong to curves that the section does not publish, so no
        // published curve loses its mark.
        if (c < flags.GetCount() && flags.GetItem(c).IsDirty())
        {
            dirty = true;
            flags.GetItem(c).ClearDirty();
        }
    }
    // Function 0 is applied first and function 1 to its result, so the product has to come before
    // the conversion to dB.
    curve.SetCount(2);
    curve.SetFunction(0, &product);
    curve.SetFunction(1, Velmor::Math::TFunction<&Velmor::Math::FunctionsLibrary::TodB>::GetInstance());
    if (dirty)
        GetOutputCurvesDirtyFlags().GetItem(curveIndex).SetDirty();
}

} // namespace PluginsFilters
