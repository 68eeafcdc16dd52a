#pragma once

#include "Velmor/Serialization/ISerializable.h"

namespace Velmor::Serialization
{

/** A serializable object that names its class: GetTypeId is the class identifier under which
    the class is registered (a text of static lifetime), written as the stored "type". */
class ITypeSerializable : public virtual ISerializable
{
public:
    virtual const char* GetTypeId() const = 0;
};

} // namespace Velmor::Serialization
