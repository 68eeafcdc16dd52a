#include "Velmor/AppEngine/ModelLoading.h"

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/CSkinParser.h"
#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/DataModel/Objects/CNamedObjectsMTProxyFactory.h"
#include "Velmor/DataModel/TCaptureObjectKind.h"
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
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
    const std::unique_ptr<Containers::IConstValueIterator<Runtime::IDynamicObject*>> values(objects.CreateIterator());
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        visit(names->GetValue(), values->GetValue());
}
} // namespace

bool LoadModelFile(const char* path, ISkinModel& target, Core::IMessageLog* log, const PrepareModelLoad& prepare)
{
    CSkinParser parser(log);
    CSkinModelFactory factory(log, &parser, &target, nullptr);
    if (prepare)
        prepare(factory, path);
    return factory.ParseModel(path, true);
}

std::string PublishedObjectName(const ISkinModel& source, const char* id)
{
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
    const char* objectId;
    const char* proxyId;
    bool (*add)(ISkinModel& target, const char* name, void* proxy, const ISkinModelExposure* filter);
};

template <class IInfo>
constexpr CProxyKind WritableProxyKind(bool (*add)(ISkinModel&, const char*, void*, const ISkinModelExposure*))
{
    return {DataModel::TCaptureObjectKind<IInfo>::ObjectId, DataModel::TCaptureObjectKind<IInfo>::ProxyId, add};
}

template <class IInfo>
constexpr CProxyKind ConstProxyKind(bool (*add)(ISkinModel&, const char*, void*, const ISkinModelExposure*))
{
    return {DataModel::TCaptureObjectKind<IInfo>::ConstObjectId, DataModel::TCaptureObjectKind<IInfo>::ConstProxyId,
            add};
}

template <class IConst, class IObject>
using TWritableProxyOf = ISkinModel::TWritableProxy<IConst, IObject>;

// Asked in this order; the first kind an object has is the one published.
const CProxyKind kProxyKinds[] = {
    WritableProxyKind<DataModel::Objects::IConstSurfaceInfo>([](ISkinModel& t, const char* n, void* p,
                                                                const ISkinModelExposure* f) {
        return t.AddRefreshedSurface(
            n, static_cast<TWritableProxyOf<DataModel::IConstCaptureSurface, DataModel::ICaptureSurface>*>(p), f, true);
    }),
    ConstProxyKind<DataModel::Objects::IConstSurfaceInfo>([](ISkinModel& t, const char* n, void* p,
                                                             const ISkinModelExposure* f) {
        return t.AddRefreshedConstSurface(n, static_cast<ISkinModel::TConstProxy<DataModel::IConstCaptureSurface>*>(p),
                                          f, true);
    }),
    WritableProxyKind<DataModel::Objects::IConstCurveInfo>(
        [](ISkinModel& t, const char* n, void* p, const ISkinModelExposure* f) {
            return t.AddRefreshedCurve(
                n, static_cast<TWritableProxyOf<DataModel::IConstCaptureCurve, DataModel::ICaptureCurve>*>(p), f, true);
        }),
    ConstProxyKind<DataModel::Objects::IConstCurveInfo>(
        [](ISkinModel& t, const char* n, void* p, const ISkinModelExposure* f) {
            return t.AddRefreshedConstCurve(n, static_cast<ISkinModel::TConstProxy<DataModel::IConstCaptureCurve>*>(p),
                                            f, true);
        }),
    WritableProxyKind<DataModel::Objects::IConstCustomPropertyInfo>([](ISkinModel& t, const char* n, void* p,
                                                                       const ISkinModelExposure* f) {
        return t.AddRefreshedProperty(
            n,
            static_cast<TWritableProxyOf<DataModel::IConstCaptureCustomProperty, DataModel::ICaptureCustomProperty>*>(
                p),
            f, true);
    }),
    ConstProxyKind<DataModel::Objects::IConstCustomPropertyInfo>(
        [](ISkinModel& t, const char* n, void* p, const ISkinModelExposure* f) {
            return t.AddRefreshedConstProperty(
                n, static_cast<ISkinModel::TConstProxy<DataModel::IConstCaptureCustomProperty>*>(p), f, true);
        }),
    WritableProxyKind<DataModel::Objects::IConstParamInfo>(
        [](ISkinModel& t, const char* n, void* p, const ISkinModelExposure* f) {
            return t.AddRefreshedParam(
                n, static_cast<TWritableProxyOf<DataModel::IConstCaptureParam, DataModel::ICaptureParam>*>(p), f, true);
        }),
    ConstProxyKind<DataModel::Objects::IConstParamInfo>(
        [](ISkinModel& t, const char* n, void* p, const ISkinModelExposure* f) {
            return t.AddRefreshedConstParam(n, static_cast<ISkinModel::TConstProxy<DataModel::IConstCaptureParam>*>(p),
                                            f, true);
        }),
    WritableProxyKind<DataModel::Objects::IConstStringInfo>([](ISkinModel& t, const char* n, void* p,
                                                               const ISkinModelExposure* f) {
        return t.AddRefreshedString(
            n, static_cast<TWritableProxyOf<DataModel::IConstCaptureString, DataModel::ICaptureString>*>(p), f, true);
    }),
    ConstProxyKind<DataModel::Objects::IConstStringInfo>([](ISkinModel& t, const char* n, void* p,
                                                            const ISkinModelExposure* f) {
        return t.AddRefreshedConstString(n, static_cast<ISkinModel::TConstProxy<DataModel::IConstCaptureString>*>(p), f,
                                         true);
    }),
};
} // namespace

bool ExposeObjectsThroughMTProxies(ISkinModel& target, const ISkinModel& source, const ISkinModelExposure* filter)
{
    System::IThreadInvoker* targetInvoker = target.GetThreadInvoker();
    System::IThreadInvoker* sourceInvoker = source.GetThreadInvoker();
    if (sourceInvoker == nullptr)
        return false;
    const char* modelName = source.GetName();
    if (modelName != nullptr && *modelName != '\0' && (filter == nullptr || filter->IsObjectIdIncluded(modelName)))
    {
        auto* named = new Runtime::CDynamicObject(1);
        named->AddInterfaceAs<Runtime::INamedObjectsFactory>(
            new DataModel::Objects::CNamedObjectsMTProxyFactory(source.GetObjects(), *sourceInvoker), true);
        if (!target.GetObjects().AddObject(modelName, named, 1))
            delete named;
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
            if (object->QueryInterface(kind.objectId) == nullptr)
                continue;
            void* proxy = exposed.GetObject(id, kind.proxyId, targetInvoker);
            allRegistered = proxy != nullptr && kind.add(target, name.c_str(), proxy, filter) && allRegistered;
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
        if (filter == nullptr || filter->IsObjectIdIncluded(name.c_str()))
            allAdded = target.GetObjects().AddObject(name.c_str(), object, 0) && allAdded;
    });
    return allAdded;
}

bool ExposeModelObjectsExcept(ISkinModel& target, const ISkinModel& source, const ISkinModelExposure* include,
                              const ISkinModelExposure* exclude)
{
    bool allAdded = true;
    ForEachPublishedCandidate(source.GetObjects(), [&](const char* id, Runtime::IDynamicObject* object) {
        const std::string name = PublishedObjectName(source, id);
        if ((include != nullptr && !include->IsObjectIdIncluded(name.c_str())) ||
            (exclude != nullptr && exclude->IsObjectIdIncluded(name.c_str())))
            return;
        allAdded = target.GetObjects().AddObject(name.c_str(), object, 0) && allAdded;
    });
    return allAdded;
}

void RemoveObjectsOfModel(ISkinModel& target, const ISkinModel& source)
{
    ForEachPublishedCandidate(source.GetObjects(),
                              [&](const char* id, Runtime::IDynamicObject*) { target.RemoveObject(id); });
}

} // namespace Velmor::AppEngine
