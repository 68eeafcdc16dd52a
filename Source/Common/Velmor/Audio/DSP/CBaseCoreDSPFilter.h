#pragma once

#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/FilterInfo/FilterDescriptions.h"
#include "Velmor/Audio/DSP/IFilter.h"

#include <cstdint>

namespace Velmor::Audio::DSP
{

/** The base of every processing module: keeps sample rate, channel counts, tail, latency and
    the bypass flag, owns the eleven description collections (filled by the module's constructor
    and fixed afterwards), decides whether a block of silent input still needs processing, and
    reduces a module to its hooks. Takes no lock: its owner serialises the calls (IFilter). The
    block path allocates nothing. A module's Clone is its copy constructor, which copies this
    base's whole state. */
class CBaseCoreDSPFilter : public virtual IFilter
{
public:
    CBaseCoreDSPFilter() = default;
    CBaseCoreDSPFilter(const CBaseCoreDSPFilter& other);
    CBaseCoreDSPFilter& operator=(const CBaseCoreDSPFilter&) = delete;
    ~CBaseCoreDSPFilter() override;

    void Init(const CProcessSetup& setup, double sampleRate) override;

    const IParamInfos& GetInputParamsInfo() const override { return Described(mSharedInputParams, mInputParamsInfo); }
    const IStringInfos& GetInputStringsInfo() const override { return mInputStringsInfo.Get(); }
    const ICurveInfos& GetInputCurvesInfo() const override { return mInputCurvesInfo.Get(); }
    const ISurfaceInfos& GetInputSurfacesInfo() const override { return mInputSurfacesInfo.Get(); }
    const IPropertyInfos& GetInputPropertiesInfo() const override
    {
        return Described(mSharedInputProperties, mInputPropertiesInfo);
    }
    /** Calls OnInputParamsChange when a parameter is flagged; the other kinds are the module's. */
    void SetInputParamsValues(const IConstFilterProperties& values) noexcept override;

    const IIOConfiguration& GetCurrentIOConfiguration() const override;
    int GetTailSize() const override { return mTailSize; }
    int GetAudibleTailSize() const override { return mTailInaudible ? 0 : GetTailSize(); }
    /** The audible tail is 0 for good (SetTailInaudible): a chain need not ask it. */
    bool IsTailInaudible() const noexcept { return mTailInaudible; }
    /** Final, as Process: a chain or bypass manager holding the module base calls both directly. */
    int GetLatency() const final { return mLatency; }

    /** Modules take their blocks through OnProcess (PreProcess first), never by overriding this. */
    void Process(const CProcessContext& context) noexcept final
    {
        mSilenceCount = 0;
        mIdle = false;
        if (context.samplesCount > 0)
            mProcessed = true;
        if (context.inputs != nullptr && context.outputs != nullptr)
            PreProcess(context.inputs, context.outputs, context.samplesCount, context.variations);
        OnProcess(context);
    }
    bool ProcessIfActive(const CProcessContext& context) noexcept override;
    /** Takes the block once a silent block already found the module idle: a further one would
        only repeat OnSilence, unless the module says that does more than clear state. */
    bool SkipIdleBlock(const CProcessContext& context) noexcept override;
    /** Idle with the tail passed: only a call that hands over values, processes or resets can
        wake the module. A module whose idleness another thread decides answers false. */
    bool StaysIdle() const noexcept override { return mIdle && !IsActiveOnSilence(); }
    void Reset() override
    {
        mIdle = false;
        OnReset();
    }

    bool HandlesBypass() const override { return false; }
    void SetBypass(bool bypassed) override { mBypassed = bypassed; }

    Serialization::ISerializable* GetInternalState() override { return nullptr; }
    IOutputDataSync* GetOutputDataSync() override { return nullptr; }
    void UpdateOutputParams() override;
    void UpdateOutputObjects() override {}

    // Output descriptions are the module's; the value and flag lists are shared empty ones
    // until a module with outputs of a kind overrides them with lists sized like its infos.
    const IParamInfos& GetOutputParamsInfo() const override { return Described(mSharedOutputParams, mOutputParamsInfo); }
    const Containers::IConstValueVector<double>& GetOutputParamsValues() const override;
    const IParamInfos& GetPrivateOutputParamsInfo() const override
    {
        return Described(mSharedPrivateOutputParams, mPrivateOutputParamsInfo);
    }
    const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override;
    const IStringInfos& GetOutputStringsInfo() const override { return mOutputStringsInfo.Get(); }
    const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override;
    IDirtyFlags& GetOutputStringsDirtyFlags() override;
    const ICurveInfos& GetOutputCurvesInfo() const override { return Described(mSharedOutputCurves, mOutputCurvesInfo); }
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override;
    IDirtyFlags& GetOutputCurvesDirtyFlags() override;
    const ISurfaceInfos& GetOutputSurfacesInfo() const override { return mOutputSurfacesInfo.Get(); }
    const Containers::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfacesValues() const override;
    IDirtyFlags& GetOutputSurfacesDirtyFlags() override;
    const IPropertyInfos& GetOutputPropertiesInfo() const override { return mOutputPropertiesInfo.Get(); }
    const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputPropertiesValues() const override;
    IDirtyFlags& GetOutputPropertiesDirtyFlags() override;

    int GetIOConfigurationIndex() const noexcept { return mIOConfigurationIndex; }
    int GetInputChannelsCount() const noexcept { return mInputChannelsCount; }
    int GetOutputChannelsCount() const noexcept { return mOutputChannelsCount; }
    double GetSampleRate() const noexcept { return mSampleRate; }
    bool IsBypassed() const noexcept { return mBypassed; }
    /** Samples of silent input since the last Process. */
    std::int64_t GetSilenceCount() const noexcept { return mSilenceCount; }
    /** Process ran a non-empty block since the last Init. */
    bool HasProcessed() const noexcept { return mProcessed; }

protected:
    bool IsActiveOnSilence() const noexcept;
    void CommitNextParams(const IConstFilterPropertiesVariations& variations) noexcept;
    void CountSilence(std::int64_t samples) noexcept;
    /** [audio thread] The last step of every block: the values the block ended on, when it had
        variations. In line: most blocks have none. */
    void CommitNextParams(const CProcessContext& context) noexcept
    {
        if (context.variations != nullptr)
            CommitNextParams(*context.variations);
    }
    /** [audio thread] One value per input parameter, in description order. */
    virtual void OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept {}
    /** [audio thread] A skipped block of samplesCount samples; state may be cleared here. */
    virtual void OnSilence(int samplesCount) noexcept {}
    virtual void OnUpdateOutputParams() {}
    /** Right after OnUpdateOutputParams: restart measuring periods. */
    virtual void OnOutputParamsUpdated() {}
    virtual void OnInit(const CProcessSetup& setup, double sampleRate) {}
    virtual void OnReset() {}
    /** [audio thread] */
    virtual void OnProcess(const CProcessContext& context) noexcept {}
    /** True makes every silent block processed. */
    virtual bool AlwaysProcess() const noexcept { return false; }
    /** False when OnSilence does more than clear state, so every silent block must reach it. */
    virtual bool RepeatsSilenceIdly() noexcept { return true; }
    /** [audio thread] Before OnProcess, when the block has inputs and outputs. */
    virtual void PreProcess(Containers::IVector<IAudioStream>* inputs, Containers::IVector<IAudioStream>* outputs,
                            int samplesCount, const IConstFilterPropertiesVariations* variations) noexcept
    {
    }

    /** Whole-collection copies for module constructors. */
    void SetInputParamsInfo(const IParamInfos& infos) { Copy(mSharedInputParams, mInputParamsInfo, infos); }
    void SetOutputParamsInfo(const IParamInfos& infos) { Copy(mSharedOutputParams, mOutputParamsInfo, infos); }
    void SetOutputCurvesInfo(const ICurveInfos& infos) { Copy(mSharedOutputCurves, mOutputCurvesInfo, infos); }

    /** The module's descriptions are table itself, nothing copied: for a table made once per
        process and never changed after (a function-local static), which outlives every module.
        Each instance then holds no description of its own. The member collection is freed;
        a later Set... copies again. */
    void ShareInputParamsInfo(const CParamInfos& table) noexcept { Share(mSharedInputParams, mInputParamsInfo, table); }
    void ShareInputPropertiesInfo(const CCustomPropertyInfos& table) noexcept
    {
        Share(mSharedInputProperties, mInputPropertiesInfo, table);
    }
    void ShareOutputParamsInfo(const CParamInfos& table) noexcept { Share(mSharedOutputParams, mOutputParamsInfo, table); }
    void SharePrivateOutputParamsInfo(const CParamInfos& table) noexcept
    {
        Share(mSharedPrivateOutputParams, mPrivateOutputParamsInfo, table);
    }
    void ShareOutputCurvesInfo(const CCurveInfos& table) noexcept { Share(mSharedOutputCurves, mOutputCurvesInfo, table); }

    /** Marks a module whose output is its input scaled or passed on, so that nothing it
        holds sounds once the input is silent: its audible tail is 0 whatever its tail (a
        display's decay, an envelope). For the constructor; copies keep it. */
    void SetTailInaudible() noexcept { mTailInaudible = true; }

    double mSampleRate = 0.0;
    int mTailSize = 0;
    int mLatency = 0;
    bool mBypassed = false;
    /** SetTailInaudible's; here, in what would be padding, so that no module's fields move. */
    bool mTailInaudible = false;
    int mInputChannelsCount = 0;
    int mOutputChannelsCount = 0;

private:
    // Beside the fields above, so that a block touches one cache line of this base, not two:
    // the descriptions below are read only off the audio thread.
    std::int64_t mSilenceCount = 0;
    bool mProcessed = false;
    /** The last block was a silent one that found the module idle. */
    bool mIdle = false;
    int mIOConfigurationIndex = -1;

protected:
    // The module's own descriptions, each made on its first write (TLazyDescriptions).
    TLazyDescriptions<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> mInputParamsInfo;
    TLazyDescriptions<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> mInputStringsInfo;
    TLazyDescriptions<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo> mInputCurvesInfo;
    TLazyDescriptions<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo> mInputSurfacesInfo;
    TLazyDescriptions<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>
        mInputPropertiesInfo;
    TLazyDescriptions<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> mOutputParamsInfo;
    TLazyDescriptions<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> mPrivateOutputParamsInfo;
    TLazyDescriptions<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> mOutputStringsInfo;
    TLazyDescriptions<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo> mOutputCurvesInfo;
    TLazyDescriptions<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo> mOutputSurfacesInfo;
    TLazyDescriptions<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>
        mOutputPropertiesInfo;

private:
    template <class T, class I>
    static const Containers::IConstVector<I>& Described(const TDescriptions<T, I>* shared,
                                                        const TLazyDescriptions<T, I>& own) noexcept
    {
        // Two returns, each converting its own operand: a conditional converted both.
        if (shared != nullptr)
            return *shared;
        return own.Get();
    }
    template <class T, class I>
    static void Copy(const TDescriptions<T, I>*& shared, TLazyDescriptions<T, I>& own,
                     const Containers::IConstVector<I>& infos)
    {
        // Copying from what is shared now: the copy is made before the reference goes.
        CopyDescriptions(own.Own(), infos);
        shared = nullptr;
    }
    template <class T, class I>
    static void Share(const TDescriptions<T, I>*& shared, TLazyDescriptions<T, I>& own,
                      const TDescriptions<T, I>& table) noexcept
    {
        own.Release();
        shared = &table;
    }

    // Process-wide tables the descriptions above refer to instead of copies (null: the member's).
    const CParamInfos* mSharedInputParams = nullptr;
    const CCustomPropertyInfos* mSharedInputProperties = nullptr;
    const CParamInfos* mSharedOutputParams = nullptr;
    const CParamInfos* mSharedPrivateOutputParams = nullptr;
    const CCurveInfos* mSharedOutputCurves = nullptr;
};

/** A filter's block, called directly through its module base when one is given (module is the
    filter's own, or null): chains and bypass managers keep both. */
inline void ProcessFilter(IFilter& filter, CBaseCoreDSPFilter* module, const CProcessContext& context) noexcept
{
    if (module != nullptr)
        module->Process(context);
    else
        filter.Process(context);
}

/** A filter's latency, read directly through its module base when one is given. */
inline int GetFilterLatency(const IFilter& filter, const CBaseCoreDSPFilter* module) noexcept
{
    return module != nullptr ? module->GetLatency() : filter.GetLatency();
}

} // namespace Velmor::Audio::DSP
