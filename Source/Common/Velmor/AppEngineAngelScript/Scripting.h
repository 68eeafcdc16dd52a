#pragma once

namespace Velmor::AppEngineAngelScript
{

/** Gives the process scripts: every root model built from now on gets the application script
    engine factory, and every markup parser made from now on a build-time script engine. A program
    calls it once at start-up (more calls change nothing); linking the library alone installs
    nothing. */
void InstallScripting();

} // namespace Velmor::AppEngineAngelScript
