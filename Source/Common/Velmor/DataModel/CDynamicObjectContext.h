#pragma once

namespace Velmor::DataModel
{

class IDataModelPersistencyPolicy;

namespace Objects
{
class ICustomPropertyInitFactory;
}

/** What the dynamic-object builders hand to the objects they attach. Both are borrowed, may be
    null and must outlive every dynamic object built with them. */
class CDynamicObjectContext final
{
public:
    /** Given to the value serializers of objects groups. */
    IDataModelPersistencyPolicy* persistencyPolicy = nullptr;
    /** Asked for the initializers of custom property values. */
    Objects::ICustomPropertyInitFactory* propertyInitFactory = nullptr;
};

} // namespace Velmor::DataModel
