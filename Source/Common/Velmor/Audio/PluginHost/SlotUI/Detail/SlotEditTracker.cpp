#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotEditTracker.h"

namespace Velmor::Audio::PluginHost::Detail
{

void CSlotEditTracker::BeginEdit()
{
    std::lock_guard<std::mutex> lock(mLock);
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
    return before <= 1 && mTrackUndo;
}

void CSlotEditTracker::ChangeSignalled()
{
    // Changes that came while the signal waited were covered by it.
    std::lock_guard<std::mutex> lock(mLock);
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
    mEditCount = 0;
    mChanged = false;
}

} // namespace Velmor::Audio::PluginHost::Detail
