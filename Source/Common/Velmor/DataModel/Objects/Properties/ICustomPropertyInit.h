#pragma once

#include "Velmor/Core/Commands/TIArgCommand.h"
#include "Velmor/Core/TIConnect.h"

namespace Velmor::DataModel::Objects
{

class IConstCustomPropertyInfo;
class IDynamicPropertyValue;

/** Prepares every new value of a custom property: connected once to the property's info, then
    run on each fresh clone before the property stores it. */
class ICustomPropertyInit : public virtual Core::TIConnect<const IConstCustomPropertyInfo*>,
                            public virtual Core::TIArgCommand<IDynamicPropertyValue*>
{};

} // namespace Velmor::DataModel::Objects
