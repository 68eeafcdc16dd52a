/*
 * Runs the held script and drops its answer, as Execute returns nothing.
 */
#include "Velmor/AngelScriptEngine/CASCommand.h"

namespace Velmor::AngelScriptEngine
{

void CASCommand::Execute()
{
    if (IASScript* script = mScript.Get())
        (void)script->Execute(mLog);
}

} // namespace Velmor::AngelScriptEngine
