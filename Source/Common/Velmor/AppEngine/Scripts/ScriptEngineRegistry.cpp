#include "Velmor/AppEngine/Scripts/ScriptEngineRegistry.h"

#include <atomic>

namespace Velmor::AppEngine
{

namespace
{
std::atomic<IAppScriptEngineFactory*> gFactory{nullptr};
std::atomic<BuildTimeScriptEngineMaker> gMaker{nullptr};
} // namespace

void SetProcessScriptEngineFactory(IAppScriptEngineFactory* factory) noexcept
{
    gFactory.store(factory);
}

IAppScriptEngineFactory* GetProcessScriptEngineFactory() noexcept
{
    return gFactory.load();
}

void SetBuildTimeScriptEngineMaker(BuildTimeScriptEngineMaker maker) noexcept
{
    gMaker.store(maker);
}

IBuildTimeScriptEngine* CreateBuildTimeScriptEngine(const char* packageDataFolder, const char* userDataFolder)
{
    const BuildTimeScriptEngineMaker maker = gMaker.load();
    return maker != nullptr ? maker(packageDataFolder != nullptr ? packageDataFolder : "",
                                    userDataFolder != nullptr ? userDataFolder : "")
                            : nullptr;
}

} // namespace Velmor::AppEngine
