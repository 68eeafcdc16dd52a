#include "Velmor/System/Timers/CTimerSerializer.h"

#include <algorithm>
#include <numeric>

namespace Velmor::System
{

namespace
{
constexpr int kGranularityMs = 10;

int RoundPeriod(int periodMs)
{
    const int atLeast = std::max(periodMs, kGranularityMs);
    return ((atLeast + kGranularityMs - 1) / kGranularityMs) * kGranularityMs;
}
} // namespace

CTimerSerializer::CTimerSerializer(ITimerProvider* provider, bool enabled)
    : mCursor(mEntries.end()), mProvider(provider), mEnabled(enabled)
{
}

CTimerSerializer::~CTimerSerializer()
{
    // A registration left behind would tick a dead object.
    if (mEnabled && mBasePeriod != -1 && mProvider)
        mProvider->StopTimer(this, false);
}

void CTimerSerializer::Execute()
{
    const int base = mBasePeriod;
    if (base <= 0)
        return;
    mCursor = mEntries.begin();
    while (mCursor != mEntries.end())
    {
        CEntry& entry = *mCursor;
        ++mCursor; // the command may remove this entry or the next one
        entry.elapsed += base;
        if (entry.elapsed >= entry.period)
        {
            entry.elapsed = 0;
            if (entry.command)
                entry.command->Execute();
        }
    }
}

void CTimerSerializer::StartTimer(int periodMs, Core::ICommand* command)
{
    if (!command)
        return;
    const int period = RoundPeriod(periodMs);
    mEntries.push_back({command, 0, period});
    SetBasePeriod(mBasePeriod == -1 ? period : std::gcd(mBasePeriod, period));
}

void CTimerSerializer::StopTimer(Core::ICommand* command, bool destroy)
{
    if (!command)
        return;
    const auto found = std::find_if(mEntries.begin(), mEntries.end(),
                                    [command](const CEntry& entry) { return entry.command == command; });
    const bool removed = found != mEntries.end();
    if (removed)
    {
        if (mCursor == found)
            ++mCursor;
        mEntries.erase(found);
    }
    if (destroy)
        delete command;
    if (!removed)
        return;

    if (mEntries.empty())
    {
        if (mProvider)
            mProvider->StopTimer(this, false);
        mBasePeriod = -1;
        return;
    }
    int base = 0;
    for (const CEntry& entry : mEntries)
        base = std::gcd(base, entry.period);
    SetBasePeriod(std::max(base, kGranularityMs));
}

void CTimerSerializer::SetBasePeriod(int basePeriod)
{
    if (basePeriod == mBasePeriod)
        return;
    mBasePeriod = basePeriod;
    if (mEnabled)
    {
        // Re-arm at the new period.
        SetEnabled(false);
        SetEnabled(true);
    }
}

void CTimerSerializer::SetEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    mEnabled = enabled;
    if (mProvider)
    {
        if (enabled && mBasePeriod != -1)
            mProvider->StartTimer(mBasePeriod, this);
        else
            mProvider->StopTimer(this, false);
    }
    mEnabledChanged.Notify();
}

bool CTimerSerializer::IsEnabled() const
{
    return mEnabled;
}

Core::IEventProvider* CTimerSerializer::GetEnabledChangedEventProvider()
{
    return &mEnabledChanged;
}

void CTimerSerializer::ResetElapsedTimes()
{
    for (CEntry& entry : mEntries)
        entry.elapsed = 0;
}

void CTimerSerializer::SetTimerProvider(ITimerProvider* provider)
{
    const bool wasEnabled = mEnabled;
    SetEnabled(false);
    mProvider = provider;
    SetEnabled(wasEnabled);
}

} // namespace Velmor::System
