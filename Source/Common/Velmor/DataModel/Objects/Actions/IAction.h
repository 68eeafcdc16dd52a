#pragma once

#include "Velmor/Core/IEnable.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"

namespace Velmor::DataModel::Objects
{

/** An action that can be enabled and disabled. */
class IAction : public virtual IConstAction, public virtual Core::IEnable
{};

} // namespace Velmor::DataModel::Objects
