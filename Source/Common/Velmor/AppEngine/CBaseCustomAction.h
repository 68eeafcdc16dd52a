#pragma once

#include "Velmor/AppEngine/ICustomAction.h"
#include "Velmor/AppEngine/ICustomActionFactory.h"

#include <utility>

namespace Velmor::AppEngine
{

/** Keeps the message log of a custom action (null: no messages; not owned). */
class CBaseCustomAction : public ICustomAction
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(mLog, log); }

protected:
    Core::IMessageLog* GetMessageLog() const { return mLog; }

private:
    Core::IMessageLog* mLog = nullptr;
};

/** Keeps the message log of a custom action factory. */
class CBaseCustomActionFactory : public ICustomActionFactory
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(mLog, log); }

protected:
    Core::IMessageLog* GetMessageLog() const { return mLog; }

private:
    Core::IMessageLog* mLog = nullptr;
};

} // namespace Velmor::AppEngine
