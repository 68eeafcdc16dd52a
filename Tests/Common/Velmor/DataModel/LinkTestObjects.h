/*
 * Small helpers that tests drive by hand in place of real values, listeners, timers and clocks.
 * The number and the timer count the calls that reach them, even those without effect, so a test
 * can compare calls made with events raised. A callback can serve as a listener or as the timer's
 * command.
 */
#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureValue.h"
#include "Velmor/System/Timers/CPreciseCPUWatch.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <cstdint>
#include <functional>
#include <limits>

namespace Velmor::DataModel::Testing
{

/** A number with gesture state, limited to a range, that counts what reaches it. */
class CTestNumber final : public TICaptureValue<double>
{
public:
    explicit CTestNumber(double value = 0.0, double min = -std::numeric_limits<double>::infinity(),
                         double max = std::numeric_limits<double>::infinity())
        : mValue(value), mMin(min), mMax(max)
    {
    }

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mChanged; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBegin; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEnd; }
    double GetValue() const override { return mValue; }
    bool IsCapturing() const override { return mCapturing; }

    void SetValue(double value) override
    {
        ++writes;
        // Limited before the comparison: with a range of 0 to 10 and a value of 10, writing 12
        // becomes 10, raises writes and notifies nobody. The constructor's starting value is not
        // limited.
        value = value < mMin ? mMin : (value > mMax ? mMax : value);
        if (value == mValue)
            return;
        mValue = value;
        mChanged.Notify();
    }

    void BeginCapture() override
    {
        ++begins;
        if (mCapturing)
            return;
        // Set before notifying, so a listener that asks IsCapturing gets true. A repeated begin
        // raises only the counter.
        mCapturing = true;
        mBegin.Notify();
    }

    void EndCapture() override
    {
        ++ends;
        if (!mCapturing)
            return;
        mCapturing = false;
        mEnd.Notify();
    }

    int writes = 0;
    int begins = 0;
    int ends = 0;

private:
    double mValue;
    double mMin;
    double mMax;
    bool mCapturing = false;
    Core::CEventProvider mChanged;
    Core::CEventProvider mBegin;
    Core::CEventProvider mEnd;
};

/** Runs a function on every notification. */
class CCallback final : public Core::ICommand
{
public:
    explicit CCallback(std::function<void()> run = {}) : mRun(std::move(run)) {}
    void Execute() override
    {
        // Raised before the function runs, so the function already sees the new count.
        ++count;
        if (mRun)
            mRun();
    }
    int count = 0;

private:
    std::function<void()> mRun;
};

/** A timer provider whose one timer the test fires by hand. */
class CManualTimer final : public System::ITimerProvider
{
public:
    void StartTimer(int periodMs, Core::ICommand* command) override
    {
        ++starts;
        period = periodMs;
        running = command;
    }

    void StopTimer(Core::ICommand* command, bool destroy) override
    {
        ++stops;
        // Forgotten before a possible delete, so Fire cannot run this command once it is gone.
        // Stopping a different command leaves the timer running.
        if (command == running)
            running = nullptr;
        if (destroy)
            delete command;
    }

    void Fire()
    {
        if (running != nullptr)
            running->Execute();
    }

    Core::ICommand* running = nullptr;
    int period = 0;
    int starts = 0;
    int stops = 0;
};

/** A tick counter moved by hand, in milliseconds. */
struct SManualClock
{
    // One counter for the whole program, kept from test to test, so rely on differences and not on
    // the starting value.
    static inline uint64_t ticks = 1000;
    static uint64_t Now() { return ticks; }
    // The real watch does the conversion, so the counter holds its ticks, not milliseconds.
    static void Advance(double ms) { ticks += System::CPreciseCPUWatch().MillisecondsToTicks(ms); }
};

} // namespace Velmor::DataModel::Testing
