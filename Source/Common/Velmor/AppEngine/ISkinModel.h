#pragma once

#include "Velmor/Core/IEnable.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/TICaptureObjectTimerProxy.h"
#include "Velmor/Serialization/ISerializable.h"

namespace Velmor::Containers
{
class IConstNamedAttributes;
}
namespace Velmor::Core
{
class CCharString;
class IDestroy;
class IDisconnect;
class IEventProvider;
} // namespace Velmor::Core
namespace Velmor::System
{
class ITimerProvider;
class IThreadInvoker;
} // namespace Velmor::System
namespace Velmor::DataModel
{
class IDisconnectAndPause;
namespace Objects
{
class CCaptureParam;
class ICustomPropertyInitFactory;
} // namespace Objects
} // namespace Velmor::DataModel
namespace Velmor::Runtime
{
class IDynamicObject;
}

namespace Velmor::AppEngine
{

class CModelState;
class IAppObjectsDictionary;
class IAppScriptEngine;
class IAppScriptEngineFactory;
class IConstAppObjectsDictionary;
class ISkinModelExposure;

/** The registry of one model's objects by identifier (see CSkinModel). Every adder takes the
    object's id, the object, an exposure (null: build everything; otherwise only the ids it
    includes are built) and whether the model takes the object over; an owned object is deleted
    by the model's Clear even when its registration failed. */
class ISkinModel : public virtual Serialization::ISerializable, public virtual Core::IEnable
{
public:
    template <class IConst, class IObject>
    using TWritableProxy = DataModel::TICaptureObjectProxy<IConst, IObject>;
    template <class IConst>
    using TConstProxy = DataModel::TIConstCaptureObjectProxy<IConst>;
    template <class IConst, class IObject>
    using TWritableTimerProxy = DataModel::TICaptureObjectTimerProxy<IConst, IObject>;
    template <class IConst>
    using TConstTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<IConst>;

    using IConstCaptureParam = DataModel::IConstCaptureParam;
    using ICaptureParam = DataModel::ICaptureParam;
    using IConstCaptureCurve = DataModel::IConstCaptureCurve;
    using ICaptureCurve = DataModel::ICaptureCurve;
    using IConstCaptureString = DataModel::IConstCaptureString;
    using ICaptureString = DataModel::ICaptureString;
    using IConstCaptureSurface = DataModel::IConstCaptureSurface;
    using ICaptureSurface = DataModel::ICaptureSurface;
    using IConstCaptureCustomProperty = DataModel::IConstCaptureCustomProperty;
    using ICaptureCustomProperty = DataModel::ICaptureCustomProperty;

    /** Never null. */
    virtual const char* GetName() const = 0;
    virtual void SetName(const char* name) = 0;

    virtual System::ITimerProvider* GetTimerProvider() const = 0;
    virtual System::IThreadInvoker* GetThreadInvoker() const = 0;

    virtual DataModel::Objects::ICustomPropertyInitFactory* GetCustomPropertyInitFactory() const = 0;
    /** Answers the previous factory; not owned. */
    virtual DataModel::Objects::ICustomPropertyInitFactory*
    SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory) = 0;

    /** Answers the previous factory; not owned. */
    virtual IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) = 0;
    /** The engine, made by the factory on first use; null without factory. Owned by the model. */
    virtual IAppScriptEngine* GetScriptEngine() = 0;
    virtual IAppScriptEngine* GetScriptEngineIfCreated() const = 0;

    /** Fills the state from the persistent objects; partial makes a partial state. */
    virtual void CaptureState(CModelState& state, const Containers::IConstNamedAttributes* context,
                              bool partial) const = 0;
    /** Writes the state into the persistent objects, with the model disabled meanwhile. */
    virtual void RestoreState(CModelState& state) = 0;

    /** A plain parameter whose info the model may edit through its field sub-objects. */
    virtual bool AddCaptureParam(const char* id, DataModel::Objects::CCaptureParam* param,
                                 const ISkinModelExposure* exposure, bool owned) = 0;

    // Per kind: plain, disconnectable (the object must also be a Core::IDisconnect, else the
    // adder fails), refreshed proxy and timer proxy.
    virtual bool AddParam(const char* id, ICaptureParam* object, const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddDisconnectableParam(const char* id, ICaptureParam* object, const ISkinModelExposure* exposure,
                                        bool owned) = 0;
    virtual bool AddRefreshedParam(const char* id, TWritableProxy<IConstCaptureParam, ICaptureParam>* proxy,
                                   const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddParamTimerProxy(const char* id, TWritableTimerProxy<IConstCaptureParam, ICaptureParam>* proxy,
                                    const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddConstParam(const char* id, IConstCaptureParam* object, const ISkinModelExposure* exposure,
                               bool owned) = 0;
    virtual bool AddDisconnectableConstParam(const char* id, IConstCaptureParam* object,
                                             const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddRefreshedConstParam(const char* id, TConstProxy<IConstCaptureParam>* proxy,
                                        const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddConstParamTimerProxy(const char* id, TConstTimerProxy<IConstCaptureParam>* proxy,
                                         const ISkinModelExposure* exposure, bool owned) = 0;

    virtual bool AddCurve(const char* id, ICaptureCurve* object, const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddRefreshedCurve(const char* id, TWritableProxy<IConstCaptureCurve, ICaptureCurve>* proxy,
                                   const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddCurveTimerProxy(const char* id, TWritableTimerProxy<IConstCaptureCurve, ICaptureCurve>* proxy,
                                    const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddConstCurve(const char* id, IConstCaptureCurve* object, const ISkinModelExposure* exposure,
                               bool owned) = 0;
    virtual bool AddDisconnectableConstCurve(const char* id, IConstCaptureCurve* object,
                                             const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddRefreshedConstCurve(const char* id, TConstProxy<IConstCaptureCurve>* proxy,
                                        const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddConstCurveTimerProxy(const char* id, TConstTimerProxy<IConstCaptureCurve>* proxy,
                                         const ISkinModelExposure* exposure, bool owned) = 0;

    virtual bool AddString(const char* id, ICaptureString* object, const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddDisconnectableString(const char* id, ICaptureString* object, const ISkinModelExposure* exposure,
                                         bool owned) = 0;
    virtual bool AddRefreshedString(const char* id, TWritableProxy<IConstCaptureString, ICaptureString>* proxy,
                                    const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddStringTimerProxy(const char* id, TWritableTimerProxy<IConstCaptureString, ICaptureString>* proxy,
                                     const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddConstString(const char* id, IConstCaptureString* object, const ISkinModelExposure* exposure,
                                bool owned) = 0;
    virtual bool AddDisconnectableConstString(const char* id, IConstCaptureString* object,
                                              const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddRefreshedConstString(const char* id, TConstProxy<IConstCaptureString>* proxy,
                                         const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddConstStringTimerProxy(const char* id, TConstTimerProxy<IConstCaptureString>* proxy,
                                          const ISkinModelExposure* exposure, bool owned) = 0;

    virtual bool AddSurface(const char* id, ICaptureSurface* object, const ISkinModelExposure* exposure,
                            bool owned) = 0;
    virtual bool AddRefreshedSurface(const char* id, TWritableProxy<IConstCaptureSurface, ICaptureSurface>* proxy,
                                     const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddSurfaceTimerProxy(const char* id, TWritableTimerProxy<IConstCaptureSurface, ICaptureSurface>* proxy,
                                      const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddConstSurface(const char* id, IConstCaptureSurface* object, const ISkinModelExposure* exposure,
                                 bool owned) = 0;
    virtual bool AddDisconnectableConstSurface(const char* id, IConstCaptureSurface* object,
                                               const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddRefreshedConstSurface(const char* id, TConstProxy<IConstCaptureSurface>* proxy,
                                          const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddConstSurfaceTimerProxy(const char* id, TConstTimerProxy<IConstCaptureSurface>* proxy,
                                           const ISkinModelExposure* exposure, bool owned) = 0;

    virtual bool AddProperty(const char* id, ICaptureCustomProperty* object, const ISkinModelExposure* exposure,
                             bool owned) = 0;
    virtual bool AddRefreshedProperty(const char* id,
                                      TWritableProxy<IConstCaptureCustomProperty, ICaptureCustomProperty>* proxy,
                                      const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddPropertyTimerProxy(const char* id,
                                       TWritableTimerProxy<IConstCaptureCustomProperty, ICaptureCustomProperty>* proxy,
                                       const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddConstProperty(const char* id, IConstCaptureCustomProperty* object,
                                  const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddRefreshedConstProperty(const char* id, TConstProxy<IConstCaptureCustomProperty>* proxy,
                                           const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddConstPropertyTimerProxy(const char* id, TConstTimerProxy<IConstCaptureCustomProperty>* proxy,
                                            const ISkinModelExposure* exposure, bool owned) = 0;

    virtual bool AddAction(const char* id, DataModel::Objects::IConstAction* action, const ISkinModelExposure* exposure,
                           bool owned) = 0;
    /** The action must also be a Core::IDisconnect. */
    virtual bool AddDisconnectableAction(const char* id, DataModel::Objects::IConstAction* action,
                                         const ISkinModelExposure* exposure, bool owned) = 0;

    virtual bool AddConstCollection(const char* id, DataModel::IConstCollection* collection,
                                    const ISkinModelExposure* exposure, bool owned) = 0;
    virtual bool AddCollection(const char* id, DataModel::ICollection* collection, const ISkinModelExposure* exposure,
                               bool owned) = 0;

    /** The exposure is not consulted. */
    virtual bool AddEventProvider(const char* id, Core::IEventProvider* provider, const ISkinModelExposure* exposure,
                                  bool owned) = 0;

    virtual bool AddObjectsGroup(const char* id, DataModel::IObjectsGroup* group, const ISkinModelExposure* exposure,
                                 bool owned) = 0;
    virtual bool AddConstObjectsGroup(const char* id, DataModel::IConstObjectsGroup* group,
                                      const ISkinModelExposure* exposure, bool owned) = 0;

    /** Paused at once while the model is disabled; paused and resumed with it afterwards. */
    virtual void AddPausable(DataModel::IDisconnectAndPause* object, bool owned) = 0;
    virtual void AddDisconnectable(Core::IDisconnect* object, bool owned) = 0;
    virtual void RemoveDisconnectable(Core::IDisconnect* object) = 0;
    /** Takes the adapter; deleted by Clear, newest first. */
    virtual void AdoptObject(Core::IDestroy* adapter) = 0;

    virtual ISkinModelExposure& GetRequiredObjectIds() = 0;
    virtual ISkinModelExposure& GetScriptObjectIds() = 0;

    virtual void SetProxiesUpdateEnabled(bool enabled) = 0;

    /** A null object is looked up among all objects. With track, changes also raise the tracked
        event. */
    virtual bool AddPersistentObject(const char* id, Runtime::IDynamicObject* object, bool track) = 0;
    virtual bool AddExposedObject(const char* id, Runtime::IDynamicObject* object) = 0;

    virtual const IConstAppObjectsDictionary& GetExposedObjects() const = 0;
    virtual IAppObjectsDictionary& GetExposedObjects() = 0;
    virtual const IConstAppObjectsDictionary& GetPersistentObjects() const = 0;
    virtual IAppObjectsDictionary& GetPersistentObjects() = 0;
    virtual const IConstAppObjectsDictionary& GetObjects() const = 0;
    virtual IAppObjectsDictionary& GetObjects() = 0;

    /** Removes the id from every dictionary; its sub-objects stay. */
    virtual void RemoveObject(const char* id) = 0;

    /** Raised when a persistent object's value or persistent metadata changes. */
    virtual Core::IEventProvider& GetStateChangedEvent() = 0;
    /** The same, for objects registered with track. */
    virtual Core::IEventProvider& GetTrackedStateChangedEvent() = 0;
};

} // namespace Velmor::AppEngine
