#pragma once

#include "Velmor/Serialization/IValueDeSerialize.h"
#include "Velmor/Serialization/IValueSerialize.h"

namespace Velmor::Serialization
{

/** A value that is written and read back through holders. */
class IValueSerializable : public virtual IValueSerialize, public virtual IValueDeSerialize
{
public:
    static constexpr const char* InterfaceId = "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}";
    static constexpr const char* InterfaceName = "Serialization::IValueSerializable";
};

} // namespace Velmor::Serialization
