#pragma once

#include "Velmor/Audio/DSP/FilterInfo/CDynamicParamsValues.h"
#include "Velmor/Audio/DSP/CFilterBypassManager.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterPropertiesVariations.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/FilterInfo/FilterDescriptions.h"
#include "Velmor/Audio/DSP/IFilter.h"
#include "Velmor/Containers/TConstVectorMapper.h"
#include "Velmor/Containers/TPointersValueVector.h"
#include "Velmor/Containers/ValueVector.h"
#include "Velmor/Core/CDirty.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/DataModel/ObjectKinds.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Velmor::Runtime
{
class IClonableNamedObjectsFactory;
}

namespace Velmor::Audio::DSP
{

/** A processor made of sub-filters. It initialises, resets and feeds them, hands each its input
    values through per-parameter mappers, gathers their outputs, and shows its caller one set of
    descriptions assembled from chosen sub-filter entries and entries of its own. How the
    sub-filters are wired (Process, ProcessIfActive, latency, tail) is the derived class's.
    Sub-filters are added and exported once, in the derived class's constructor, before the
    first Init; nothing is removed. Takes no lock: its owner serialises all calls. Value
    hand-over and output gathering allocate nothing. */
class CAggregateFilter : public virtual IFilter
{
public:
    /** How an aggregate input parameter drives one sub-filter parameter: value × scale + offset,
        or the offset alone without a source. */
    struct CFilterParamMapper
    {
        int sourceIndex = -1;
        double scale = 1.0;
        double offset = 0.0;
    };

    /** Where an aggregate output comes from: the item and the index in that sub-filter's list
        of the same kind; -1, -1 for the aggregate's own outputs. */
    struct MappedFilterItem
    {
        int filterIndex = 0;
        int index = 0;
    };

    /** Answers whether a sub-filter is on for its enable parameter's value. */
    using EnableTest = bool (*)(double value);

    /** What every sub-filter's mapping of a hinted block reads of the block's parameters, found
        once a block rather than once per sub-filter. Usual: both sets of one count, one entry of
        increments, and flags and increments for every input the aggregate reads. */
    struct SBlockParams
    {
        bool usual = false;
        int count = 0;
        const double* values[2] = {nullptr, nullptr};
        const CFilterProperties::CDirtyFlags* flags[2] = {nullptr, nullptr};
        const double* increments = nullptr;
    };

    /** One sub-filter with its parameter mappers, its custom-property map, the values of its
        inputs that nothing exports, and its optional bypass manager. */
    class alignas(64) CFilterItem
    {
    public:
        CFilterItem();
        /** Clones the sub-filter (the copy owns the clone) and duplicates the bypass manager. */
        CFilterItem(const CFilterItem& other);
        CFilterItem& operator=(const CFilterItem&) = delete;
        ~CFilterItem();

        /** Resets the mappers to the sub-filter's defaults, unmaps its properties and takes its
            default values as the item's own. */
        void SetFilter(IFilter* filter, bool owned);
        IFilter* GetFilter() noexcept { return mFilter.Get(); }
        const IFilter* GetFilter() const noexcept { return mFilter.Get(); }

        /** [audio thread] Through the bypass manager when there is one; inPlace as the
            manager's. In line: the chain calls it for every sub-filter of every block. */
        void Process(const CProcessContext& context, bool inPlace = false) noexcept
        {
            Run(mFilter.Get(), mBypassManager.get(), context, inPlace);
        }
        /** An item's block from its parts: its manager runs it when it has one; no filter, no
            block. For owners that keep the parts at hand. */
        static void Run(IFilter* filter, CFilterBypassManager* manager, const CProcessContext& context,
                        bool inPlace) noexcept
        {
            Run(filter, nullptr, manager, context, inPlace);
        }
        /** The same with the filter's module base (null when it has none), whose block is then
            called directly rather than through the filter's table. */
        static void Run(IFilter* filter, CBaseCoreDSPFilter* module, CFilterBypassManager* manager,
                        const CProcessContext& context, bool inPlace) noexcept
        {
            if (filter == nullptr)
                return;
            if (manager != nullptr)
                manager->Process(context, inPlace);
            else
                ProcessFilter(*filter, module, context);
        }
        bool ProcessIfActive(const CProcessContext& context) noexcept;

        /** Computes this sub-filter's input values from the aggregate's into target and updates
            the bypass state from the enable parameter. */
        void MapProperties(const IConstFilterProperties& source, CFilterProperties& target) noexcept;
        /** The same for one block's start and end values and parameter increments. */
        void MapVariations(const IConstFilterPropertiesVariations& source,
                           CFilterPropertiesVariations& target) noexcept;
        /** Whether the block's start or end values flag anything this sub-filter takes (its
            enable parameter included), or it is to take every value again. Without, it stands
            on its values already: the block needs no variations of its own, and the bypass
            state follows the end values alone. */
        bool TakesChangesFrom(const IConstFilterPropertiesVariations& source) noexcept;
        /** The same with the parameters' flags of both sets already read: changed[i] for the
            aggregate's parameter i. */
        bool TakesChangesFrom(const IConstFilterPropertiesVariations& source,
                              const std::vector<unsigned char>& changed) noexcept;

        int GetEnableParamIndex() const noexcept { return mEnableParamIndex; }
        CFilterBypassManager* GetBypassManager() noexcept { return mBypassManager.get(); }
        const CFilterBypassManager* GetBypassManager() const noexcept { return mBypassManager.get(); }
        bool IsBypassed() const noexcept { return mBypassed; }
        const std::vector<CFilterParamMapper>& GetParamMappers() const noexcept { return mParamMappers; }
        const std::vector<int>& GetPropertiesMap() const noexcept { return mPropertiesMap; }

    private:
        friend class CAggregateFilter;

        CFilterBypassManager& EnsureBypassManager();
        /** MapProperties with source's own storage at hand (null: read through the interface). */
        void MapProperties(const IConstFilterProperties& source, const CFilterProperties* stored,
                           CFilterProperties& target) noexcept;
        /** MapVariations with source's own storage at hand (null: read through the interface). */
        void MapVariations(const IConstFilterPropertiesVariations& source, const CFilterPropertiesVariations* stored,
                           CFilterPropertiesVariations& target) noexcept;
        /** MapVariations for a source whose parameter flags and increments are all at its changed
            inputs (changed[i] for the aggregate's input i, changedCount of them): every value is
            mapped, but only the flags and increments of the parameters those inputs drive are
            written, and those parameters are listed (count of them, each once; room for every
            mapper). target's other parameter flags must be clear already. objectFlagsClear:
            target's flags of every kind but the parameters are clear, so a sub-filter without
            inputs of those kinds leaves them as they are. Answers whether target's flags of
            those kinds are all clear after (false when not known). block: source's parameters
            as the aggregate read them for this block. otherIncrementsClear: target's increments of
            every kind but the parameters are empty (true after). */
        bool MapListedVariations(const CFilterPropertiesVariations& source, CFilterPropertiesVariations& target,
                                 const unsigned char* changed, int changedCount, int* listed, int& count,
                                 bool objectFlagsClear, const SBlockParams& block,
                                 bool& otherIncrementsClear) noexcept;
        /** The end of MapListedVariations' usual block, once the parameters are written: the
            objects, the increments trimmed and the other kinds' emptied; its answer. */
        bool FinishUsualMapping(const CFilterProperties* const (&sets)[2], CFilterProperties* const (&targets)[2],
                                CFilterPropertiesVariations& target, CFilterPropertiesVariations::CIncrements& increments,
                                bool moves, bool objectFlagsClear, bool& otherIncrementsClear) noexcept;
        /** The values of every kind but the parameters, and their flags (MapProperties' part):
            true when it set a flag; it writes every one of them. */
        bool MapObjects(const IConstFilterProperties& source, const CFilterProperties* stored,
                        CFilterProperties& target) noexcept;
        /** The switch from the enable parameter's value in source (MapProperties' part). */
        void FollowEnable(const Containers::IConstValueVector<double>& sourceParams) noexcept;
        /** Whether the enable parameter's value switches the sub-filter on. */
        bool EnabledBy(double enableValue) const noexcept
        {
            return mEnableTest != nullptr ? mEnableTest(enableValue) : enableValue >= 0.5;
        }
        /** The bypass switch set from the enable parameter's value; true when the manager was
            told (it was parked or in the other state). */
        bool SwitchBy(double enableValue) noexcept;
        /** FollowEnable with the start values, then the end values, as two mappings one after
            the other leave the switch. The end value is not asked again when it has the start
            value's bits and the start left the manager as it was: the test is a function of the
            value, and the manager then already stands where the end value would leave it. */
        void FollowEnableOverBlock(const CDynamicParamsValues& current, const CDynamicParamsValues& next) noexcept
        {
            if (mEnableParamIndex < 0 || !mBypassManager)
                return;
            bool told = false;
            bool asked = false;
            double start = 0.0;
            if (mEnableParamIndex < current.CDynamicParamsValues::GetCount())
            {
                start = current.GetData()[mEnableParamIndex];
                told = SwitchBy(start);
                asked = true;
            }
            if (mEnableParamIndex >= next.CDynamicParamsValues::GetCount())
                return;
            const double end = next.GetData()[mEnableParamIndex];
            if (asked && !told && std::bit_cast<std::uint64_t>(end) == std::bit_cast<std::uint64_t>(start))
                return;
            SwitchBy(end);
        }
        /** Whether the sub-filter takes values of a kind but the parameters, as taken at the
            aggregate's Init (descriptions are fixed by then); true until then. */
        bool TakesObjects() const noexcept { return mTakesObjects; }
        /** Whether either set of the block flags a custom property this sub-filter takes. */
        bool PropertiesFlagged(const IConstFilterPropertiesVariations& source) const noexcept;
        /** The bypass state from the enable parameter's value at the block's end. */
        void FollowEnableAtBlockEnd(const IConstFilterPropertiesVariations& source) noexcept;

        // What a block with changes reads of every sub-filter it walks comes first, on one cache
        // line: the sub-filter, its switch and how its enable value is read.
        Core::TOwnership<IFilter> mFilter;
        std::unique_ptr<CFilterBypassManager> mBypassManager;
        EnableTest mEnableTest = nullptr;
        int mEnableParamIndex = -1;
        bool mRefreshAll = true;
        bool mBypassed = false;
        bool mTakesObjects = true;
        /** The sub-filter's input strings, curves, surfaces and custom properties, counted at the
            aggregate's Init with mTakesObjects; asked again while not known. */
        bool mObjectCountsKnown = false;
        /** Every mapper j reads the aggregate's input mContiguousBase + j, as found at the
            aggregate's Init; -1 when not (or not known since building changed the mappers). */
        int mContiguousBase = -1;
        /** Every mapper with a source reads an input below this one (0: none has a source), as
            found at the aggregate's Init; -1 when not known. */
        int mSourcesEnd = -1;
        std::vector<CFilterParamMapper> mParamMappers;
        std::vector<int> mPropertiesMap;
        int mObjectCounts[4] = {0, 0, 0, 0};
        CFilterProperties mOwnValues;
    };

    /** reservedCount: the sub-filters the derived class will add. */
    explicit CAggregateFilter(int reservedCount);
    ~CAggregateFilter() override;
    CAggregateFilter& operator=(const CAggregateFilter&) = delete;

    const IConstFilterProductInfo& GetProductInfo() const override { return mProductInfo; }
    void Init(const CProcessSetup& setup, double sampleRate) override;

    const IParamInfos& GetInputParamsInfo() const override { return mInputParams; }
    const IStringInfos& GetInputStringsInfo() const override { return mInputStrings; }
    const ICurveInfos& GetInputCurvesInfo() const override { return mInputCurves; }
    const ISurfaceInfos& GetInputSurfacesInfo() const override { return mInputSurfaces; }
    const IPropertyInfos& GetInputPropertiesInfo() const override { return mInputProperties; }
    void SetInputParamsValues(const IConstFilterProperties& values) noexcept override;

    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    const IIOConfiguration& GetCurrentIOConfiguration() const override;

    void Reset() override;
    bool HandlesBypass() const override { return false; }
    /** Stored only: no sub-filter is bypassed by it. */
    void SetBypass(bool bypassed) override { mBypassed = bypassed; }

    Serialization::ISerializable* GetInternalState() override { return nullptr; }
    IOutputDataSync* GetOutputDataSync() override { return nullptr; }
    void UpdateOutputParams() override;
    void UpdateOutputObjects() override;

    const IParamInfos& GetOutputParamsInfo() const override { return mOutputParams.infos; }
    const Containers::IConstValueVector<double>& GetOutputParamsValues() const override { return mOutputValues; }
    const IParamInfos& GetPrivateOutputParamsInfo() const override { return mPrivateOutputParams.infos; }
    const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
    {
        return mPrivateOutputValues;
    }
    const IStringInfos& GetOutputStringsInfo() const override { return Lists<DataModel::CStringKind>().outputs.infos; }
    const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override
    {
        return Lists<DataModel::CStringKind>().values;
    }
    IDirtyFlags& GetOutputStringsDirtyFlags() override { return Lists<DataModel::CStringKind>().flags; }
    const ICurveInfos& GetOutputCurvesInfo() const override { return Lists<DataModel::CCurveKind>().outputs.infos; }
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return Lists<DataModel::CCurveKind>().values;
    }
    IDirtyFlags& GetOutputCurvesDirtyFlags() override { return Lists<DataModel::CCurveKind>().flags; }
    const ISurfaceInfos& GetOutputSurfacesInfo() const override
    {
        return Lists<DataModel::CSurfaceKind>().outputs.infos;
    }
    const Containers::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfacesValues() const override
    {
        return Lists<DataModel::CSurfaceKind>().values;
    }
    IDirtyFlags& GetOutputSurfacesDirtyFlags() override { return Lists<DataModel::CSurfaceKind>().flags; }
    const IPropertyInfos& GetOutputPropertiesInfo() const override
    {
        return Lists<DataModel::CCustomPropertyKind>().outputs.infos;
    }
    const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputPropertiesValues() const override
    {
        return Lists<DataModel::CCustomPropertyKind>().values;
    }
    IDirtyFlags& GetOutputPropertiesDirtyFlags() override { return Lists<DataModel::CCustomPropertyKind>().flags; }

    /** Copies every field of the given product info. */
    virtual void SetProductInfo(const IConstFilterProductInfo& info);
    /** Takes a copy of the layout and stops following the sub-filters' layouts for good. */
    virtual void SetProcessInfo(const IProcessInfo& info);
    /** Adjusts in place the setup Init passes to sub-filter index: missing channel counts from
        the aggregate's configuration, then the sub-filter's closest configuration. */
    virtual void GetSubFilterSetup(CProcessSetup& setup, int index) const;

    // Building, in the derived class's constructor. Every operation appends; -1 is a refusal
    // that changes nothing. Item indices count sub-filters in the order they were added.

    /** Adds a sub-filter (not null); borrowed ones must outlive the aggregate. Answers its item
        index. */
    int AddFilter(IFilter* filter, bool owned);
    /** A new boolean input parameter ("Off;On") that switches the last sub-filter on at 0.5 and
        above. */
    int AddFilterEnableParam(const char* name, bool defaultOn,
                             const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    /** Input parameter paramIndex switches the last sub-filter (test null: on at 0.5 and above);
        ignored when it already has an enable parameter. */
    void SetFilterEnableParam(int paramIndex, EnableTest test);
    /** Keeps the last sub-filter bypassed until an enable parameter switches it on. */
    void BypassLastFilter();
    /** An input parameter of the aggregate's own (a copy of info). */
    int AddParam(const DataModel::Objects::IConstParamInfo& info);
    /** The parameter descriptions the aggregate made itself (AddParam, AddFilterEnableParam,
        the exports under a new name or a given description), in the order made. */
    const CParamInfos& GetOwnParamsInfo() const noexcept { return mOwnParams; }
    /** For aggregates built alike (the same calls with the same arguments, in the same order):
        every entry that names one of the own parameter descriptions names the entry of the same
        index in table instead, and the own ones are freed. table is a copy of such an aggregate's
        own descriptions, made once per process and never changed after (a function-local
        static), which outlives every aggregate that shares it; like the modules' shared tables,
        its descriptions are only read from then on, from any thread, and a copy of one owns
        what it hands out. False, and nothing changes, when table does not match the own
        descriptions (count, names, types, ranges and defaults). Later building makes own
        descriptions again. [building, before the aggregate is used] */
    bool ShareOwnParamsInfo(const CParamInfos& table);
    /** The output curve descriptions the aggregate made itself (AddOutputCurve, the exports
        under a new name or a given description), in the order made. */
    const CCurveInfos& GetOwnOutputCurvesInfo() const noexcept { return Lists<DataModel::CCurveKind>().own; }
    /** ShareOwnParamsInfo for those (count and names must match). */
    bool ShareOwnOutputCurvesInfo(const CCurveInfos& table);
    /** Exports a sub-filter parameter one to one, under its own description or a copy of info. */
    int ExportFilterParam(int itemIndex, int paramIndex, const DataModel::Objects::IConstParamInfo* info);
    /** The same under a copy named prefix + name + suffix, with metadata looked up first. */
    int ExportFilterParam(int itemIndex, int paramIndex, const char* prefix, const char* suffix,
                          const Runtime::IClonableNamedObjectsFactory* metadata);
    int ExportLastFilterParam(int paramIndex, const DataModel::Objects::IConstParamInfo* info = nullptr);
    int ExportLastFilterParam(int paramIndex, const char* prefix, const char* suffix,
                              const Runtime::IClonableNamedObjectsFactory* metadata);
    /** Every parameter of the last sub-filter; answers the last new index. */
    int ExportLastFilterParams(const char* prefix = nullptr, const char* suffix = nullptr,
                               const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    /** Fixes a parameter of the last sub-filter at value, exported or not; answers the item. */
    int SetLastFilterParamValue(int paramIndex, double value);
    int ExportLastFilterProperty(int propertyIndex, const DataModel::Objects::IConstCustomPropertyInfo* info = nullptr);
    int ExportLastFilterProperties(const char* prefix = nullptr, const char* suffix = nullptr);
    int ExportLastFilterOutputParam(int index, const DataModel::Objects::IConstParamInfo* info = nullptr);
    int ExportLastFilterOutputParams(const char* prefix = nullptr, const char* suffix = nullptr);
    int ExportLastFilterPrivateOutputParam(int index, const DataModel::Objects::IConstParamInfo* info = nullptr);
    int ExportLastFilterPrivateOutputParams(const char* prefix = nullptr, const char* suffix = nullptr);
    int ExportLastFilterOutputCurve(int index, const DataModel::Objects::IConstCurveInfo* info = nullptr);
    int ExportLastFilterOutputCurves(const char* prefix = nullptr, const char* suffix = nullptr);
    /** An output curve of the aggregate's own. Its value is info's default function (info must
        live until the derived class stores its own function in the curve values). */
    int AddOutputCurve(const DataModel::Objects::IConstCurveInfo& info);

    /** Refreshes walk every item and export, as they do until Init builds its table of what a
        refresh reads, here and in every nested aggregate; for checks that the table leaves
        nothing out. [not while processing] */
    void SetFullRefreshWalk(bool full) noexcept;

    int GetFiltersCount() const noexcept { return static_cast<int>(mItems.size()); }
    CFilterItem& GetFilterItem(int index) noexcept { return *mItems[static_cast<std::size_t>(index)]; }
    const CFilterItem& GetFilterItem(int index) const noexcept { return *mItems[static_cast<std::size_t>(index)]; }
    const MappedFilterItem& GetOutputCurveSource(int index) const noexcept
    {
        return Lists<DataModel::CCurveKind>().outputs.map[index];
    }
    double GetBypassRampDuration() const noexcept { return mBypassRampDuration; }
    void SetBypassRampDuration(double milliseconds) noexcept { mBypassRampDuration = milliseconds; }
    int GetInputChannelsCount() const noexcept { return mInputChannelsCount; }
    int GetOutputChannelsCount() const noexcept { return mOutputChannelsCount; }
    double GetSampleRate() const noexcept { return mSampleRate; }
    bool IsBypassed() const noexcept { return mBypassed; }

protected:
    /** An independent copy: sub-filters cloned, lists re-pointed to the copy's own descriptions
        and clones. Init it before processing. */
    CAggregateFilter(const CAggregateFilter& other);

    /** [audio thread] Maps the block's variations onto sub-filter index; valid until
        ReleaseSubFilterVariations. Null when they change nothing the sub-filter takes. */
    const IConstFilterPropertiesVariations*
    MapSubFilterVariations(int index, const IConstFilterPropertiesVariations& source) noexcept;
    void ReleaseSubFilterVariations() noexcept
    {
        mScratchVariations.ClearParamsChangeHint();
        // A mapping of a sub-filter without objects stored none: nothing to let go.
        if (!mScratchHoldsObjects)
            return;
        mScratchVariations.ReleaseValues();
        mScratchHoldsObjects = false;
    }
    /** [audio thread] Whether the block's variations leave sub-filter index alone: they flag
        nothing it takes and its enable parameter's end value keeps its switch where it is. Such
        a sub-filter's block is as a block without variations; the switch is not touched. False
        when the flags could not be read once for all (the sub-filter is then mapped as usual). */
    bool LeavesSubFilterAlone(int index, const IConstFilterPropertiesVariations& source) noexcept;
    /** LeavesSubFilterAlone once KnowsBlockChanges answered true for this block. runsInLine: the
        caller knows the sub-filter's manager runs it in line, so that it is switched on (its
        manager is then not read). */
    [[gnu::always_inline]] bool LeavesKnownSubFilterAlone(int index, bool runsInLine = false) const noexcept
    {
        if (mTakingItems[static_cast<std::size_t>(index)] != 0)
            return false;
        const CFilterItem& item = *mItems[static_cast<std::size_t>(index)];
        if (item.mRefreshAll || item.mFilter.Get() == nullptr)
            return false;
        if (item.mEnableParamIndex < 0 || !item.mBypassManager)
            return true;
        const CDynamicParamsValues& next = mStoredSource->GetNextSet().GetParams();
        if (item.mEnableParamIndex >= next.GetCount())
            return true;
        const double value = next.GetData()[item.mEnableParamIndex];
        const bool on = item.EnabledBy(value);
        return on == (runsInLine || item.mBypassManager->IsActive()) && on == !item.mBypassed;
    }
    /** [audio thread] A block starts: the flags of its variations are read again, once for all
        sub-filters, by the first MapSubFilterVariations. */
    void BeginBlockChanges() noexcept { mChangesRead = false; }
    /** [audio thread] Reads the block's flags (once a block); true when they were read once for
        all, so that LeavesSubFilterAlone answers from that reading for every sub-filter. */
    bool KnowsBlockChanges(const IConstFilterPropertiesVariations& source) noexcept
    {
        ReadBlockChanges(source);
        return mChangesKnown && mTakingKnown && mTakingItems.size() == mItems.size();
    }

    /** Own output curve values, for the derived class to store its functions (and set flags). */
    Containers::TPointersValueVector<Math::IFunction>& GetOwnOutputCurvesValues() noexcept
    {
        return Lists<DataModel::CCurveKind>().values;
    }

private:
    template <class I>
    struct TOutputList
    {
        Containers::TConstVectorMapper<I> infos;
        std::vector<MappedFilterItem> map;
    };
    using CDirtyFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;

    /** One kind of object: the aggregate's own descriptions, the exported outputs with where
        each comes from, their values (the sub-filters' objects, or the derived class's) and
        flags. A copy takes descriptions, outputs and flags; its values come from the clones. */
    /** Where one export's value comes from, resolved at Init: the source's vector and flags
        (a sub-filter's lists are members, settled by its Init), the index in them and the
        export's own index. */
    template <class TValues>
    struct TRefreshSource
    {
        TValues* from = nullptr;
        IDirtyFlags* flags = nullptr;
        int index = 0;
        int target = 0;
    };
    using CParamSource = TRefreshSource<const Containers::IConstValueVector<double>>;
    /** A source whose vector and flags are exactly the usual pointer vector and flag collection:
        a refresh reads them in place, without a call through the interfaces per read. */
    template <class TStoredValues>
    struct TStoredRefreshSource
    {
        const TStoredValues* from = nullptr;
        CDirtyFlags* flags = nullptr;
        int index = 0;
        int target = 0;
    };

    template <class TKind>
    struct TObjectLists
    {
        using Values = std::conditional_t<std::is_same_v<typename TKind::ValueType, const char*>,
                                          Containers::ValueVector<const char*, Core::CCharString>,
                                          Containers::TPointersValueVector<typename TKind::Stored>>;
        /** The sub-filters' vectors a refresh may read in place: pointer vectors like Values. */
        using StoredValues = std::conditional_t<std::is_same_v<typename TKind::ValueType, const char*>, void, Values>;

        TObjectLists() = default;
        TObjectLists(const TObjectLists& other) : own(other.own), outputs(other.outputs), flags(other.flags)
        {
            values.SetCount(other.values.GetCount());
        }
        TObjectLists& operator=(const TObjectLists&) = delete;

        TDescriptions<typename TKind::InfoClass, typename TKind::IInfo> own;
        TOutputList<typename TKind::IInfo> outputs;
        Values values;
        CDirtyFlags flags;
        /** The exports a refresh reads (BuildRefreshPlan); a copy builds its own. */
        std::vector<TRefreshSource<const Containers::IConstValueVector<typename TKind::ValueType>>> sources;
        /** The exports read in place, walked before sources. A flag collection is in one list
            only, so every export of one flag keeps its order. */
        std::vector<TStoredRefreshSource<StoredValues>> storedSources;
    };

    template <class TKind>
    TObjectLists<TKind>& Lists() noexcept
    {
        return mObjects.template Get<TKind>();
    }
    template <class TKind>
    const TObjectLists<TKind>& Lists() const noexcept
    {
        return mObjects.template Get<TKind>();
    }

    CFilterItem* GetLastItem() noexcept { return mItems.empty() ? nullptr : mItems.back().get(); }
    IFilter* GetLastFilter() noexcept;
    int AppendInputParam(const IParamInfos& source, int index, const DataModel::Objects::IConstParamInfo* info);
    /** Makes target a copy of info under the composed name, with metadata asked first. */
    static void MakeNamedCopy(DataModel::Objects::CParamInfo& target, const DataModel::Objects::IConstParamInfo& info,
                              const char* prefix, const char* suffix,
                              const Runtime::IClonableNamedObjectsFactory* metadata);
    int ExportOutputParam(TOutputList<DataModel::Objects::IConstParamInfo>& list, CDynamicParamsValues& values,
                          bool privateList, int index, const DataModel::Objects::IConstParamInfo* info);
    void SizeScratchVariations(int entries);
    void RepointLists(const CAggregateFilter& other);
    /** Every parameter list's entries naming a first of pairs name its second. */
    void RepointParams(const std::vector<std::pair<const IParamInfos*, const IParamInfos*>>& pairs);
    /** Output strings, curves, surfaces and properties from the sub-filters; moveFlags moves set
        sub-filter flags to the aggregate. Walks the items (the full walk). */
    void UpdateOutputObjectsValues(bool moveFlags);
    /** The plan walk's step for a source read in place: the value copy and the flag move the
        interfaces would make, in the same order, with plain reads of the same storage. */
    template <class TLists, class TSource>
    static void RefreshStoredSource(TLists& lists, const TSource& source) noexcept
    {
        using CStoredValues = typename TLists::StoredValues;
        const CStoredValues& from = *source.from;
        const int index = source.index;
        if (index < 0 || index >= from.CStoredValues::GetCount())
            return;
        lists.values.SetPointer(source.target, from.GetPointer(index));
        CDirtyFlags& flags = *source.flags;
        if (index >= flags.CDirtyFlags::GetCount() || !flags[index].Core::CDirty::IsDirty())
            return;
        if (source.target >= 0 && source.target < lists.flags.CDirtyFlags::GetCount())
            lists.flags[source.target].Core::CDirty::SetDirty();
        flags[index].Core::CDirty::ClearDirty();
    }
    /** Lists what a refresh reads, contiguous: the sub-filters with output parameters at all,
        those with output objects at all, and every export's source. A refresh then walks these,
        not the items: a sub-filter with nothing of a kind is not asked to refresh it. Init,
        after the sub-filters' (their lists are settled by then), never on the audio thread. */
    void BuildRefreshPlan();
    /** Drops the plan: refreshes walk the items until the next Init (building changed them). */
    void DropRefreshPlan() noexcept { mRefreshPlanReady = false; }

    /** The plan of what a refresh reads; used only while ready and no full walk is asked. */
    std::vector<IFilter*> mParamsRefreshed;
    std::vector<IFilter*> mObjectsRefreshed;
    std::vector<CParamSource> mOutputSources;
    std::vector<CParamSource> mPrivateOutputSources;
    bool mRefreshPlanReady = false;
    bool mFullRefreshWalk = false;

    std::vector<std::unique_ptr<CFilterItem>> mItems;
    CFilterProperties mScratchValues;
    CFilterPropertiesVariations mScratchVariations;
    /** Reads the block's flags once, for all sub-filters (MapSubFilterVariations). */
    void ReadBlockChanges(const IConstFilterPropertiesVariations& source) noexcept
    {
        if (mChangesRead)
            return;
        mChangesKnown = ReadChangedParams(source);
        mChangesRead = true;
    }
    /** Reads which parameters the block's variations flag into mChangedParams, and which
        sub-filters read a flagged parameter or custom property into mTakingItems; false when
        their flags are not the properties' own (the sub-filters then read them one by one). */
    bool ReadChangedParams(const IConstFilterPropertiesVariations& source) noexcept;
    /** Lists, for every input parameter and custom property, the sub-filters that read it (its
        mappers and enable parameter, its property map). Init, after building. */
    void IndexReaders();
    // The block's flagged parameters, one entry per input parameter (sized at Init).
    std::vector<unsigned char> mChangedParams;
    /** Which sub-filters read one input: those of input i are readers[start[i] .. start[i + 1]). */
    struct SReaders
    {
        std::vector<int> start;
        std::vector<int> readers;
    };
    SReaders mParamReaders;
    SReaders mPropertyReaders;
    /** Maps a sub-filter's variations from a hinted source: only the parameters its flagged
        inputs drive are flagged, listed in the scratch's own hint. */
    void MapHintedVariations(CFilterItem& item) noexcept;
    /** MapHintedVariations in one walk of the sub-filter's parameters (the usual block, every
        input they read in range), shorter still when they read one run of inputs; false, with
        nothing of the scratch written but its counts, when it does not apply. */
    bool MapContiguousVariations(CFilterItem& item) noexcept;
    /** The scratch's parameters listed at the last hinted mapping, whose flags it may have set in
        either set; a count of -1: unknown (any flag may be set). Sized at Init. */
    std::vector<int> mScratchListed;
    int mScratchListedCount = -1;
    /** The scratch's flags of every kind but the parameters are all clear, as the last hinted
        mapping left them. */
    bool mScratchObjectFlagsClear = false;
    /** The scratch's sets may hold objects since they were last released. */
    bool mScratchHoldsObjects = true;
    /** The scratch's increments of every kind but the parameters are empty, as the last hinted
        mapping left them (only a full mapping writes them). */
    bool mScratchOtherIncrementsClear = false;
    /** ReadChangedParams' parameters of a hinted block, indexed: marks the flagged inputs of
        either set and their readers in one walk of the hint. */
    void ReadHintedParams(const CDirtyFlags& current, const CDirtyFlags& next, const int* hint,
                          int hintCount) noexcept;
    // The sub-filters a flagged value of the block reaches, one entry per item (sized at Init).
    std::vector<unsigned char> mTakingItems;
    /** mTakingItems holds this block's answer (both kinds of flags were read). */
    bool mTakingKnown = false;
    /** The block's variations as their own storage, when they are a CFilterPropertiesVariations
        (read by the block's first MapSubFilterVariations); null otherwise. */
    const CFilterPropertiesVariations* mStoredSource = nullptr;
    /** mStoredSource's parameters as this block's mappings read them (ReadChangedParams). */
    SBlockParams mBlockParams;
    bool mChangesRead = false;
    bool mChangesKnown = false;
    /** This block's flags were read once for all, with the source's hint (ReadChangedParams). */
    bool mHintedBlock = false;
    bool mBypassed = false;
    CParamInfos mOwnParams;
    DataModel::TPerKind<TObjectLists, DataModel::CObjectValueKinds> mObjects;
    CProcessInfo mProcessInfo;
    bool mAutomaticLayout = true;
    int mIOConfigurationIndex = -1;
    CFilterProductInfo mProductInfo;
    double mBypassRampDuration = 20.0;
    /** The fade scratch of every sub-filter's bypass manager: they run one after another. A
        copy's managers take its own at its Init. */
    CFilterBypassManager::CStreams mBypassScratch;
    Containers::TConstVectorMapper<DataModel::Objects::IConstParamInfo> mInputParams;
    Containers::TConstVectorMapper<DataModel::Objects::IConstStringInfo> mInputStrings;
    Containers::TConstVectorMapper<DataModel::Objects::IConstCurveInfo> mInputCurves;
    Containers::TConstVectorMapper<DataModel::Objects::IConstSurfaceInfo> mInputSurfaces;
    Containers::TConstVectorMapper<DataModel::Objects::IConstCustomPropertyInfo> mInputProperties;
    TOutputList<DataModel::Objects::IConstParamInfo> mOutputParams;
    TOutputList<DataModel::Objects::IConstParamInfo> mPrivateOutputParams;
    CDynamicParamsValues mPrivateOutputValues;
    CDynamicParamsValues mOutputValues;
    int mInputChannelsCount = 0;
    int mOutputChannelsCount = 0;
    double mSampleRate = 0.0;
};

} // namespace Velmor::Audio::DSP
