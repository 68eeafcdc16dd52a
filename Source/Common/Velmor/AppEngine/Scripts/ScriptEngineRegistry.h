#pragma once

namespace Velmor::AppEngine
{

class IAppScriptEngineFactory;
class IBuildTimeScriptEngine;

/** The scripting library fills these at start-up, so AppEngine does not depend on it: the factory
    every root model creates its script engine with, and what makes the build-time script engine
    of a markup parser. Unset, models and parsers have no scripts. Thread-safe. */
void SetProcessScriptEngineFactory(IAppScriptEngineFactory* factory) noexcept;
/** The factory installed, else, with a loader set, one that loads the scripting library when a
    model first makes its engine (so a model without scripts loads nothing), else null. */
IAppScriptEngineFactory* GetProcessScriptEngineFactory() noexcept;
/** What loads the scripting library where it is not linked in (the processing half of a split
    bundle); true once it is loaded and has installed its factory. */
void SetProcessScriptEngineLoader(bool (*load)()) noexcept;

/** packageDataFolder: readable by scripts; userDataFolder: readable and writable (either may be
    empty). The caller owns the answer. */
using BuildTimeScriptEngineMaker = IBuildTimeScriptEngine* (*)(const char* packageDataFolder,
                                                                const char* userDataFolder);
void SetBuildTimeScriptEngineMaker(BuildTimeScriptEngineMaker maker) noexcept;
/** A new engine (owned by the caller), or null when no scripting library is linked. */
IBuildTimeScriptEngine* CreateBuildTimeScriptEngine(const char* packageDataFolder, const char* userDataFolder);

} // namespace Velmor::AppEngine
