#include "Velmor/AppEngine/Scripts/ScriptEngineRegistry.h"

#include "Velmor/AppEngine/Scripts/IAppScriptEngineFactory.h"

#include <atomic>

namespace Velmor::AppEngine
{

namespace
{
std::atomic<IAppScriptEngineFactory*> gFactory{nullptr};
std::atomic<BuildTimeScriptEngineMaker> gMaker{nullptr};
std::atomic<bool (*)()> gLoader{nullptr};

// Stands for the factory until a model needs an engine: then the library loads and installs the
// real one.
class CLoadingFactory final : public IAppScriptEngineFactory
{
public:
    IAppScriptEngine* CreateScriptEngine() override
    {
        IAppScriptEngineFactory* factory = gFactory.load();
        if (bool (*load)() = gLoader.load(); factory == nullptr && load != nullptr && load())
            factory = gFactory.load();
        return factory != nullptr && factory != this ? factory->CreateScriptEngine() : nullptr;
    }
};

CLoadingFactory gLoadingFactory;
} // namespace

void SetProcessScriptEngineFactory(IAppScriptEngineFactory* factory) noexcept
{
    gFactory.store(factory);
}

IAppScriptEngineFactory* GetProcessScriptEngineFactory() noexcept
{
    if (IAppScriptEngineFactory* factory = gFactory.load())
        return factory;
    return gLoader.load() != nullptr ? &gLoadingFactory : nullptr;
}

void SetProcessScriptEngineLoader(bool (*load)()) noexcept
{
    gLoader.store(load);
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
