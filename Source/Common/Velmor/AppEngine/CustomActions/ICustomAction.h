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
    /** The folder of the skin or model that made the action, whose files it may read; called
        once after it is made (the default ignores it). */
    virtual void SetSourceFolder(const char* /*folder*/) {}
};

} // namespace Velmor::AppEngine
