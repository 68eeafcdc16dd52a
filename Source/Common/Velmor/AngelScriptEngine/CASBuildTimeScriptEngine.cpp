/*
 * Puts off starting the script engine until a parse first adds a file, builds or evaluates
 * something; Initialize only resets the state and keeps the log. Start then sets up the path
 * policy afresh before the engine runs. The script folder has to be given after Initialize,
 * because the Shutdown inside it clears the folder.
 */
#include "Velmor/AngelScriptEngine/CASBuildTimeScriptEngine.h"

namespace Velmor::AngelScriptEngine
{

CASBuildTimeScriptEngine::CASBuildTimeScriptEngine(std::vector<std::string> readFolders, std::string userDataFolder)
    : mReadFolders(std::move(readFolders)), mUserDataFolder(std::move(userDataFolder))
{
}

void CASBuildTimeScriptEngine::Initialize(Core::IMessageLog* log)
{
    // Every parse calls this; the engine itself starts only when a script needs it.
    Shutdown();
    mLog = log;
}

bool CASBuildTimeScriptEngine::Start()
{
    if (mStarted)
        return true;
    // Set even if the start below fails: later calls then reach an engine without a builder, whose
    // methods answer false, and no second start is tried before the next Shutdown.
    mStarted = true;
    // The folder of the previous parse's file is not readable in the next one.
    CScriptPathPolicy& policy = mEngine.GetPathPolicy();
    policy.Clear();
    policy.SetBaseFolder(mScriptFolder);
    for (const std::string& folder : mReadFolders)
        policy.AddReadRoot(folder);
    policy.AddWriteRoot(mUserDataFolder);
    return mEngine.Initialize(mLog);
}

void CASBuildTimeScriptEngine::Shutdown()
{
    if (mStarted)
        mEngine.Shutdown();
    mStarted = false;
    mScriptFolder.clear();
}

void CASBuildTimeScriptEngine::SetScriptFolder(const char* folder)
{
    mScriptFolder = folder != nullptr ? folder : "";
    // Before the start the folder is only kept, and Start passes it on.
    if (mStarted)
        mEngine.GetPathPolicy().SetBaseFolder(mScriptFolder);
}

bool CASBuildTimeScriptEngine::AddScriptFile(const char* path, Core::IMessageLog* log)
{
    return Start() && mEngine.AddScriptFile(path, log);
}

bool CASBuildTimeScriptEngine::BuildScripts(Core::IMessageLog* log)
{
    return Start() && mEngine.BuildScripts(log);
}

bool CASBuildTimeScriptEngine::EvaluateString(const char* expression, char** result, Core::IMessageLog* log)
{
    if (result == nullptr)
        return false;
    *result = nullptr;
    return Start() && mEngine.EvaluateString(expression, *result, log);
}

} // namespace Velmor::AngelScriptEngine
