#pragma once

#include "Velmor/Audio/DSP/FilterInfo/CFilterPropertiesVariations.h"
#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"
#include "Velmor/Audio/DSP/Setup/IAudioInit.h"
#include "Velmor/Audio/DSP/IFilter.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Audio/Plugin/Model/IParamChangeCount.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Velmor/Audio/Plugin/Model/TMTRefCountCaptureObjectFactories.h"
#include "Velmor/DataModel/ObjectKinds.h"
#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include <cstdint>
#include <utility>
#include <memory>
#include <vector>

namespace Velmor::Core
{
class ICommand;
}

namespace Velmor::Audio::Plugin::Detail
{

/** The way of the processor's inputs from the host and the model to the audio thread: the
    host's parameter adapters (limited to each parameter's range), the input strings, curves,
    surfaces and custom properties under the input-objects lock, gathered into the next set of
    the variations, with the slope limits of the parameters that have one. */
class CInputHandOver final
{
public:
    using IParamAdapters = IPluginGUIConnections::IParams;
    template <class TKind>
    using TFactories = TMTRefCountCaptureObjectFactories<typename TKind::IInfo>;
    using CObjects = DataModel::TPerKind<TFactories, DataModel::CObjectValueKinds>;

    /** Over the filter's inputs; two variation sets holding its defaults. */
    explicit CInputHandOver(DSP::IFilter& filter);
    CInputHandOver(const CInputHandOver&) = delete;
    CInputHandOver& operator=(const CInputHandOver&) = delete;

    /** The input factories of each kind of object: GetObjects().Get<DataModel::CStringKind>() ... */
    CObjects& GetObjects() noexcept { return mObjects; }
    bool HasObjects() const noexcept;
    /** The host's adapters, "Bypass" first, which is not the filter's; read every block, or only
        after their change count moved or while a slope limit holds a parameter back from the
        host's value, when the collection has a count (IParamChangeCount). With store marks, a
        reading after the first takes only the marked adapters and, during ramps, the limited ones. */
    void SetAdapters(IParamAdapters* adapters) noexcept;
    IParamAdapters* GetAdapters() const noexcept { return mAdapters; }
    /** Names the host's input adapters and this part's input objects in a connections record. */
    void HandOut(CGUIConnections::CFields& fields, IParamAdapters* adapters) noexcept;
    DSP::CFilterPropertiesVariations& GetVariations() noexcept { return mVariations; }
    double GetSlopeLimit(int index) const noexcept { return mSlopeLimits.GetValue(index); }

    // Setup, before and after the filter's Init.
    void Resize(DSP::IFilter& filter, int variationsCount) { mVariations.Resize(filter, variationsCount); }
    /** The slope limits at this rate (per sample, from "max_slope" per second); the next
        intake hands every value over again. */
    void Prepare(const DSP::IFilter::IParamInfos& inputs, double sampleRate);
    /** Custom property values that follow the sample rate or the processing context get a
        prepared copy; the rate is deferred (ISampleRate::SetSampleRateDeferred). */
    void PrepareProperties(double sampleRate, const DSP::CAudioInitSetup& context);

    /** [audio or loop thread] Gathers what changed into the next set; null when nothing did,
        except before the filter had every value once. */
    DSP::CFilterProperties* Collect() noexcept;
    /** Collect for values set straight into the filter, which then has every value. */
    DSP::CFilterProperties* CollectForDirectSet() noexcept;
    /** [audio thread] The variations for a block of samplesCount; null when no input changed.
        The first block jumps to the values, later ones ramp to them. */
    DSP::CFilterPropertiesVariations* Update(int samplesCount) noexcept;

    void ForEachFactoryEvent(Core::ICommand* listener, bool add);
    /** Custom property values let go of the preferences and the metadata they connected to. */
    void DisconnectHostedValues();
    /** Frees the values no reader holds any more; the custom properties' only with properties. */
    void ReleaseUnusedValues(bool properties);

private:
    /** Whether an input string, curve, surface or custom property has a new value to take. */
    bool AnyObjectChanged() noexcept;
    /** False when the adapters need no reading: their change count has not moved and no ramp
        is on its way to a value they hold. */
    bool AdaptersMayHaveChanged() noexcept;
    /** Takes the adapters' values into the next set: all of them, or those marked as stored
        (and the slope-limited ones while ramps go on); true when one changed. */
    bool TakeAdapterValues(DSP::CFilterProperties& next, bool all) noexcept;

    System::CCriticalSection mLock;
    IParamAdapters* mAdapters = nullptr;
    IParamChangeCount* mChangeCount = nullptr;
    std::uint64_t mSeenChanges = 0;
    bool mChangesSeen = false;
    // Parameters a slope limit held back in the last block: their ramps read the adapters again
    // until they reach the host's value, whether or not the count moves.
    int mRampsInProgress = 0;
    DSP::CFilterPropertiesVariations mVariations;
    DSP::CParamsValues mSlopeLimits;
    // The inputs with a slope limit, in order: the ones a ramp in progress reads again. Sized to
    // every input at construction.
    std::vector<int> mSlopeLimited;
    int mSlopeLimitedCount = 0;
    // Each input's range, read once: every intake limits the adapters' values to it. One table,
    // never written, for every instance whose inputs have the same ranges; freed with the last.
    std::shared_ptr<const std::vector<std::pair<double, double>>> mRanges;
    // The parameters whose next-set flag this intake set, in the order it set them; sized to
    // every input at construction. Handed to the variations as their change hint.
    std::vector<int> mChangedParams;
    int mChangedParamsCount = 0;
    bool mFilterHasFullValues = false;
    bool mFirstBlockDone = false;
    CObjects mObjects;
};

} // namespace Velmor::Audio::Plugin::Detail
