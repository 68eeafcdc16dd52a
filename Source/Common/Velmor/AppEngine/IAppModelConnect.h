#pragma once

namespace Velmor::Runtime
{
class IDynamicObject;
}
namespace Velmor::System
{
class IThreadInvoker;
class ITimerProvider;
} // namespace Velmor::System

namespace Velmor::AppEngine
{

/** What a custom action sees of the model being built when it connects to its objects. */
class IAppModelConnect
{
public:
    /** Null when absent. */
    virtual Runtime::IDynamicObject* FindObject(const char* id) = 0;
    virtual System::IThreadInvoker* GetThreadInvoker() = 0;
    virtual System::ITimerProvider* GetTimerProvider() = 0;
    virtual ~IAppModelConnect() = default;
};

} // namespace Velmor::AppEngine
