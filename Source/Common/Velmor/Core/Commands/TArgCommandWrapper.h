#pragma once

#include "Velmor/Core/Commands/ICommand.h"

#include <type_traits>

namespace Velmor::Core
{

/** A plain command that runs an argument command (held by value) with a stored argument.
    A pointer argument is stored as it is and may be null; any other argument is stored through
    a pointer and the command does nothing while that pointer is null. When owned, the stored
    argument is destroyed with the wrapper. */
template <class C>
class TArgCommandWrapper : public ICommand
{
public:
    using Argument = typename C::Argument;
    using StoredArgument =
        std::conditional_t<std::is_pointer_v<Argument>, Argument, std::remove_reference_t<Argument>*>;

    TArgCommandWrapper(const C& command, StoredArgument argument, bool owned)
        : mCommand(command), mArgument(argument), mOwned(owned)
    {
    }
    ~TArgCommandWrapper() override
    {
        if (mOwned)
            delete mArgument;
    }
    TArgCommandWrapper(const TArgCommandWrapper&) = delete;
    TArgCommandWrapper& operator=(const TArgCommandWrapper&) = delete;

    C& GetCommand() { return mCommand; }
    StoredArgument GetArgument() const { return mArgument; }

    void Execute() override
    {
        if constexpr (std::is_pointer_v<Argument>)
            mCommand.Execute(mArgument);
        else if (mArgument != nullptr)
            mCommand.Execute(*mArgument);
    }

private:
    C mCommand;
    StoredArgument mArgument;
    bool mOwned;
};

} // namespace Velmor::Core
