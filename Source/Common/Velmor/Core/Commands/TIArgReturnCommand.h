#pragma once

namespace Velmor::Core
{

/** A command that takes one argument and answers a value when it runs. */
template <class A, class R>
class TIArgReturnCommand
{
public:
    using Argument = A;
    using Result = R;

    virtual R Execute(A argument) = 0;
    virtual ~TIArgReturnCommand() = default;
};

} // namespace Velmor::Core
