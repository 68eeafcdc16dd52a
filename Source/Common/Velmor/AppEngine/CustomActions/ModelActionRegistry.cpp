/*
 * Keeps one map of makers by type name for the whole process and fills model factories from it. A
 * type registered later reaches only the factories filled after that.
 */
#include "Velmor/AppEngine/CustomActions/ModelActionRegistry.h"

#include "Velmor/AppEngine/CSkinModelFactory.h"

#include <map>
#include <mutex>
#include <string>

namespace Velmor::AppEngine
{

namespace
{

struct SModelActionTypes
{
    std::mutex lock;
    std::map<std::string, ModelActionFactoryMaker> makers;
};

SModelActionTypes& Types()
{
    // Built on the first call, so static initialisers elsewhere can register types in whatever
    // order they run.
    static SModelActionTypes types;
    return types;
}

} // namespace

void RegisterModelActionType(const char* name, ModelActionFactoryMaker maker)
{
    if (name == nullptr || maker == nullptr)
        return;
    std::lock_guard<std::mutex> guard(Types().lock);
    Types().makers[name] = maker;
}

void RegisterModelActionTypesWith(CSkinModelFactory& factory)
{
    // The makers run on a copy, outside the lock, so one that registers a type itself does not
    // deadlock.
    std::map<std::string, ModelActionFactoryMaker> makers;
    {
        std::lock_guard<std::mutex> guard(Types().lock);
        makers = Types().makers;
    }
    for (const auto& [name, maker] : makers)
        factory.RegisterModelActionFactory(name.c_str(), maker(), true);
}

} // namespace Velmor::AppEngine
