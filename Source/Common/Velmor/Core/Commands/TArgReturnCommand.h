#pragma once

#include "Velmor/Core/Commands/TIArgReturnCommand.h"

#include <utility>

namespace Velmor::Core
{

/** A command bound to an object and a member function taking A and answering R.
    Owns nothing; an unbound command answers a value-initialised R. */
template <class T, class A, class R>
class TArgReturnCommand : public TIArgReturnCommand<A, R>
{
public:
    using Method = R (T::*)(A);

    TArgReturnCommand() = default;
    TArgReturnCommand(T* object, Method method) : mObject(object), mMethod(method) {}

    void Set(T* object, Method method)
    {
        mObject = object;
        mMethod = method;
    }
    T* GetObject() const { return mObject; }

    R Execute(A argument) override
    {
        if (mObject != nullptr && mMethod != nullptr)
            return (mObject->*mMethod)(std::forward<A>(argument));
        return R();
    }

private:
    T* mObject = nullptr;
    Method mMethod = nullptr;
};

} // namespace Velmor::Core
