/*
 * Hands the script engine class one registration function per library name, so that asking an
 * engine for a library by name can run the matching function.
 */
#include "Velmor/ScriptLibraries/ScriptLibraries.h"

#include "Velmor/AngelScriptEngine/CASEngine.h"

namespace Velmor::ScriptLibraries
{

void InstallScriptLibraries()
{
    AngelScriptEngine::CASEngine::SetLibraryRegistration("OpenGL", &RegisterOpenGLLibrary);
    AngelScriptEngine::CASEngine::SetLibraryRegistration("Vm::Graphics", &RegisterGraphicsLibrary);
    AngelScriptEngine::CASEngine::SetLibraryRegistration("Vm::GUI", &RegisterGUILibrary);
}

} // namespace Velmor::ScriptLibraries
