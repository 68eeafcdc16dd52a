#pragma once

#include "Ext/VST3Plugin/CVST3ParamAdapter.h"
#include "Velmor/Audio/Plugin/Model/IParamChangeCount.h"
#include "Velmor/Containers/IVector.h"

#include <deque>
#include <memory>

namespace Velmor::Audio::Plugin
{
class IMIDICCSetting;
}

// The controller's two collections of parameter adapters, handed to the internals: the inputs as
// writable parameter objects, the outputs as read-only ones. Each is built once, its adapters in
// one array that never moves; they borrow the descriptions, which the caller keeps unchanged
// until the collection goes or KeepDescriptions copies them.
namespace VelmorExt::VST3Plugin
{


using CWritableParam = Velmor::DataModel::TICaptureObject<double, Velmor::DataModel::Objects::IConstParamInfo>;
using CConstParam = Velmor::DataModel::TIConstCaptureObject<double, Velmor::DataModel::Objects::IConstParamInfo>;
using CParamInfos = Velmor::Containers::IConstVector<Velmor::DataModel::Objects::IConstParamInfo>;
using CMIDICCSettings = Velmor::Containers::IConstVector<Velmor::Audio::Plugin::IMIDICCSetting>;

/** A collection's adapters, in one block. */
class CVST3AdapterArray final
{
public:
    CVST3AdapterArray(const CParamInfos& params, const CMIDICCSettings* settings,
                      Velmor::Platform::VST3::ParamID firstIdentifier, CVST3EditRoute* route, CVST3NoticeHold* hold);

    int GetCount() const noexcept { return mCount; }
    CVST3ParamAdapter& operator[](int index) noexcept { return mAdapters[index]; }
    const CVST3ParamAdapter& operator[](int index) const noexcept { return mAdapters[index]; }
    CVST3ParamAdapter* begin() noexcept { return mAdapters.get(); }
    CVST3ParamAdapter* end() noexcept { return mAdapters.get() + mCount; }

private:
    int mCount = 0;
    std::unique_ptr<CVST3ParamAdapter[]> mAdapters;
};

/** The input adapters: adapter j describes params j, has the identifier firstIdentifier + j and
    converts through settings j (the parameter's range when settings is null or shorter). Their
    framework edits take the ways of one route (CVST3EditRoute), which the component opens for
    each block. */
class CVST3ParamsAdapter final : public Velmor::Containers::IVector<CWritableParam>,
                                  public Velmor::Audio::Plugin::IParamChangeCount
{
public:
    CVST3ParamsAdapter(const CParamInfos& params, const CMIDICCSettings* settings,
                       Velmor::Platform::VST3::ParamID firstIdentifier, CVST3NoticeHold* hold = nullptr);

    int GetCount() const override { return mAdapters.GetCount(); }
    const CWritableParam& GetItem(int index) const override { return mAdapters[index]; }
    CWritableParam& GetItem(int index) override { return mAdapters[index]; }
    /** Raised by every adapter's value store: the internals read the values only after it moved. */
    std::uint64_t GetParamChangeCount() const noexcept override { return mRoute.GetValueStores(); }
    /** Every adapter's store marks it (index i: bit i % 64 of word i / 64). */
    int GetStoreMarkWords() const noexcept override { return mRoute.GetStoreMarkWords(); }
    std::uint64_t TakeStoreMarks(int word) noexcept override { return mRoute.TakeStoreMarks(word); }
    /** The adapters' values read straight, without two calls through the interfaces each. */
    bool ReadMarkedValues(int word, std::uint64_t marks, double* values) const noexcept override;
    CVST3ParamAdapter& GetAdapter(int index) noexcept { return mAdapters[index]; }
    const CVST3ParamAdapter& GetAdapter(int index) const noexcept { return mAdapters[index]; }

    /** Every adapter reports the edits of the plug-in's GUI to this handler (null: none); the
        calling thread is the one it may be called from. Gestures still open with the previous
        handler get their endEdit first. [main thread] */
    void SetComponentHandler(Velmor::Platform::VST3::IComponentHandler* handler) noexcept;

    /** Forgets the edits waiting for a block: values the host never needs to hear (the state
        loaded at creation). [main thread, before the first block] */
    void DropPendingEdits() noexcept;
    /** Every adapter forgets its CC setting (CVST3ParamAdapter::DetachSetting). */
    void DetachSettings() noexcept;
    /** Every adapter copies its description (CVST3ParamAdapter::KeepDescription), for a
        collection that outlives their owner. [main thread] */
    void KeepDescriptions();

    /** Every adapter delivers its held notices (CVST3ParamAdapter::DeliverHeldNotices). */
    void DeliverHeldNotices();

    /** The block's host points go to the adapters (SetBlockValue) between these two: their
        stores are marked and counted at the end, all at once. [audio thread] */
    void BeginHostPoints() noexcept { mRoute.BeginPoints(mHold != nullptr && mHold->IsHolding()); }
    void EndHostPoints() noexcept { mRoute.EndPoints(); }

    /** Edits on the calling thread go to these output changes until EndBlock; the edits made
        on other threads since the last block go at offset 0. Called after the block's host
        changes are taken, which drop the edits they overrule. [audio thread] */
    void BeginBlock(Velmor::Platform::VST3::IParameterChanges* outputs) noexcept;
    /** The sample offset of the edits made from now on. [audio thread] */
    void SetBlockOffset(Velmor::Platform::VST3::int32 offset) noexcept { mRoute.SetBlockOffset(offset); }
    void EndBlock() noexcept { mRoute.EndBlock(); }

private:
    CVST3EditRoute mRoute;
    CVST3NoticeHold* mHold = nullptr; // every adapter's
    CVST3AdapterArray mAdapters;
};

/** The input adapters as a saved state writes and reads them: each value is the adapter's
    state value (GetStateValue), so a state saved between a host's setParamNormalized and its
    next block holds what the host set; everything else, writes included, is the adapter's. */
class CVST3StateParams final : public Velmor::Containers::IVector<CWritableParam>
{
public:
    explicit CVST3StateParams(CVST3ParamsAdapter& adapters);
    CVST3StateParams(const CVST3StateParams&) = delete;
    CVST3StateParams& operator=(const CVST3StateParams&) = delete;
    ~CVST3StateParams() override;

    int GetCount() const override;
    const CWritableParam& GetItem(int index) const override;
    CWritableParam& GetItem(int index) override;

private:
    class CItem;
    std::deque<CItem> mItems;
};

/** The output adapters, built like the inputs. Outputs are read-only for the host: their values
    reach it as the block's output parameter changes, never through the component handler, so
    these adapters are never given one. */
class CConstVST3ParamsAdapter final : public Velmor::Containers::IConstVector<CConstParam>
{
public:
    CConstVST3ParamsAdapter(const CParamInfos& params, const CMIDICCSettings* settings,
                            Velmor::Platform::VST3::ParamID firstIdentifier, CVST3NoticeHold* hold = nullptr);

    int GetCount() const override { return mAdapters.GetCount(); }
    const CConstParam& GetItem(int index) const override { return mAdapters[index]; }
    CVST3ParamAdapter& GetAdapter(int index) noexcept { return mAdapters[index]; }
    const CVST3ParamAdapter& GetAdapter(int index) const noexcept { return mAdapters[index]; }
    /** Every adapter forgets its CC setting (CVST3ParamAdapter::DetachSetting). */
    void DetachSettings() noexcept;
    /** Every adapter copies its description (CVST3ParamAdapter::KeepDescription), for a
        collection that outlives their owner. [main thread] */
    void KeepDescriptions();

    /** Every adapter delivers its held notices (CVST3ParamAdapter::DeliverHeldNotices). */
    void DeliverHeldNotices();

private:
    CVST3AdapterArray mAdapters;
};

} // namespace VelmorExt::VST3Plugin
