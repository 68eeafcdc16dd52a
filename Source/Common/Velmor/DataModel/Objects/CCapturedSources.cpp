/*
 * Joins the value and gesture events of several sources into one value command and one begin and
 * end pair. Attach first unhooks what the slot held, then listens to the new source. Each slot's
 * own begin and end commands lead to SetCaptured, which keeps the slot's flag and notifies only
 * when the first gesture starts or the last one ends.
 */
#include "Velmor/DataModel/Objects/CCapturedSources.h"

#include "Velmor/Core/Events/IEventProvider.h"

namespace Velmor::DataModel::Objects
{

// One source's place: its borrowed providers, its gesture flag and the commands that tell its
// gesture events apart from those of other slots.
class CCapturedSources::CSlot
{
public:
    void Bind(CCapturedSources& owner)
    {
        // Done after construction because the array form of new used here default-constructs the
        // slots.
        mOwner = &owner;
        mBegin.Set(this, &CSlot::OnBegin);
        mEnd.Set(this, &CSlot::OnEnd);
    }

    Core::IEventProvider* valueChanged = nullptr;
    Core::IConstCapture* capture = nullptr;
    bool captured = false;
    Core::TCommand<CSlot> mBegin;
    Core::TCommand<CSlot> mEnd;

private:
    void OnBegin() { mOwner->SetCaptured(*this, true); }
    void OnEnd() { mOwner->SetCaptured(*this, false); }

    CCapturedSources* mOwner = nullptr;
};

CCapturedSources::CCapturedSources(int count, Core::ICommand& onValueChanged, Core::CEventProvider& beginCapture,
                                   Core::CEventProvider& endCapture)
    : mOnValueChanged(&onValueChanged),
      mBeginCapture(&beginCapture),
      mEndCapture(&endCapture),
      mCount(count),
      mSlots(new CSlot[count])
{
    for (int i = 0; i < mCount; ++i)
        mSlots[i].Bind(*this);
}

CCapturedSources::~CCapturedSources()
{
    DetachAll();
}

void CCapturedSources::DetachAll()
{
    for (int i = 0; i < mCount; ++i)
        Attach(i, nullptr, nullptr);
}

bool CCapturedSources::IsCapturing() const noexcept
{
    for (int i = 0; i < mCount; ++i)
        if (mSlots[i].captured)
            return true;
    return false;
}

void CCapturedSources::Attach(int index, Core::IEventProvider* valueChanged, Core::IConstCapture* capture)
{
    if (index < 0 || index >= mCount)
        return;
    CSlot& slot = mSlots[index];
    if (slot.capture != nullptr)
    {
        if (slot.valueChanged != nullptr)
            slot.valueChanged->PurgeListener(mOnValueChanged);
        slot.capture->GetBeginCaptureEventProvider()->PurgeListener(&slot.mBegin);
        slot.capture->GetEndCaptureEventProvider()->PurgeListener(&slot.mEnd);
        // A source detached in mid-gesture can no longer report its end, so its gesture is ended
        // here.
        SetCaptured(slot, false);
    }
    slot.valueChanged = valueChanged;
    slot.capture = capture;
    if (capture == nullptr)
        return;
    if (valueChanged != nullptr)
        valueChanged->AddListener(mOnValueChanged);
    capture->GetBeginCaptureEventProvider()->AddListener(&slot.mBegin);
    capture->GetEndCaptureEventProvider()->AddListener(&slot.mEnd);
}

void CCapturedSources::SetCaptured(CSlot& slot, bool captured)
{
    // Read before the flag changes. With two slots in a gesture, ending one leaves IsCapturing
    // true and sends nothing; ending the second makes it false and sends the end event.
    const bool wasCapturing = IsCapturing();
    if (slot.captured == captured)
        return;
    slot.captured = captured;
    if (captured && !wasCapturing)
        mBeginCapture->Notify();
    else if (!captured && wasCapturing && !IsCapturing())
        mEndCapture->Notify();
}

} // namespace Velmor::DataModel::Objects
