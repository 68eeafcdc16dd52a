#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IEnable.h"
#include "Velmor/Core/IRefreshTime.h"

namespace Velmor::System
{
class ITimerProvider;
}

namespace Velmor::AppEngine
{

/** TIMER: notifies its elapsed event on every tick of the model's timer provider while enabled.
    A period of 0 or less never runs: the timer waits for a positive one (a message loop would
    run a 0 period on every pass). */
class CAppEngineTimer final : public Core::IRefreshTime, public Core::IEnable, public Core::ICommand
{
public:
    explicit CAppEngineTimer(System::ITimerProvider* provider) : mProvider(provider) {}
    ~CAppEngineTimer() override;
    CAppEngineTimer(const CAppEngineTimer&) = delete;
    CAppEngineTimer& operator=(const CAppEngineTimer&) = delete;

    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return mPeriod; }
    Core::IEventProvider& GetElapsedEvent() { return mElapsed; }
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return mEnabled; }
    Core::IEventProvider* GetEnabledChangedEventProvider() override { return &mEnabledChanged; }
    /** A tick. */
    void Execute() override { mElapsed.Notify(); }
    bool IsRunning() const { return mRunning; }

private:
    void Restart();

    System::ITimerProvider* mProvider;
    Core::CEventProvider mEnabledChanged;
    Core::CEventProvider mElapsed;
    int mPeriod = 0;
    bool mEnabled = false;
    bool mRunning = false;
};

} // namespace Velmor::AppEngine
