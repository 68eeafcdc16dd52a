#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IConstEnable.h"

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::DataModel::Objects
{

class IConstActionInfo;

/** Something the model can do: a described command that can be switched off and tells its
    observers when it starts and stops running. Execute runs it. */
class IConstAction : public virtual Core::IConstEnable, public virtual Core::ICommand
{
public:
    static constexpr const char* InterfaceId = "{4C631B07-8FDD-4987-9124-736B79C0F3E0}";
    static constexpr const char* InterfaceName = "DataModel::Objects::IConstAction";

    virtual bool IsRunning() const = 0;
    /** Raised when a run starts and again when it ends; owned by the action. */
    virtual Core::IEventProvider* GetRunningEventProvider() = 0;
    /** Title (GetName), comment and icon. */
    virtual const IConstActionInfo& GetInfo() const = 0;
};

} // namespace Velmor::DataModel::Objects
