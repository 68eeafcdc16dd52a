#include "Velmor/AngelScriptEngine/CASBuildTimeScriptEngine.h"
#include "Velmor/AppEngine/Scripts/ScriptEngineRegistry.h"
#include "Velmor/AppEngineAngelScript/CASAppScriptEngine.h"
#include "Velmor/AppEngineAngelScript/Scripting.h"
#include "Velmor/System/Files/CPathPolicy.h"

#include <string>
#include <vector>

namespace Velmor::AppEngineAngelScript
{

namespace
{

AppEngine::IBuildTimeScriptEngine* MakeBuildTimeScriptEngine(const char* packageDataFolder, const char* userDataFolder)
{
    // Folders not given are the process's folders of outside input.
    const std::string package = packageDataFolder != nullptr && *packageDataFolder != 0
                                    ? std::string(packageDataFolder)
                                    : System::CPathPolicy::GetPackageDataFolder();
    const std::string user = userDataFolder != nullptr && *userDataFolder != 0
                                 ? std::string(userDataFolder)
                                 : System::CPathPolicy::GetUserDataFolder();
    std::vector<std::string> readable;
    for (const std::string& folder : {package, user})
        if (!folder.empty())
            readable.push_back(folder);
    return new AngelScriptEngine::CASBuildTimeScriptEngine(std::move(readable), user);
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
