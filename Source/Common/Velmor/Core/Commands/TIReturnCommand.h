#pragma once

namespace Velmor::Core
{

/** A command that answers a value when it runs. */
template <class R>
class TIReturnCommand
{
public:
    using Result = R;

    virtual R Execute() = 0;
    virtual ~TIReturnCommand() = default;
};

} // namespace Velmor::Core
