/*
 * The read-only view of a group: its info, its members, its value changes and its capture state.
 * IObjectsGroup extends it with the calls that change things.
 */
#pragma once

#include "Velmor/Core/IConstCapture.h"
#include "Velmor/Core/IDisconnect.h"
#include "Velmor/Core/Events/IValueChangedEventProvider.h"

namespace Velmor::Runtime
{
class IConstDynamicObjectsDictionary;
}

namespace Velmor::DataModel
{

class IConstObjectInfo;

/** Existing model objects gathered under names of their own, observed and captured as one. */
class IConstObjectsGroup : public virtual Core::IDisconnect,
                           public virtual Core::IValueChangedEventProvider,
                           public virtual Core::IConstCapture
{
public:
    static constexpr const char* InterfaceId = "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}";
    static constexpr const char* InterfaceName = "DataModel::IConstObjectsGroup";

    virtual const IConstObjectInfo& GetInfo() const = 0;
    // IObjectsGroup overloads this name without const, so code holding a writable group needs a
    // const reference to it to get this overload.
    virtual const Runtime::IConstDynamicObjectsDictionary& GetObjects() const = 0;
};

} // namespace Velmor::DataModel
