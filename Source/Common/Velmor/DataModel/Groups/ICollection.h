#pragma once

#include "Velmor/Containers/ICount.h"
#include "Velmor/DataModel/Groups/IConstCollection.h"

namespace Velmor::DataModel
{

/** A collection whose count can be set: items are built or torn down at once, in index order. */
class ICollection : public virtual IConstCollection, public virtual Containers::ICount
{
public:
    static constexpr const char* InterfaceId = "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}";
    static constexpr const char* InterfaceName = "DataModel::ICollection";
};

} // namespace Velmor::DataModel
