#pragma once

#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Runtime/IDynamicObject.h"

#include <string>
#include <type_traits>

namespace Velmor::AppEngine
{

/** The object of that id as interface T (any object for IDynamicObject), or null with an error
    naming the id (a missing object, or one of the wrong kind, word naming the kind) when a log
    is given. The lookup of every custom action's objects. */
template <class T>
T* ConnectObject(IAppModelConnect& model, const std::string& id, const char* word, Core::IMessageLog* log)
{
    Runtime::IDynamicObject* object = model.FindObject(id.c_str());
    T* found = nullptr;
    if constexpr (std::is_same_v<T, Runtime::IDynamicObject>)
        found = object;
    else
        found = object != nullptr ? Runtime::QueryInterfaceAs<T>(*object) : nullptr;
    if (found == nullptr && log != nullptr)
    {
        const std::string text = object == nullptr ? id + ": Unknown identifier (object does not exist)."
                                                   : id + ": Unknown " + word + " identifier (wrong object type).";
        log->Log(0, text.c_str(), 0);
    }
    return found;
}

} // namespace Velmor::AppEngine
