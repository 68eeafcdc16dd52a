/*
 * Connects a slot's commands to a hosted processor's parameters and bypass, and keeps the edit
 * state that decides when the model has work to do. That state is a count of open gestures, a
 * changed flag and the undo setting, all guarded by one mutex. With undo tracked, the flag stays
 * set until TakeGesture takes it after the last gesture; without it, ChangeSignalled clears the
 * flag after each signal.
 */
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotEditTracker.h"

#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

namespace Velmor::Audio::PluginHost::Detail
{

void ListenToHostedEdits(Plugin::IAudioProcessor& processor, const SHostedEditCommands& commands, bool listen)
{
    auto& params = processor.GetParams();
    for (int i = 0; i < params.GetCount(); ++i)
    {
        DataModel::ICaptureParam& param = params.GetItem(i);
        if (listen)
        {
            param.GetBeginCaptureEventProvider()->AddListener(commands.beginEdit);
            param.GetValueChangedEventProvider()->AddListener(commands.valueChanged);
            param.GetEndCaptureEventProvider()->AddListener(commands.endEdit);
        }
        else
        {
            // Listeners are purged by address, so stopping needs the same command objects that
            // were passed when starting.
            param.GetBeginCaptureEventProvider()->PurgeListener(&commands.beginEdit);
            param.GetValueChangedEventProvider()->PurgeListener(&commands.valueChanged);
            param.GetEndCaptureEventProvider()->PurgeListener(&commands.endEdit);
        }
    }
    if (Core::IEventProvider* bypass = processor.GetBypassChangedEvent(); bypass != nullptr)
    {
        if (listen)
            bypass->AddListener(commands.bypassChanged);
        else
            bypass->PurgeListener(&commands.bypassChanged);
    }
}

void CSlotEditTracker::BeginEdit()
{
    std::lock_guard<std::mutex> lock(mLock);
    // A count rather than a flag, since gestures on several parameters can overlap.
    ++mEditCount;
}

bool CSlotEditTracker::ValueChanged()
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mChanged)
        return false;
    mChanged = true;
    return true;
}

bool CSlotEditTracker::EndEdit()
{
    std::lock_guard<std::mutex> lock(mLock);
    const int before = mEditCount;
    if (mEditCount > 0)
        --mEditCount;
    // With two gestures open, the first end sees 2 and answers false, the second sees 1 and may
    // answer true. An end without a begin leaves the count at 0 and is treated like a last one.
    return before <= 1 && mTrackUndo;
}

void CSlotEditTracker::ChangeSignalled()
{
    // Changes that came while the signal waited were covered by it.
    std::lock_guard<std::mutex> lock(mLock);
    // With undo tracked the flag must survive the signal, or TakeGesture would find nothing to
    // record.
    if (!mTrackUndo)
        mChanged = false;
}

bool CSlotEditTracker::TakeGesture()
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mEditCount != 0)
    {
        mChanged = false;
        return false;
    }
    if (!mChanged)
        return false;
    mChanged = false;
    return true;
}

void CSlotEditTracker::SetTrackUndo(bool track)
{
    std::lock_guard<std::mutex> lock(mLock);
    mTrackUndo = track;
}

bool CSlotEditTracker::ToggleTrackUndo()
{
    std::lock_guard<std::mutex> lock(mLock);
    mTrackUndo = !mTrackUndo;
    return mTrackUndo;
}

bool CSlotEditTracker::IsTrackingUndo() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mTrackUndo;
}

void CSlotEditTracker::Reset()
{
    std::lock_guard<std::mutex> lock(mLock);
    // The undo setting is left alone, as it belongs to the slot and not to the plug-in that went.
    mEditCount = 0;
    mChanged = false;
}

} // namespace Velmor::Audio::PluginHost::Detail
