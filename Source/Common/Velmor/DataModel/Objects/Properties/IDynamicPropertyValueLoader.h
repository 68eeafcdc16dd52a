#pragma once

#include "Velmor/Core/Commands/TIArgCommand.h"

namespace Velmor::DataModel::Objects
{

class IDynamicPropertyValue;

/** Makes a custom property value from a file of one format. Loaders are handed out by named
    factories in a property's metadata, one per file extension. */
class IDynamicPropertyValueLoader
{
public:
    static constexpr const char* InterfaceId = "{B65A11D7-5588-436B-9418-4E0C965068B1}";
    static constexpr const char* InterfaceName = "DataModel::Objects::IDynamicPropertyValueLoader";

    using IValueHook = Core::TIArgCommand<IDynamicPropertyValue*>;

    /** A new value the caller owns, or null when the file cannot be loaded. The hook, when
        given, runs on the new value before it is answered. */
    virtual IDynamicPropertyValue* LoadValue(const char* path, IValueHook* hook) = 0;
    virtual ~IDynamicPropertyValueLoader() = default;
};

} // namespace Velmor::DataModel::Objects
