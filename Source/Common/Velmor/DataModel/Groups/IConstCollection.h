#pragma once

#include "Velmor/Containers/IConstCount.h"
#include "Velmor/Core/IDisconnect.h"
#include "Velmor/Core/Events/TIArgEventProvider.h"

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::DataModel
{

class ICollectionItem;

/** A model object holding a variable number of items built from one template. */
class IConstCollection : public virtual Containers::IConstCount, public virtual Core::IDisconnect
{
public:
    static constexpr const char* InterfaceId = "{678763D0-382C-4946-A1B9-5F13ACD72127}";
    static constexpr const char* InterfaceName = "DataModel::IConstCollection";

    /** Raised before the items change, with the new count. */
    virtual Core::TIArgEventProvider<int>& GetCountChangingEvent() = 0;
    /** Raised after the items changed. */
    virtual Core::IEventProvider& GetCountChangedEvent() = 0;
    /** Null without an item factory or for an index outside the item slots. */
    virtual ICollectionItem* GetItem(int index) = 0;
    virtual void PreCompile(bool enabled) = 0;
};

} // namespace Velmor::DataModel
