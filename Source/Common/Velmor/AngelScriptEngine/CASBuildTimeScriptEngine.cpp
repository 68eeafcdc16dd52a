#include "Velmor/AngelScriptEngine/CASBuildTimeScriptEngine.h"

namespace Velmor::AngelScriptEngine
{

CASBuildTimeScriptEngine::CASBuildTimeScriptEngine(std::vector<std::string> readFolders, std::string userDataFolder)
    : mReadFolders(std::move(readFolders)), mUserDataFolder(std::move(userDataFolder))
{
}

void CASBuildTimeScriptEngine::Initialize(Core::IMessageLog* log)
{
    // The folders of the files of the previous parse are not readable in the next one.
    CScriptPathPolicy& policy = mEngine.GetPathPolicy();
    policy.Clear();
    for (const std::string& folder : mReadFolders)
        policy.AddReadRoot(folder);
    policy.AddWriteRoot(mUserDataFolder);
    (void)mEngine.Initialize(log);
}

void CASBuildTimeScriptEngine::Shutdown()
{
    mEngine.Shutdown();
}

bool CASBuildTimeScriptEngine::AddScriptFile(const char* path, Core::IMessageLog* log)
{
    return mEngine.AddScriptFile(path, log);
}

bool CASBuildTimeScriptEngine::BuildScripts(Core::IMessageLog* log)
{
    return mEngine.BuildScripts(log);
}

bool CASBuildTimeScriptEngine::EvaluateString(const char* expression, char** result, Core::IMessageLog* log)
{
    if (result == nullptr)
        return false;
    return mEngine.EvaluateString(expression, *result, log);
}

} // namespace Velmor::AngelScriptEngine
