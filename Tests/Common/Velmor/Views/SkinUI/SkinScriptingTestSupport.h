#pragma once

#include "Velmor/AppEngine/Scripts/ScriptEngineRegistry.h"
#include "Velmor/AppEngineAngelScript/CASAppScriptEngine.h"
#include "Velmor/ScriptLibraries/ScriptLibraries.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Velmor::AppEngine::Testing
{

/** Scripts for the models built in the scope: the application engine's factory and the libraries. */
struct SScripting
{
    SScripting() : previous(GetProcessScriptEngineFactory())
    {
        ScriptLibraries::InstallScriptLibraries();
        SetProcessScriptEngineFactory(&factory);
    }
    ~SScripting() { SetProcessScriptEngineFactory(previous); }
    AppEngineAngelScript::CASAppScriptEngineFactory factory;
    IAppScriptEngineFactory* previous;
};

/** Where pictures of a test go: VELMOR_ARTIFACT_DIR, else the temporary folder. */
inline std::string ArtifactPath(const char* name)
{
    const char* folder = std::getenv("VELMOR_ARTIFACT_DIR");
    const std::filesystem::path base =
        folder != nullptr && *folder != '\0' ? folder : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(base);
    return (base / name).string();
}

} // namespace Velmor::AppEngine::Testing
