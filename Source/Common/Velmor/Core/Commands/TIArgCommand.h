#pragma once

namespace Velmor::Core
{

/** A command that takes one argument when it runs. */
template <class A>
class TIArgCommand
{
public:
    using Argument = A;

    virtual void Execute(A argument) = 0;
    virtual ~TIArgCommand() = default;
};

} // namespace Velmor::Core
