#pragma once

#include <functional>
#include <string>

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AppEngine
{
class ICustomAppModel;
class ISkinModel;
class ISkinModelExposure;

/** Called before a model file is parsed, so the caller can register action factories and defines. */
using PrepareModelLoad = std::function<void(ICustomAppModel& factory, const char* path)>;

/** Loads one model file into the model (pre-parse, then parse); errors go to the log. */
bool LoadModelFile(const char* path, ISkinModel& target, Core::IMessageLog* log, const PrepareModelLoad& prepare = {});

/** The name source's objects are published under in another model: "<model name>.<id>", or the
    id alone when the model has no name. */
std::string PublishedObjectName(const ISkinModel& source, const char* id);

/** Publishes the source's exposed objects in the target through multi-thread proxies (the target
    owns them and refreshes them), under their published names, those the filter (when given)
    includes; objects of no value kind (actions, groups) are left out. A named source also gets an
    entry under its name that serves any of its objects by name. False when a proxy's
    registration failed; the rest are still registered. */
bool ExposeObjectsThroughMTProxies(ISkinModel& target, const ISkinModel& source,
                                   const ISkinModelExposure* filter = nullptr);

/** Adds the source's exposed objects to the target by reference, under their published names,
    those the filter (when given) includes. False when any addition failed; the rest are still
    added. The source keeps its objects and must outlive their use in the target. */
bool ExposeModelObjects(ISkinModel& target, const ISkinModel& source, const ISkinModelExposure* filter = nullptr);

/** Adds all the source's objects to the target by reference, under their published names,
    skipping those include (when given) leaves out and those exclude (when given) holds. */
bool ExposeModelObjectsExcept(ISkinModel& target, const ISkinModel& source, const ISkinModelExposure* include,
                              const ISkinModelExposure* exclude);

/** Removes from the target every id of the source's objects, as it stands (no model name). */
void RemoveObjectsOfModel(ISkinModel& target, const ISkinModel& source);

} // namespace Velmor::AppEngine
