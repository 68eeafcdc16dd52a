#pragma once

#include "Velmor/AppEngine/CustomActions/ICustomAction.h"
#include "Velmor/AppEngine/CustomActions/ICustomActionFactory.h"

#include <utility>

namespace Velmor::AppEngine
{

/** Keeps the message log of Base (null: no messages; not owned). */
template <class Base>
class TWithMessageLog : public Base
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(mLog, log); }

protected:
    Core::IMessageLog* GetMessageLog() const { return mLog; }

private:
    Core::IMessageLog* mLog = nullptr;
};

/** The base of custom actions: keeps their message log. */
class CBaseCustomAction : public TWithMessageLog<ICustomAction>
{};

/** The base of custom action factories: keeps their message log. */
class CBaseCustomActionFactory : public TWithMessageLog<ICustomActionFactory>
{};

} // namespace Velmor::AppEngine
