#pragma once

#include "Velmor/Core/Commands/TIArgCommand.h"

#include <utility>

namespace Velmor::Core
{

/** An argument command bound to a const object and a const member function taking that argument.
    Owns nothing; does nothing while the object or the member function is null. */
template <class T, class A>
class TConstArgCommand : public TIArgCommand<A>
{
public:
    using Method = void (T::*)(A) const;

    TConstArgCommand() = default;
    TConstArgCommand(const T* object, Method method) : mObject(object), mMethod(method) {}

    void Set(const T* object, Method method)
    {
        mObject = object;
        mMethod = method;
    }
    const T* GetObject() const { return mObject; }

    void Execute(A argument) override
    {
        if (mObject != nullptr && mMethod != nullptr)
            (mObject->*mMethod)(std::forward<A>(argument));
    }

private:
    const T* mObject = nullptr;
    Method mMethod = nullptr;
};

} // namespace Velmor::Core
