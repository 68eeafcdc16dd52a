#pragma once

namespace Velmor::AppEngine::ModelActions
{

/** Makes the model action types known to every model factory made from now on. Runs once at
    start-up by itself; calling it again changes nothing. */
void RegisterModelActions();

} // namespace Velmor::AppEngine::ModelActions
