#pragma once

#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/Runtime/IDynamicObject.h"

#include <string>
#include <type_traits>

namespace Velmor::Audio::PluginHost
{

/** The model object of that id seen as T, or null with the reason in error: the message a
    custom action logs for an id that names nothing or an object of another kind. */
template <class T>
T* FindModelObject(AppEngine::IAppModelConnect& model, const std::string& id, std::string& error)
{
    Runtime::IDynamicObject* object = id.empty() ? nullptr : model.FindObject(id.c_str());
    if (object == nullptr)
    {
        error = id + ": Unknown identifier (object does not exist).";
        return nullptr;
    }
    T* typed = static_cast<T*>(object->QueryInterface(std::remove_const_t<T>::InterfaceId));
    if (typed == nullptr)
        error = id + ": Unknown object identifier (wrong object type).";
    return typed;
}

} // namespace Velmor::Audio::PluginHost
