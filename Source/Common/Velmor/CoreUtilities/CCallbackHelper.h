#pragma once

namespace Velmor::Core
{
class ICommand;
class IEventProvider;
} // namespace Velmor::Core

namespace Velmor::CoreUtilities
{

/** Scopes one listener registration to its own lifetime: adds the callback to the provider when
    built, purges it when destroyed. Owns neither; the provider must outlive the helper. */
class CCallbackHelper
{
public:
    CCallbackHelper(Core::IEventProvider& provider, Core::ICommand* callback);
    virtual ~CCallbackHelper();
    CCallbackHelper(const CCallbackHelper&) = delete;
    CCallbackHelper& operator=(const CCallbackHelper&) = delete;

private:
    Core::IEventProvider* mProvider;
    Core::ICommand* mCallback;
};

} // namespace Velmor::CoreUtilities
