#pragma once

#include "Velmor/AppEngine/Connect/CAppObjectsDictionary.h"
#include "Velmor/AppEngine/CSkinModelExposure.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Velmor::DataModel
{
class IConstObjectInfo;
class CDynamicObjectContext;
namespace Objects
{
class IConstParamInfo;
class IParamInfo;
} // namespace Objects
} // namespace Velmor::DataModel
namespace Velmor::Runtime
{
class IClonableNamedObjectsFactory;
}

namespace Velmor::AppEngine
{

/** The run-time registry of one model: every registered object and its sub-objects (value
    events, capture state and actions, info fields, infos, metadata items) by id in the
    all-objects dictionary, which owns their dynamic wrappers; the persistent objects whose
    values make the model state; the objects exposed to scripts; the required and script ids;
    the objects to pause, disconnect and refresh; and the objects it owns, deleted newest first
    by Clear. Timer provider, thread invoker, property initializer factory and log are borrowed.
    Model thread; no lock. */
class CSkinModel final : public virtual ISkinModel
{
public:
    CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
               DataModel::Objects::ICustomPropertyInitFactory* propertyInitFactory = nullptr,
               Core::IMessageLog* log = nullptr);
    ~CSkinModel() override;
    CSkinModel(const CSkinModel&) = delete;
    CSkinModel& operator=(const CSkinModel&) = delete;

    /** Writes the model state as the object "state". */
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;

    const char* GetName() const override { return mName.GetString(); }
    void SetName(const char* name) override { mName = name; }
    System::ITimerProvider* GetTimerProvider() const override { return mTimerProvider; }
    System::IThreadInvoker* GetThreadInvoker() const override { return mThreadInvoker; }
    DataModel::Objects::ICustomPropertyInitFactory* GetCustomPropertyInitFactory() const override
    {
        return mPropertyInitFactory;
    }
    DataModel::Objects::ICustomPropertyInitFactory*
    SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory) override;
    IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) override;
    IAppScriptEngine* GetScriptEngine() override;
    IAppScriptEngine* GetScriptEngineIfCreated() const override { return mScriptEngine; }

    void CaptureState(CModelState& state, const Containers::IConstNamedAttributes* context,
                      bool partial) const override;
    void RestoreState(CModelState& state) override;

    bool AddCaptureParam(const char* id, DataModel::Objects::CCaptureParam* param, const ISkinModelExposure* exposure,
                         bool owned) override;

    VELMOR_SKIN_MODEL_ADDERS(, override)

    bool AddAction(const char* id, DataModel::Objects::IConstAction* action, const ISkinModelExposure* exposure,
                   bool owned) override;
    bool AddDisconnectableAction(const char* id, DataModel::Objects::IConstAction* action,
                                 const ISkinModelExposure* exposure, bool owned) override;
    bool AddConstCollection(const char* id, DataModel::IConstCollection* collection, const ISkinModelExposure* exposure,
                            bool owned) override;
    bool AddCollection(const char* id, DataModel::ICollection* collection, const ISkinModelExposure* exposure,
                       bool owned) override;
    bool AddEventProvider(const char* id, Core::IEventProvider* provider, const ISkinModelExposure* exposure,
                          bool owned) override;
    bool AddObjectsGroup(const char* id, DataModel::IObjectsGroup* group, const ISkinModelExposure* exposure,
                         bool owned) override;
    bool AddConstObjectsGroup(const char* id, DataModel::IConstObjectsGroup* group, const ISkinModelExposure* exposure,
                              bool owned) override;

    void AddPausable(DataModel::IDisconnectAndPause* object, bool owned) override;
    void AddDisconnectable(Core::IDisconnect* object, bool owned) override;
    void RemoveDisconnectable(Core::IDisconnect* object) override;
    void AdoptObject(Core::IDestroy* adapter) override;

    ISkinModelExposure& GetRequiredObjectIds() override { return mRequiredIds; }
    ISkinModelExposure& GetScriptObjectIds() override { return mScriptIds; }

    void SetProxiesUpdateEnabled(bool enabled) override;

    bool AddPersistentObject(const char* id, Runtime::IDynamicObject* object, bool track) override;
    bool AddExposedObject(const char* id, Runtime::IDynamicObject* object) override;

    const IConstAppObjectsDictionary& GetExposedObjects() const override { return mExposedObjects; }
    IAppObjectsDictionary& GetExposedObjects() override { return mExposedObjects; }
    const IConstAppObjectsDictionary& GetPersistentObjects() const override { return mPersistentObjects; }
    IAppObjectsDictionary& GetPersistentObjects() override { return mPersistentObjects; }
    const IConstAppObjectsDictionary& GetObjects() const override { return mObjects; }
    IAppObjectsDictionary& GetObjects() override { return mObjects; }

    void RemoveObject(const char* id) override;

    Core::IEventProvider& GetStateChangedEvent() override { return mStateChanged; }
    Core::IEventProvider& GetTrackedStateChangedEvent() override { return mTrackedStateChanged; }

    /** Disables the model, detaches the persistent objects' listeners and disconnects every
        disconnectable and pausable object; the registrations stay. */
    void DisconnectAll();
    /** DisconnectAll, then empties the dictionaries, deletes what the model owns (newest first),
        empties the exposures and deletes the script engine. Name and factories stay. */
    void Clear();
    /** Reads the object "state" and restores it; on a partial stream, values it lacks keep their
        current values. */
    [[nodiscard]] bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    bool IsEnabled() const override { return mEnabled; }
    void SetEnabled(bool enabled) override;
    Core::IEventProvider* GetEnabledChangedEventProvider() override { return &mEnableChanged; }

    /** Answers the previous log of the all-objects dictionary; the model's script engine logs there
        too. */
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log);

private:
    class CMetadataListener;

    // What an adder puts on the model's lists besides registering.
    struct SListing
    {
        DataModel::IProxyValueUpdate* timerProxy = nullptr; // refreshed; listed before the sub-objects
        DataModel::IProxyValueUpdate* refreshed = nullptr;
        Core::IDisconnect* disconnect = nullptr;
        DataModel::Objects::CCaptureParam* editable = nullptr; // a plain parameter: writable fields
    };

    DataModel::CDynamicObjectContext MakeContext() const;
    static bool Includes(const ISkinModelExposure* exposure, const std::string& id);

    template <class IConst, class FWrap>
    bool RegisterValue(const char* id, IConst* object, Core::ICapture* writable, FWrap&& wrap, Core::IDestroy* adapter,
                       const ISkinModelExposure* exposure, const SListing& listing);
    /** Registers a value with its wrapper and sub-objects; IObject is IConst for a read-only one. */
    template <class IConst, class IObject, class TAdopted>
    bool AddValue(const char* id, IObject* object, TAdopted* adopted, const ISkinModelExposure* exposure, bool owned,
                  SListing listing);
    /** Adopts an owned object that cannot be registered; answers false. */
    template <class TObject>
    bool AdoptUnlisted(TObject* object, bool owned);
    bool RegisterAction(const char* id, DataModel::Objects::IConstAction* action, bool owned,
                        const ISkinModelExposure* exposure, Core::IDisconnect* disconnect);
    template <class TCollection>
    bool RegisterCollection(const char* id, TCollection* collection, const ISkinModelExposure* exposure, bool owned);

    // Sub-object builders.
    template <class IConst>
    bool AddKindInfoObjects(const std::string& id, IConst& object, const ISkinModelExposure* exposure);
    template <class IConst>
    bool AddKindSubObjects(const std::string& id, IConst& object, Core::ICapture* writable,
                           const ISkinModelExposure* exposure, DataModel::Objects::CCaptureParam* editable);
    bool AddInfoObject(const std::string& id, const DataModel::Objects::IConstParamInfo& info,
                       const ISkinModelExposure* exposure);
    bool AddValueChangedEvent(const std::string& id, Core::IEventProvider* provider,
                              const ISkinModelExposure* exposure);
    /** Registers a value wrapper (owned) and adopts it after its companion; both are deleted
        when the id is taken. */
    template <class IWrapper>
    bool AddWrapper(const std::string& id, IWrapper* wrapper, const ISkinModelExposure* exposure,
                    Core::IDestroy* companion = nullptr);
    bool AddCapturingObject(const std::string& id, Core::IConstCapture& owner, const ISkinModelExposure* exposure);
    bool AddCaptureActions(const std::string& id, Core::ICapture& owner, const ISkinModelExposure* exposure,
                           bool withCapturing);
    bool AddParamInfoObjects(const std::string& id, DataModel::IConstCaptureParam& param,
                             const ISkinModelExposure* exposure);
    bool AddWritableParamInfoObjects(const std::string& id, DataModel::Objects::CCaptureParam& param,
                                     const ISkinModelExposure* exposure);
    bool AddActionObjects(const std::string& id, DataModel::Objects::IConstAction& action,
                          const ISkinModelExposure* exposure);
    bool AddStringLengthObject(const std::string& id, DataModel::IConstCaptureString& string,
                               const ISkinModelExposure* exposure);
    bool AddMetadataObjects(const std::string& id, const Runtime::IClonableNamedObjectsFactory* metadata,
                            const ISkinModelExposure* exposure);

    void DetachListeners(Runtime::IDynamicObject* object);
    void OnStateChanged() { mStateChanged.Notify(); }
    void OnTrackedStateChanged() { mTrackedStateChanged.Notify(); }

    std::vector<DataModel::IDisconnectAndPause*> mPausable;
    std::vector<Core::IDisconnect*> mDisconnectable;
    std::vector<DataModel::IProxyValueUpdate*> mRefreshed;
    std::vector<Core::IDestroy*> mAdopted; // oldest first; deleted from the back
    std::unordered_map<Runtime::IDynamicObject*, CMetadataListener*> mListeners;
    System::ITimerProvider* mTimerProvider;
    System::IThreadInvoker* mThreadInvoker;
    CAppObjectsDictionary mPersistentObjects;
    CAppObjectsDictionary mExposedObjects;
    CAppObjectsDictionary mObjects;
    Core::CCharString mName;
    Core::CEventProvider mTrackedStateChanged;
    Core::CEventProvider mStateChanged;
    Core::CEventProvider mEnableChanged;
    Core::TCommand<CSkinModel> mStateChangedCommand{this, &CSkinModel::OnStateChanged};
    Core::TCommand<CSkinModel> mTrackedCommand{this, &CSkinModel::OnTrackedStateChanged};
    bool mEnabled = false;
    CSkinModelExposure mRequiredIds;
    CSkinModelExposure mScriptIds;
    IAppScriptEngineFactory* mScriptEngineFactory = nullptr;
    IAppScriptEngine* mScriptEngine = nullptr;
    DataModel::Objects::ICustomPropertyInitFactory* mPropertyInitFactory;
};

} // namespace Velmor::AppEngine
