/*
 * Extends the common test engine by installing the script libraries and then registering the one a
 * test names, so its functions are ready for scripts.
 */
#pragma once

#include "Common/Velmor/AngelScriptEngine/ScriptTestSupport.h"
#include "Velmor/ScriptLibraries/ScriptLibraries.h"

namespace Velmor::ScriptLibraries::Testing
{

/** An engine with one library registered. */
struct SLibraryEngine : AngelScriptEngine::Testing::SEngine
{
    explicit SLibraryEngine(const char* library)
    {
        InstallScriptLibraries();
        EXPECT_TRUE(engine.RegisterLibrary(library));
    }
};

} // namespace Velmor::ScriptLibraries::Testing
