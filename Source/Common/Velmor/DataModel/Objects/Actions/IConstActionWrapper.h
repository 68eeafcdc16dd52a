#pragma once

#include "Velmor/Core/IDisconnect.h"
#include "Velmor/DataModel/Objects/Actions/IAction.h"

namespace Velmor::DataModel::Objects
{

/** An action over a command that belongs to another object, which disconnects the action when
    it goes away. */
class IConstActionWrapper : public virtual IAction, public virtual Core::IDisconnect
{};

} // namespace Velmor::DataModel::Objects
