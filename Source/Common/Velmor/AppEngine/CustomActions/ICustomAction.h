#pragma once

#include "Velmor/Core/Commands/ICommand.h"

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AppEngine
{

class IAppModelConnect;

/** A model action whose behaviour is built into the program, registered under a type name. */
class ICustomAction : public Core::ICommand
{
public:
    ~ICustomAction() override = default;
    /** Answers the previous log; null: no messages. Not owned. */
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    virtual bool ConnectToModel(IAppModelConnect& model) = 0;
    virtual void DisconnectFromModel() = 0;
};

} // namespace Velmor::AppEngine
