#pragma once

#include "Velmor/Core/Commands/ICommand.h"

namespace Velmor::Core
{

/** A command bound to an object and one of its member functions (virtual or not).
    Owns nothing; an unbound command does nothing when executed. */
template <class T>
class TCommand : public ICommand
{
public:
    using Method = void (T::*)();

    TCommand() = default;
    TCommand(T* object, Method method) : mObject(object), mMethod(method) {}

    void Set(T* object, Method method)
    {
        mObject = object;
        mMethod = method;
    }
    T* GetObject() const { return mObject; }

    void Execute() override
    {
        if (mObject != nullptr && mMethod != nullptr)
            (mObject->*mMethod)();
    }

private:
    T* mObject = nullptr;
    Method mMethod = nullptr;
};

} // namespace Velmor::Core
