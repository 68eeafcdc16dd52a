#pragma once

#include "Velmor/System/Files/CPathPolicy.h"

namespace Velmor::AngelScriptEngine
{

/** Scripts reach files and folders through the one path policy of outside input. */
using CScriptPathPolicy = System::CPathPolicy;

} // namespace Velmor::AngelScriptEngine
