#pragma once

#include "Velmor/Core/ICapture.h"
#include "Velmor/DataModel/Groups/IConstObjectsGroup.h"

namespace Velmor::Runtime
{
class IDynamicObject;
class IDynamicObjectsDictionary;
} // namespace Velmor::Runtime

namespace Velmor::DataModel
{

class IObjectInfo;

/** A group whose members can be changed and whose gestures reach every member. Members are
    borrowed: they must outlive their membership. */
class IObjectsGroup : public virtual IConstObjectsGroup, public virtual Core::ICapture
{
public:
    static constexpr const char* InterfaceId = "{12663D68-42B5-49C5-B0FD-980E2E9CC844}";
    static constexpr const char* InterfaceName = "DataModel::IObjectsGroup";

    using IConstObjectsGroup::GetInfo;
    using IConstObjectsGroup::GetObjects;
    virtual IObjectInfo& GetInfo() = 0;
    /** False, with the first member kept, when the name is taken. */
    virtual bool AddObject(const char* name, Runtime::IDynamicObject* object) = 0;
    virtual void RemoveObject(const char* name) = 0;
    virtual Runtime::IDynamicObjectsDictionary& GetObjects() = 0;
};

} // namespace Velmor::DataModel
