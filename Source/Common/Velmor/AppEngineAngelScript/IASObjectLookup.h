#pragma once

#include <angelscript.h>

BEGIN_AS_NAMESPACE
class CScriptHandle;
END_AS_NAMESPACE

namespace Velmor::Runtime
{
class IDynamicObject;
}

namespace Velmor::AppEngineAngelScript
{
/** What a group's proxy asks of the script model: the script object of a model object and the
    model object behind an id. The proxies take this, not the engine that makes them. */
class IASObjectLookup
{
public:
    virtual ~IASObjectLookup() = default;
    /** The script object of a model object exposed to scripts, or a null handle. */
    virtual AngelScript::CScriptHandle FindObjectHandle(const Runtime::IDynamicObject* object) const = 0;
    /** The model object exposed under that id, or null. */
    virtual Runtime::IDynamicObject* GetExposedObject(const char* id) const = 0;
};
} // namespace Velmor::AppEngineAngelScript
