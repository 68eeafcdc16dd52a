#pragma once

#include "Velmor/Core/Commands/ICommand.h"

namespace Velmor::Core
{

/** A command bound to a const object and one of its const member functions. Owns nothing. */
template <class T>
class TConstCommand : public ICommand
{
public:
    using Method = void (T::*)() const;

    TConstCommand() = default;
    TConstCommand(const T* object, Method method) : mObject(object), mMethod(method) {}

    void Set(const T* object, Method method)
    {
        mObject = object;
        mMethod = method;
    }
    const T* GetObject() const { return mObject; }

    void Execute() override
    {
        if (mObject != nullptr && mMethod != nullptr)
            (mObject->*mMethod)();
    }

private:
    const T* mObject = nullptr;
    Method mMethod = nullptr;
};

} // namespace Velmor::Core
