#pragma once

#include "Velmor/Core/Commands/TIReturnCommand.h"

namespace Velmor::Core
{

/** A command bound to an object and a member function that answers R.
    Owns nothing; an unbound command answers a value-initialised R. */
template <class T, class R>
class TReturnCommand : public TIReturnCommand<R>
{
public:
    using Method = R (T::*)();

    TReturnCommand() = default;
    TReturnCommand(T* object, Method method) : mObject(object), mMethod(method) {}

    void Set(T* object, Method method)
    {
        mObject = object;
        mMethod = method;
    }
    T* GetObject() const { return mObject; }

    R Execute() override
    {
        if (mObject != nullptr && mMethod != nullptr)
            return (mObject->*mMethod)();
        return R();
    }

private:
    T* mObject = nullptr;
    Method mMethod = nullptr;
};

} // namespace Velmor::Core
