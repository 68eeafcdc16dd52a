#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IEnable.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Commands/TArgCommandWrapper.h"
#include "Velmor/DataModel/IDisconnectAndPause.h"

#include <memory>
#include <vector>

namespace Velmor::DataModel
{

/** Keeps several targets in step with several sources of one kind: a change of any source
    makes the link compute one value from all sources (Update, per kind) and write it to the
    targets; edit gestures on the sources are repeated on the targets. An object may be both a
    source and a target.

    Sources and targets are borrowed and must outlive the link or be disconnected first. A new
    link does nothing until enabled. Runs on the thread that changes the sources; the guards
    only stop re-entrant updates. */
template <class TSource, class TTarget>
class TMultipleCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
    TMultipleCaptureObjectLink() = default;
    TMultipleCaptureObjectLink(const TMultipleCaptureObjectLink&) = delete;
    TMultipleCaptureObjectLink& operator=(const TMultipleCaptureObjectLink&) = delete;

    ~TMultipleCaptureObjectLink() override
    {
        TMultipleCaptureObjectLink::SetEnabled(false);
        RemoveSourceListeners();
    }

    bool IsEnabled() const override { return mEnabled; }
    Core::IEventProvider* GetEnabledChangedEventProvider() override { return &mEnabledChanged; }

    /** Turning off ends no gesture. */
    void SetEnabled(bool enabled) override
    {
        const bool changed = enabled != mEnabled;
        if (enabled && !mEnabled)
        {
            mEnabled = true;
            if (!mPaused && AnySourceCapturing())
            {
                mSourceCaptured = true;
                ForwardCapture(nullptr, true);
            }
            if (!mUpdateOnlyOnSourceChange && !mPaused)
                GuardedUpdate(nullptr);
        }
        mEnabled = enabled;
        if (changed)
            mEnabledChanged.Notify();
    }

    /** Resuming an enabled link turns it off and on again (two enabled-changed events). */
    void Pause(bool paused) override
    {
        if (paused == mPaused)
            return;
        mPaused = paused;
        if (!paused && mEnabled)
        {
            SetEnabled(false);
            SetEnabled(true);
        }
    }

    void Disconnect() override
    {
        mTargets.clear();
        DisconnectSources();
    }

    void AddSource(TSource* source)
    {
        if (source == nullptr)
            return;
        auto item = std::make_unique<CItem>(this, source);
        source->GetBeginCaptureEventProvider()->AddListener(&item->beginCapture);
        source->GetEndCaptureEventProvider()->AddListener(&item->endCapture);
        source->GetValueChangedEventProvider()->AddListener(&item->valueChanged);
        mSources.push_back(std::move(item));
        OnSourceAdded();
        if (mEnabled && !mPaused && !mUpdateOnlyOnSourceChange)
            GuardedUpdate(source);
    }

    void AddTarget(TTarget* target)
    {
        mTargets.push_back(target);
        if (mEnabled && !mPaused && !mUpdateOnlyOnSourceChange)
            GuardedUpdate(nullptr);
    }

    void DisconnectSources()
    {
        RemoveSourceListeners();
        OnSourcesDisconnected();
    }

    /** When on, only source changes update the targets: enabling, settings and new sources or
        targets leave them as they are. */
    void SetUpdateOnlyOnSourceChange(bool only) noexcept { mUpdateOnlyOnSourceChange = only; }
    bool IsUpdateOnlyOnSourceChange() const noexcept { return mUpdateOnlyOnSourceChange; }
    void SetCaptureForwarding(bool forward) noexcept { mCaptureForwarding = forward; }
    bool IsCaptureForwarding() const noexcept { return mCaptureForwarding; }
    bool IsPaused() const noexcept { return mPaused; }
    /** Whether a source is inside an edit gesture, as the link last heard. */
    bool IsSourceCaptured() const noexcept { return mSourceCaptured; }

    int GetSourceCount() const noexcept { return static_cast<int>(mSources.size()); }
    TSource* GetSource(int index) const { return mSources[static_cast<size_t>(index)]->source; }
    int GetTargetCount() const noexcept { return static_cast<int>(mTargets.size()); }
    TTarget* GetTarget(int index) const { return mTargets[static_cast<size_t>(index)]; }

protected:
    /** Computes the value from all sources and writes the targets; source is the one whose
        change triggered it, or null. */
    virtual void Update(TSource* source) = 0;
    virtual void OnSourceAdded() {}
    virtual void OnSourcesDisconnected() {}

    /** For the settings of each kind: an update unless only source changes may update. */
    void UpdateAfterSettingChange()
    {
        if (mEnabled && !mUpdateOnlyOnSourceChange)
            Update(nullptr);
    }

    virtual void OnSourceValueChanged(TSource* source)
    {
        if (mPaused || !mEnabled || mUpdating)
            return;
        GuardedUpdate(source);
    }

    virtual void OnSourceBeginCapture(TSource* source)
    {
        if (mPaused || !mEnabled)
            return;
        mSourceCaptured = true;
        ForwardCapture(source, true);
    }

    virtual void OnSourceEndCapture(TSource* source)
    {
        if (mPaused || !mEnabled)
            return;
        mSourceCaptured = false;
        ForwardCapture(source, false);
    }

private:
    using Command = Core::TArgCommand<TMultipleCaptureObjectLink, TSource*>;
    using BoundCommand = Core::TArgCommandWrapper<Command>;

    struct CItem
    {
        CItem(TMultipleCaptureObjectLink* link, TSource* object)
            : source(object),
              valueChanged(Command(link, &TMultipleCaptureObjectLink::OnSourceValueChanged), object, false),
              beginCapture(Command(link, &TMultipleCaptureObjectLink::OnSourceBeginCapture), object, false),
              endCapture(Command(link, &TMultipleCaptureObjectLink::OnSourceEndCapture), object, false)
        {
        }
        TSource* source;
        BoundCommand valueChanged;
        BoundCommand beginCapture;
        BoundCommand endCapture;
    };

    void GuardedUpdate(TSource* source)
    {
        if (mUpdating)
            return;
        mUpdating = true;
        Update(source);
        mUpdating = false;
    }

    bool AnySourceCapturing() const
    {
        for (const auto& item : mSources)
        {
            if (item->source->IsCapturing())
                return true;
        }
        return false;
    }

    // A target that is the source itself is skipped: it is already in (or out of) its gesture.
    void ForwardCapture(TSource* source, bool begin)
    {
        if (!mCaptureForwarding || mForwarding)
            return;
        mForwarding = true;
        for (TTarget* target : mTargets)
        {
            if (target == nullptr || static_cast<TSource*>(target) == source)
                continue;
            if (begin && !target->IsCapturing())
                target->BeginCapture();
            else if (!begin && target->IsCapturing())
                target->EndCapture();
        }
        mForwarding = false;
    }

    void RemoveSourceListeners()
    {
        for (const auto& item : mSources)
        {
            item->source->GetValueChangedEventProvider()->PurgeListener(&item->valueChanged);
            item->source->GetBeginCaptureEventProvider()->PurgeListener(&item->beginCapture);
            item->source->GetEndCaptureEventProvider()->PurgeListener(&item->endCapture);
        }
        mSources.clear();
    }

    std::vector<std::unique_ptr<CItem>> mSources;
    std::vector<TTarget*> mTargets;
    bool mEnabled = false;
    bool mPaused = false;
    bool mUpdateOnlyOnSourceChange = false;
    bool mUpdating = false;
    bool mForwarding = false;
    Core::CEventProvider mEnabledChanged;
    bool mCaptureForwarding = true;
    bool mSourceCaptured = false;
};

} // namespace Velmor::DataModel
