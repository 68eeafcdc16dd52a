#include "Velmor/AngelScriptEngine/CASBuildTimeScriptEngine.h"
#include "Velmor/AppEngine/ScriptEngineRegistry.h"
#include "Velmor/AppEngineAngelScript/CASAppScriptEngine.h"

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

// Linked whole wherever it is named: every program with this library has scripts in its models
// and markup. The factory is stateless and lives to the end of the process.
const bool gScriptingRegistered = [] {
    static auto* factory = new CASAppScriptEngineFactory;
    AppEngine::SetProcessScriptEngineFactory(factory);
    AppEngine::SetBuildTimeScriptEngineMaker(&MakeBuildTimeScriptEngine);
    return true;
}();

} // namespace

} // namespace Velmor::AppEngineAngelScript
