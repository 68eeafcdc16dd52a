#pragma once

#include "Velmor/Audio/DSP/COutputDataSync.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Velmor/Audio/Plugin/Model/TConstMTCaptureObjectFactories.h"
#include "Velmor/DataModel/ObjectKinds.h"
#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Velmor/System/Sync/CChangeBits.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Velmor::Audio::DSP
{
class IFilter;
}

namespace Velmor::Audio::Plugin::Detail
{

/** What a processor reports besides its output parameters, as the model and the GUI read it:
    its private output parameters and its output strings, curves, surfaces and custom
    properties, shared under the output-objects lock; and the refresh clock of the outputs when
    the processor has none. */
class COutputPublisher final
{
public:
    using IParamAdapters = IPluginGUIConnections::IParams;
    template <class TKind>
    using TFactories = TConstMTCaptureObjectFactories<typename TKind::IInfo>;
    using CObjects = DataModel::TPerKind<TFactories, DataModel::CObjectValueKinds>;

    /** Over the filter's infos and values, which must outlive the publisher. */
    explicit COutputPublisher(DSP::IFilter& filter);
    COutputPublisher(const COutputPublisher&) = delete;
    COutputPublisher& operator=(const COutputPublisher&) = delete;
    ~COutputPublisher();

    /** The output factories of each kind of object: GetObjects().Get<DataModel::CStringKind>() ... */
    CObjects& GetObjects() noexcept { return mObjects; }
    IParamAdapters& GetPrivateOutputs() noexcept;
    /** Names the host's output adapters and this part's outputs in a connections record. */
    void HandOut(CGUIConnections::CFields& fields, IParamAdapters* adapters) noexcept;
    /** The refresh clock for a processor without one. */
    DSP::COutputDataSync& GetOwnSync() noexcept { return mOwnSync; }
    bool HasObjects() const noexcept;

    /** [not audio] Copies the private outputs, then lets the filter update its output objects
        (under processingLock when given) and shares those it flagged, telling the listeners at
        once, after what was held. False, sharing nothing, when the output-objects lock was busy
        and wait was false. */
    bool Publish(DSP::IFilter& filter, System::CCriticalSection* processingLock, bool wait) noexcept;
    /** [audio thread] The same without telling anyone: the private values and the objects'
        changes wait for DeliverHeldNotices, so no listener runs here and no provider's lock is
        taken; the output-objects lock is only tried (false when it was busy). Without objects
        (nobody reads them) only the private values go: the filter's objects and their flags
        are left as they are, for the first publication with them. */
    bool PublishHeld(DSP::IFilter& filter, System::CCriticalSection* processingLock, bool objects = true) noexcept;
    /** [not audio] Tells the listeners what PublishHeld held back: the private outputs' values,
        then the objects' changes. */
    void DeliverHeldNotices();
    /** Whether a publication failed and is to be tried again. */
    bool IsPending() const noexcept { return mPending.IsSet(); }
    void SetPending(bool pending) noexcept { pending ? mPending.Set() : mPending.Clear(); }

    /** Output custom property values let go of the preferences before the models go. */
    void DisconnectPreferences();

private:
    class CPrivateOutput;
    class CPrivateOutputs;

    /** Under the output-objects lock, taken: the filter's update and the shares. */
    void ShareLocked(DSP::IFilter& filter, System::CCriticalSection* processingLock) noexcept;

    static constexpr System::CChangeBits::Bits kHeldPrivate = 1;
    static constexpr System::CChangeBits::Bits kHeldObjects = 2;

    System::CCriticalSection mLock;
    System::CChangeBits mPending;
    // One block for all: each describes itself by the filter's own info.
    std::unique_ptr<CPrivateOutput[]> mPrivateOutputs;
    int mPrivateOutputsCount = 0;
    std::unique_ptr<CPrivateOutputs> mPrivateOutputsView;
    System::CChangeBits mHeld;
    CObjects mObjects;
    DSP::COutputDataSync mOwnSync;
};

} // namespace Velmor::Audio::Plugin::Detail
