#include "Velmor/AngelScriptEngine/CASBuildTimeScriptEngine.h"
#include "Velmor/AppEngine/ScriptEngineRegistry.h"
#include "Velmor/AppEngineAngelScript/CASAppScriptEngine.h"
#include "Velmor/AppEngineAngelScript/Scripting.h"

#include <string>
#include <vector>

namespace Velmor::AppEngineAngelScript
{

namespace
{

AppEngine::IBuildTimeScriptEngine* MakeBuildTimeScriptEngine(const char* packageDataFolder, const char* userDataFolder)
{
    std::vector<std::string> readable;
    for (const char* folder : {packageDataFolder, userDataFolder})
        if (folder != nullptr && *folder != 0)
            readable.emplace_back(folder);
    return new AngelScriptEngine::CASBuildTimeScriptEngine(std::move(readable),
                                                           userDataFolder != nullptr ? userDataFolder : "");
}

} // namespace

void InstallScripting()
{
    // Stateless; an object rather than an allocation, since a plug-in module that installs it
    // may be unloaded before the process ends.
    static CASAppScriptEngineFactory factory;
    AppEngine::SetProcessScriptEngineFactory(&factory);
    AppEngine::SetBuildTimeScriptEngineMaker(&MakeBuildTimeScriptEngine);
}

} // namespace Velmor::AppEngineAngelScript
