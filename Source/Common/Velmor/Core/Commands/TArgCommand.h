#pragma once

#include "Velmor/Core/Commands/TIArgCommand.h"

#include <utility>

namespace Velmor::Core
{

/** An argument command bound to an object and a member function taking that argument.
    Owns nothing; does nothing while the object or the member function is null. */
template <class T, class A>
class TArgCommand : public TIArgCommand<A>
{
public:
    using Method = void (T::*)(A);

    TArgCommand() = default;
    TArgCommand(T* object, Method method) : mObject(object), mMethod(method) {}

    void Set(T* object, Method method)
    {
        mObject = object;
        mMethod = method;
    }
    T* GetObject() const { return mObject; }

    void Execute(A argument) override
    {
        if (mObject != nullptr && mMethod != nullptr)
            (mObject->*mMethod)(std::forward<A>(argument));
    }

private:
    T* mObject = nullptr;
    Method mMethod = nullptr;
};

} // namespace Velmor::Core
