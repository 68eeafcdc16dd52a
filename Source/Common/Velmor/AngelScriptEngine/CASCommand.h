#pragma once

#include "Velmor/AngelScriptEngine/IASScript.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Ownership/TOwnership.h"

namespace Velmor::AngelScriptEngine
{

/** A command that runs a compiled script with its log (null: the engine's standing log); without
    a script it does nothing. Owned by whoever received it; deletes its script when it owns it. */
class CASCommand : public Core::ICommand
{
public:
    CASCommand() = default;
    CASCommand(IASScript* script, bool owned, Core::IMessageLog* log = nullptr) : mScript(script, owned), mLog(log) {}

    void Execute() override;

    /** Deletes the previous script when it was owned and differs from the new one. */
    void SetScript(IASScript* script, bool owned) { mScript.Set(script, owned); }
    bool HasScript() const noexcept { return mScript.Get() != nullptr; }

private:
    Core::TOwnership<IASScript> mScript;
    Core::IMessageLog* mLog = nullptr;
};

} // namespace Velmor::AngelScriptEngine
