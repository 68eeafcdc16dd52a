#pragma once

#include "Velmor/Containers/IConstValueVector.h"
#include "Velmor/Containers/IConstVector.h"
#include "Velmor/Containers/IVector.h"
#include "Velmor/DataModel/ObjectKinds.h"

namespace Velmor::Core
{
class IDirty;
}
namespace Velmor::Serialization
{
class ISerializable;
}

namespace Velmor::Audio::DSP
{

class IAudioStream;
class IConstFilterProductInfo;
class IConstFilterProperties;
class IConstFilterPropertiesVariations;
class IIOConfiguration;
class IOutputDataSync;
class IProcessInfo;
struct CProcessContext;
struct CProcessSetup;

/** A processor: a module, an aggregate or chain of them, or the product itself. Its owner calls
    Init before the first block and whenever the setup changes (never while processing), then per
    block Process (some input carries signal) or ProcessIfActive (every input is silent);
    SetInputParamsValues, UpdateOutputParams and UpdateOutputObjects run under the owner's DSP
    lock, on the audio thread after a block or on the model side. Process, ProcessIfActive and
    SetInputParamsValues allocate nothing and never block. Released through its destructor. */
class IFilter
{
public:
    using IParamInfos = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;
    using IStringInfos = Containers::IConstVector<DataModel::Objects::IConstStringInfo>;
    using ICurveInfos = Containers::IConstVector<DataModel::Objects::IConstCurveInfo>;
    using ISurfaceInfos = Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo>;
    using IPropertyInfos = Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo>;
    using IDirtyFlags = Containers::IVector<Core::IDirty>;

    /** A new independent copy (same inputs, same sub-filters), owned by the caller. */
    virtual IFilter* Clone() const = 0;
    virtual const IConstFilterProductInfo& GetProductInfo() const = 0;
    virtual void Init(const CProcessSetup& setup, double sampleRate) = 0;

    /** Input descriptions, fixed at construction; an input's index is its identity. */
    virtual const IParamInfos& GetInputParamsInfo() const = 0;
    virtual const IStringInfos& GetInputStringsInfo() const = 0;
    virtual const ICurveInfos& GetInputCurvesInfo() const = 0;
    virtual const ISurfaceInfos& GetInputSurfacesInfo() const = 0;
    virtual const IPropertyInfos& GetInputPropertiesInfo() const = 0;
    /** All input values with their change flags. */
    virtual void SetInputParamsValues(const IConstFilterProperties& values) noexcept = 0;

    virtual const IProcessInfo& GetProcessInfo() const = 0;
    /** The configuration chosen at Init; the default one for an index out of range. */
    virtual const IIOConfiguration& GetCurrentIOConfiguration() const = 0;
    /** Samples for which the processor keeps working after its input fell silent; -1 for an
        endless tail. */
    virtual int GetTailSize() const = 0;
    virtual int GetLatency() const = 0;

    /** [audio thread] One block; always runs the processor. */
    virtual void Process(const CProcessContext& context) noexcept = 0;
    /** [audio thread] One block of silent input; false when the processor skipped it and left
        its outputs silent. */
    virtual bool ProcessIfActive(const CProcessContext& context) noexcept = 0;
    /** Clears processing state (delay lines, envelopes), not the input values. */
    virtual void Reset() = 0;

    /** True when the processor bypasses itself, so no manager may fade around it. */
    virtual bool HandlesBypass() const = 0;
    virtual void SetBypass(bool bypassed) = 0;

    /** State kept with the plug-in's state, null for none; used under the DSP lock. */
    virtual Serialization::ISerializable* GetInternalState() = 0;
    /** When outputs are due; null for the plug-in layer's default. */
    virtual IOutputDataSync* GetOutputDataSync() = 0;
    /** Model side: refresh output (and private output) parameter values. */
    virtual void UpdateOutputParams() = 0;
    /** Model side: refresh output strings, curves, surfaces and properties and set the dirty flag
        of each one that changed; the caller copies flagged ones and clears their flags. */
    virtual void UpdateOutputObjects() = 0;

    // Outputs: entry i of the values and of the dirty flags of a kind describe info i.
    virtual const IParamInfos& GetOutputParamsInfo() const = 0;
    virtual const Containers::IConstValueVector<double>& GetOutputParamsValues() const = 0;
    /** Shown only in the plug-in's own interface, never to the host. */
    virtual const IParamInfos& GetPrivateOutputParamsInfo() const = 0;
    virtual const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const = 0;
    virtual const IStringInfos& GetOutputStringsInfo() const = 0;
    virtual const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const = 0;
    virtual IDirtyFlags& GetOutputStringsDirtyFlags() = 0;
    virtual const ICurveInfos& GetOutputCurvesInfo() const = 0;
    virtual const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const = 0;
    virtual IDirtyFlags& GetOutputCurvesDirtyFlags() = 0;
    virtual const ISurfaceInfos& GetOutputSurfacesInfo() const = 0;
    virtual const Containers::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfacesValues() const = 0;
    virtual IDirtyFlags& GetOutputSurfacesDirtyFlags() = 0;
    virtual const IPropertyInfos& GetOutputPropertiesInfo() const = 0;
    virtual const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputPropertiesValues() const = 0;
    virtual IDirtyFlags& GetOutputPropertiesDirtyFlags() = 0;

    /** Samples of output that can still sound after the input fell silent, what a host plays
        out; -1 for an endless tail. Work that changes no output sample (a display's decay, an
        envelope that scales silence) is not part of it. */
    virtual int GetAudibleTailSize() const { return GetTailSize(); }
    /** [audio thread] A silent block whose outputs nobody reads, handed over only when it can
        change nothing but the parameters: answers true when it took the block, false when the
        caller must run ProcessIfActive as usual. Lets a switched-off processor whose decay has
        ended cost nothing per block. */
    virtual bool SkipIdleBlock(const CProcessContext& context) noexcept { return false; }
    /** True when, until another call reaches the processor, further blocks like the one it just
        had would change nothing in it but the silence count SkipIdleBlock keeps: silent blocks
        SkipIdleBlock takes, or, for a processor that handles its bypass, blocks run in place
        without variations. A caller may then count such blocks and hand them over later
        through SkipIdleBlock. */
    virtual bool StaysIdle() const noexcept { return false; }

    virtual ~IFilter() = default;
};

} // namespace Velmor::Audio::DSP
