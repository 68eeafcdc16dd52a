#pragma once

#include "Velmor/Core/IEnable.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObjectTimerProxy.h"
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

/** The per-kind adders in slot order: for each kind the writable row, then the read-only one,
    each plain, disconnectable (the object must also be a Core::IDisconnect, else the adder
    fails; not every kind has one), refreshed proxy and timer proxy. Head and Tail complete the
    declarations ("virtual", "= 0" in the interface; "", "override" in the model). */
// clang-format off
#define VELMOR_SKIN_MODEL_ADDER(Head, Tail, Name, ...)                                                                 \
    Head bool Name(const char* id, __VA_ARGS__* object, const ISkinModelExposure* exposure, bool owned) Tail;
#define VELMOR_SKIN_MODEL_NO_ADDER(Head, Tail, Name, ...)
#define VELMOR_SKIN_MODEL_KIND_ADDERS(Head, Tail, Kind, Type, WritableDisconnectable, ConstDisconnectable)             \
    VELMOR_SKIN_MODEL_ADDER(Head, Tail, Add##Kind, ICapture##Type)                                                     \
    WritableDisconnectable(Head, Tail, AddDisconnectable##Kind, ICapture##Type)                                        \
    VELMOR_SKIN_MODEL_ADDER(Head, Tail, AddRefreshed##Kind, TWritableProxy<IConstCapture##Type, ICapture##Type>)       \
    VELMOR_SKIN_MODEL_ADDER(Head, Tail, Add##Kind##TimerProxy,                                                         \
                            TWritableTimerProxy<IConstCapture##Type, ICapture##Type>)                                  \
    VELMOR_SKIN_MODEL_ADDER(Head, Tail, AddConst##Kind, IConstCapture##Type)                                           \
    ConstDisconnectable(Head, Tail, AddDisconnectableConst##Kind, IConstCapture##Type)                                 \
    VELMOR_SKIN_MODEL_ADDER(Head, Tail, AddRefreshedConst##Kind, TConstProxy<IConstCapture##Type>)                     \
    VELMOR_SKIN_MODEL_ADDER(Head, Tail, AddConst##Kind##TimerProxy, TConstTimerProxy<IConstCapture##Type>)
#define VELMOR_SKIN_MODEL_ADDERS(Head, Tail)                                                                           \
    VELMOR_SKIN_MODEL_KIND_ADDERS(Head, Tail, Param, Param, VELMOR_SKIN_MODEL_ADDER, VELMOR_SKIN_MODEL_ADDER)          \
    VELMOR_SKIN_MODEL_KIND_ADDERS(Head, Tail, Curve, Curve, VELMOR_SKIN_MODEL_NO_ADDER, VELMOR_SKIN_MODEL_ADDER)       \
    VELMOR_SKIN_MODEL_KIND_ADDERS(Head, Tail, String, String, VELMOR_SKIN_MODEL_ADDER, VELMOR_SKIN_MODEL_ADDER)        \
    VELMOR_SKIN_MODEL_KIND_ADDERS(Head, Tail, Surface, Surface, VELMOR_SKIN_MODEL_NO_ADDER, VELMOR_SKIN_MODEL_ADDER)   \
    VELMOR_SKIN_MODEL_KIND_ADDERS(Head, Tail, Property, CustomProperty, VELMOR_SKIN_MODEL_NO_ADDER,                    \
                                  VELMOR_SKIN_MODEL_NO_ADDER)
// clang-format on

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

    VELMOR_SKIN_MODEL_ADDERS(virtual, = 0)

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
