// The loader of a split bundle's editor half, compiled into the processing half: the editor
// library sits beside this module, and its static initialisers install the GUI object, the
// editor view, the script engine and the markup reader when it loads. Markup is read by skins,
// and by a model only where a product or a user gives one; a model's scripts run without an
// editor, so the first model that makes its script engine loads the half too.
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Scripts/ScriptEngineRegistry.h"
#include "Velmor/Audio/Plugin/EditorLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace
{

bool LoadEditorHalf()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LoadEditorHalf), &info) == 0 || info.dli_fname == nullptr)
        return false;
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + VELMOR_EDITOR_LIBRARY;
    // Kept for the life of the process: the GUI's process-wide objects (its display connection,
    // fonts, script engine) may outlive any one instance.
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) != nullptr)
        return true;
    const char* error = dlerror();
    std::fprintf(stderr, "The editor cannot open: %s\n", error != nullptr ? error : path.c_str());
    return false;
}

const bool gLoaderInstalled = (Velmor::Audio::Plugin::SetEditorLibraryLoader(&LoadEditorHalf),
                               Velmor::AppEngine::CSkinParser::SetMarkupReaderLoader(
                                   [] { return Velmor::Audio::Plugin::LoadEditorLibrary(); }),
                               Velmor::AppEngine::SetProcessScriptEngineLoader(
                                   [] { return Velmor::Audio::Plugin::LoadEditorLibrary(); }),
                               true);

} // namespace
