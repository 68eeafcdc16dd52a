/*
 * Parses a model file into a model, and makes the objects of one model reachable from another.
 * Sharing works either through proxies, which go by way of the source's thread invoker, or by
 * adding the source's own objects directly. Both ways walk one of the source's dictionaries, build
 * each published name with PublishedObjectName and test that full name against the filters. A
 * failed entry does not end a walk; it only turns the final result false.
 */
#include "Velmor/AppEngine/ModelLoading.h"

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/DataModel/Objects/CNamedObjectsMTProxyFactory.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectKind.h"
#include "Velmor/Runtime/CDynamicObject.h"
#include "Velmor/Runtime/IConstDynamicObjectsDictionary.h"

#include <memory>

namespace Velmor::AppEngine
{

namespace
{
/** Calls visit(id, object) for every entry of the dictionary, in its order. */
template <class Visit>
void ForEachPublishedCandidate(const Runtime::IConstDynamicObjectsDictionary& objects, Visit&& visit)
{
    // The dictionary offers names and objects through two separate iterators, which are owned here
    // and freed when the walk ends.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
    const std::unique_ptr<Containers::IConstValueIterator<Runtime::IDynamicObject*>> values(objects.CreateIterator());
    // Both iterators must be reset and advanced together, or a name would be paired with another
    // entry's object. The walk stops as soon as either one is done.
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        visit(names->GetValue(), values->GetValue());
}
} // namespace

bool LoadModelFile(const char* path, ISkinModel& target, Core::IMessageLog* log, const PrepareModelLoad& prepare)
{
    // The parser is declared before the factory because the factory is given its address; locals
    // are destroyed in reverse order, so the parser outlives the factory.
    CSkinParser parser(log);
    CSkinModelFactory factory(log, &parser, &target, nullptr);
    // An empty std::function tests false, so the default argument skips this step. The hook has to
    // run before ParseModel, since what it registers must be in place when the elements are read.
    if (prepare)
        prepare(factory, path);
    return factory.ParseModel(path, true);
}

std::string PublishedObjectName(const ISkinModel& source, const char* id)
{
    // A null and an empty model name are treated alike. With id "Gain", a model named "Main" gives
    // "Main.Gain" and an unnamed one gives "Gain"; the id itself must not be null.
    const char* name = source.GetName();
    if (name == nullptr || *name == '\0')
        return id;
    return std::string(name) + "." + id;
}

namespace
{
/** One value kind a model object may have: the object's interface, the proxy interface the
    named-objects factory answers for it, and the target's registration of that proxy. */
struct CProxyKind
{
    // The objectId is what an object is asked for with QueryInterface, and the proxyId is what the
    // factory is asked for afterwards. The two and the add function must belong to the same value
    // kind.
    const char* objectId;
    const char* proxyId;
    bool (*add)(ISkinModel& target, const char* name, void* proxy, const ISkinModelExposure* filter);
};

/** Registers a proxy the factory answered as TProxy, owned by the target. */
template <class TProxy, bool (ISkinModel::*Add)(const char*, TProxy*, const ISkinModelExposure*, bool)>
bool AddProxy(ISkinModel& target, const char* name, void* proxy, const ISkinModelExposure* filter)
{
    // The cast from void* checks nothing, so the proxy must have been answered for the proxyId
    // that stands for exactly TProxy. The final true is the argument that hands ownership to the
    // target.
    return (target.*Add)(name, static_cast<TProxy*>(proxy), filter, true);
}

// Builds the writable and const table rows of one value kind from the same template arguments, so
// that ids, proxy types and registration methods are kept in step at compile time. A new kind
// needs an alias like those below and its two rows in kProxyKinds.
template <class IInfo, class IConst, class IObject,
          bool (ISkinModel::*AddWritable)(const char*, ISkinModel::TWritableProxy<IConst, IObject>*,
                                          const ISkinModelExposure*, bool),
          bool (ISkinModel::*AddConst)(const char*, ISkinModel::TConstProxy<IConst>*, const ISkinModelExposure*, bool)>
struct TProxyKinds
{
    using Kind = DataModel::TCaptureObjectKind<IInfo>;
    static constexpr CProxyKind Writable{Kind::ObjectId, Kind::ProxyId,
                                         &AddProxy<ISkinModel::TWritableProxy<IConst, IObject>, AddWritable>};
    static constexpr CProxyKind Const{Kind::ConstObjectId, Kind::ConstProxyId,
                                      &AddProxy<ISkinModel::TConstProxy<IConst>, AddConst>};
};

using SurfaceKinds =
    TProxyKinds<DataModel::Objects::IConstSurfaceInfo, DataModel::IConstCaptureSurface, DataModel::ICaptureSurface,
                &ISkinModel::AddRefreshedSurface, &ISkinModel::AddRefreshedConstSurface>;
using CurveKinds =
    TProxyKinds<DataModel::Objects::IConstCurveInfo, DataModel::IConstCaptureCurve, DataModel::ICaptureCurve,
                &ISkinModel::AddRefreshedCurve, &ISkinModel::AddRefreshedConstCurve>;
using PropertyKinds = TProxyKinds<DataModel::Objects::IConstCustomPropertyInfo, DataModel::IConstCaptureCustomProperty,
                                  DataModel::ICaptureCustomProperty, &ISkinModel::AddRefreshedProperty,
                                  &ISkinModel::AddRefreshedConstProperty>;
using ParamKinds =
    TProxyKinds<DataModel::Objects::IConstParamInfo, DataModel::IConstCaptureParam, DataModel::ICaptureParam,
                &ISkinModel::AddRefreshedParam, &ISkinModel::AddRefreshedConstParam>;
using StringKinds =
    TProxyKinds<DataModel::Objects::IConstStringInfo, DataModel::IConstCaptureString, DataModel::ICaptureString,
                &ISkinModel::AddRefreshedString, &ISkinModel::AddRefreshedConstString>;

// Asked in this order; the first kind an object has is the one published.
const CProxyKind kProxyKinds[] = {
    SurfaceKinds::Writable, SurfaceKinds::Const,  CurveKinds::Writable, CurveKinds::Const,     PropertyKinds::Writable,
    PropertyKinds::Const,   ParamKinds::Writable, ParamKinds::Const,    StringKinds::Writable, StringKinds::Const};
} // namespace

bool ExposeObjectsThroughMTProxies(ISkinModel& target, const ISkinModel& source, const ISkinModelExposure* filter)
{
    System::IThreadInvoker* targetInvoker = target.GetThreadInvoker();
    System::IThreadInvoker* sourceInvoker = source.GetThreadInvoker();
    // Proxies cannot be made without the source's invoker, so the call ends here, before anything
    // has been added to the target.
    if (sourceInvoker == nullptr)
        return false;
    const char* modelName = source.GetName();
    // The entry for the whole model is filtered by the bare model name, unlike the single objects
    // below, which are filtered by names such as "Main.Gain".
    if (modelName != nullptr && *modelName != '\0' && (filter == nullptr || filter->IsObjectIdIncluded(modelName)))
    {
        auto* named = new Runtime::CDynamicObject(1);
        // This factory serves all the source's objects, not just the exposed ones, so it is built
        // on GetObjects.
        named->AddInterfaceAs<Runtime::INamedObjectsFactory>(
            new DataModel::Objects::CNamedObjectsMTProxyFactory(source.GetObjects(), *sourceInvoker), true);
        // A taken name: the dictionary destroys the offered object itself.
        (void)target.GetObjects().AddObject(modelName, named, 1);
    }

    // Proxies are made from the exposed objects only.
    const DataModel::Objects::CNamedObjectsMTProxyFactory exposed(source.GetExposedObjects(), *sourceInvoker);
    bool allRegistered = true;
    ForEachPublishedCandidate(source.GetExposedObjects(), [&](const char* id, Runtime::IDynamicObject* object) {
        const std::string name = PublishedObjectName(source, id);
        if (filter != nullptr && !filter->IsObjectIdIncluded(name.c_str()))
            return;
        for (const CProxyKind& kind : kProxyKinds)
        {
            // Each kind's writable row comes before its const row, so an object offering both is
            // published as writable.
            if (object->QueryInterface(kind.objectId) == nullptr)
                continue;
            void* proxy = exposed.GetObject(id, kind.proxyId, targetInvoker);
            // The order of the operands matters: a null proxy is never passed to add, and
            // allRegistered stands last so that an earlier failure does not keep later objects
            // from being registered.
            allRegistered = proxy != nullptr && kind.add(target, name.c_str(), proxy, filter) && allRegistered;
            // This leaves only the lambda, so an object is published under one kind and the walk
            // goes on with the next object. An object that matches no row falls out of the loop
            // and leaves the result unchanged.
            return;
        }
    });
    return allRegistered;
}

bool ExposeModelObjects(ISkinModel& target, const ISkinModel& source, const ISkinModelExposure* filter)
{
    bool allAdded = true;
    ForEachPublishedCandidate(source.GetExposedObjects(), [&](const char* id, Runtime::IDynamicObject* object) {
        const std::string name = PublishedObjectName(source, id);
        // AddObject is called before allAdded is tested, so one refused name does not stop the
        // rest. The final 0 leaves the object with the source, where the model entry above passes
        // 1 to hand its object over.
        if (filter == nullptr || filter->IsObjectIdIncluded(name.c_str()))
            allAdded = target.GetObjects().AddObject(name.c_str(), object, 0) && allAdded;
    });
    return allAdded;
}

bool ExposeModelObjectsExcept(ISkinModel& target, const ISkinModel& source, const ISkinModelExposure* include,
                              const ISkinModelExposure* exclude)
{
    bool allAdded = true;
    // The walk covers GetObjects, so objects the source does not expose are candidates as well.
    ForEachPublishedCandidate(source.GetObjects(), [&](const char* id, Runtime::IDynamicObject* object) {
        const std::string name = PublishedObjectName(source, id);
        // Exclusion wins: a name that both filters hold is skipped. A null filter places no limit,
        // so with both null every object is offered to the target.
        if ((include != nullptr && !include->IsObjectIdIncluded(name.c_str())) ||
            (exclude != nullptr && exclude->IsObjectIdIncluded(name.c_str())))
            return;
        allAdded = target.GetObjects().AddObject(name.c_str(), object, 0) && allAdded;
    });
    return allAdded;
}

void RemoveObjectsOfModel(ISkinModel& target, const ISkinModel& source)
{
    // Only the id is passed on, without the object pointer, so the target matches by name alone.
    ForEachPublishedCandidate(source.GetObjects(),
                              [&](const char* id, Runtime::IDynamicObject*) { target.RemoveObject(id); });
}

} // namespace Velmor::AppEngine
