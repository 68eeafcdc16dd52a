#pragma once

#include "Velmor/AngelScriptEngine/IASScript.h"
#include "Velmor/Core/Ownership/OwnedPtr.h"
#include "Velmor/Core/Ownership/RefCountItem.h"

namespace Velmor::AngelScriptEngine
{

/** The script type "bytecode": a reference-counted holder of one compiled script, which it
    deletes with its last reference. Scripts get handles from compile() and compileEval(). */
using CASBytecode = Core::RefCountItem<IASScript&, Core::OwnedPtr<IASScript>>;

} // namespace Velmor::AngelScriptEngine
