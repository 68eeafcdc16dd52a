/*
 * Serves many timers through one registration with the underlying provider, which ticks at the
 * greatest common divisor of their periods. Each tick adds that base period to the entries'
 * elapsed times and runs those that are due. Woken entries have no period while a wake invoker is
 * set: Wake posts a run to the invoker, and RunWoken executes them, or defers them through the
 * provider when the last run was too recent. Ticks and woken runs share mCursor, which stands at
 * the end of the list when no walk is in progress.
 */
#include "Velmor/System/Timers/CTimerSerializer.h"

#include "Velmor/System/Threads/IThreadInvoker.h"
#include "Velmor/System/Timers/TWokenRun.h"

#include <algorithm>
#include <chrono>
#include <numeric>

namespace Velmor::System
{

namespace
{
constexpr int kGranularityMs = 10;

// Rounds up to a multiple of the granularity, at least one: 3 gives 10, 16 gives 20, 20 stays 20.
// The divisor of such periods is therefore itself at least 10.
int RoundPeriod(int periodMs)
{
    const int atLeast = std::max(periodMs, kGranularityMs);
    return ((atLeast + kGranularityMs - 1) / kGranularityMs) * kGranularityMs;
}
} // namespace

/** One run of the woken commands, posted by a wake. */
class CTimerSerializer::CWokenRun final : public TWokenRun<Core::ICommand, SWakeState>
{
public:
    using TWokenRun::TWokenRun;
    void Execute() override
    {
        if (CTimerSerializer* owner = Take())
            owner->RunWoken();
    }
};

CTimerSerializer::CTimerSerializer(ITimerProvider* provider, bool enabled)
    : mCursor(mEntries.end()), mWake(std::make_shared<SWakeState>()), mProvider(provider), mEnabled(enabled)
{
    mWake->owner = this;
}

CTimerSerializer::~CTimerSerializer()
{
    // Posted runs share the wake state and may still be queued at the invoker; without an owner
    // they do nothing.
    mWake->owner = nullptr;
    StopDeferredRun();
    // A registration left behind would tick a dead object.
    if (mEnabled && mBasePeriod != -1 && mProvider)
        mProvider->StopTimer(this, false);
}

void CTimerSerializer::Execute()
{
    // Copied because a command may start or stop timers and so change mBasePeriod during the walk,
    // while this tick stands for the old period. With periods 20 and 30 the base is 10, so the
    // entries run on every second and every third tick.
    const int base = mBasePeriod;
    if (base <= 0)
        return;
    mCursor = mEntries.begin();
    while (mCursor != mEntries.end())
    {
        CEntry& entry = *mCursor;
        ++mCursor; // the command may remove this entry or the next one
        if (entry.woken && mWakeInvoker != nullptr)
            continue;
        entry.elapsed += base;
        if (entry.elapsed >= entry.period)
        {
            // Reset before the command runs, since the command may remove its own entry and leave
            // this reference dangling.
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
    // A new timer can only keep or shorten the base: 20 joined by 30 gives 10. -1 means that
    // nothing periodic is registered.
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
        // A command may stop the entry that the walk would visit next; the cursor moves past it
        // before the erase makes it invalid.
        if (mCursor == found)
            ++mCursor;
        mEntries.erase(found);
    }
    // Happens even when the command was not registered, so the caller must not use it afterwards.
    if (destroy)
        delete command;
    if (!removed)
        return;

    UpdateBasePeriod();
}

// Computes the base anew, as a removal can lengthen it: with 20 and 30 at base 10, removing 30
// gives 20. The start value 0 is neutral for gcd and remains when no entry needs ticks.
void CTimerSerializer::UpdateBasePeriod()
{
    int base = 0;
    for (const CEntry& entry : mEntries)
        if (!entry.woken || mWakeInvoker == nullptr)
            base = std::gcd(base, entry.period);
    if (base == 0)
    {
        // Nothing periodic: the underlying timer stops.
        if (mProvider && mEnabled && mBasePeriod != -1)
            mProvider->StopTimer(this, false);
        mBasePeriod = -1;
        return;
    }
    SetBasePeriod(std::max(base, kGranularityMs));
}

void CTimerSerializer::StartWokenTimer(Core::ICommand* command)
{
    if (!command)
        return;
    mEntries.push_back({command, 0, kWokenFallbackPeriodMs, true});
    // Without a wake invoker the entry is ticked like a periodic one.
    if (mWakeInvoker == nullptr)
        SetBasePeriod(mBasePeriod == -1 ? kWokenFallbackPeriodMs : std::gcd(mBasePeriod, kWokenFallbackPeriodMs));
}

void CTimerSerializer::SetWakeInvoker(IThreadInvoker* invoker, int spacingMs)
{
    mWakeInvoker = invoker;
    mWokenSpacingMs = std::max(0, spacingMs);
    // Setting or clearing the invoker takes the woken entries out of the base period or brings
    // them back.
    UpdateBasePeriod();
}

void CTimerSerializer::Wake()
{

    // The flag merges wakes: while one run is pending, further calls post nothing.
    if (mWakeInvoker == nullptr || mWake->pending.exchange(true, std::memory_order_seq_cst))
        return;
    auto* run = new CWokenRun(mWake);
    if (!mWakeInvoker->Post(run, true))
    {
        // A refused run still belongs to this side. Clearing the flag lets the next wake try
        // again; left set, it would block all later ones.
        delete run;
        mWake->pending.store(false, std::memory_order_seq_cst);
    }
}

void CTimerSerializer::CDeferredRun::Execute()
{
    // The provider's timer says the spacing is over, whatever clock it keeps.
    mOwner.StopDeferredRun();
    // When disabled or inside a walk, the run goes back through Wake, and RunWoken decides again.
    if (!mOwner.mEnabled || mOwner.mCursor != mOwner.mEntries.end())
    {
        mOwner.Wake();
        return;
    }
    using namespace std::chrono;
    mOwner.mLastWokenRunMs = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    mOwner.RunWokenNow();
}

void CTimerSerializer::StopDeferredRun()
{
    if (!mDeferred)
        return;
    mDeferred = false;
    if (mProvider)
        mProvider->StopTimer(&mDeferredRun, false);
}

void CTimerSerializer::RunWoken()
{
    // Nothing is lost while disabled, because SetEnabled wakes again when woken entries exist.
    if (!mEnabled || mDeferred)
        return; // a deferred run takes this wake too
    if (mCursor != mEntries.end())
    {
        // Inside a tick (a command ran a loop of its own): the run comes again after it.
        Wake();
        return;
    }
    using namespace std::chrono;
    const long long now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // With the last run at 1000 ms, a spacing of 16 and now at 1010, 6 ms remain and the run is
    // deferred; from 1016 on it runs at once. A last time of 0 counts as no earlier run.
    const long long wait = mLastWokenRunMs + mWokenSpacingMs - now;
    if (mWokenSpacingMs > 0 && mLastWokenRunMs != 0 && wait > 0 && mProvider)
    {
        mDeferred = true;
        mProvider->StartTimer(static_cast<int>(wait), &mDeferredRun);
        return;
    }
    mLastWokenRunMs = now;
    RunWokenNow();
}

void CTimerSerializer::RunWokenNow()
{
    ++mWokenRuns;
    mCursor = mEntries.begin();
    while (mCursor != mEntries.end())
    {
        CEntry& entry = *mCursor;
        ++mCursor; // the command may remove this entry or the next one
        if (entry.woken && entry.command)
            entry.command->Execute();
    }
}

void CTimerSerializer::SetBasePeriod(int basePeriod)
{
    if (basePeriod == mBasePeriod)
        return;
    // Stored before the toggle below, because SetEnabled starts the provider's timer with this
    // value. mRearming keeps the toggle from posting a wake.
    mBasePeriod = basePeriod;
    if (mEnabled)
    {
        // Re-arm at the new period.
        mRearming = true;
        SetEnabled(false);
        SetEnabled(true);
        mRearming = false;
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
    // What changed while disabled shows once enabled.
    if (enabled && !mRearming &&
        std::any_of(mEntries.begin(), mEntries.end(), [](const CEntry& entry) { return entry.woken; }))
        Wake();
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
    // The periods start over, so a timer of 30 at base 10 is next due on the third tick from here.
    for (CEntry& entry : mEntries)
        entry.elapsed = 0;
}

void CTimerSerializer::SetTimerProvider(ITimerProvider* provider)
{
    // The deferred run is registered with the old provider, so it is withdrawn there and replaced
    // by a wake.
    const bool deferred = mDeferred;
    StopDeferredRun();
    if (deferred)
        Wake();
    const bool wasEnabled = mEnabled;
    // Disabling comes before the exchange so that the old provider drops its registration;
    // enabling then registers with the new one. A serializer that was disabled stays so.
    SetEnabled(false);
    mProvider = provider;
    SetEnabled(wasEnabled);
}

} // namespace Velmor::System
