#include "Velmor/AppEngine/ModelLoading.h"

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/CSkinParser.h"
#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Containers/IConstValueIterator.h"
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
