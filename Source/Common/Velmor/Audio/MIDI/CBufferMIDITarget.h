#pragma once

#include "Velmor/Audio/MIDI/CMIDIEvent.h"
#include "Velmor/Audio/MIDI/IMIDITarget.h"
#include "Velmor/Containers/IVector.h"
#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TNCDynamicVector.h"

namespace Velmor::Audio::MIDI
{

/** Collects events into a buffer whose capacity is fixed at construction: a full buffer drops
    events rather than grow, so receiving on the audio thread never allocates. The owner hands
    the events on and empties the buffer (Clear) once per block. One thread at a time. */
class CBufferMIDITarget final : public IMIDITarget
{
public:
    using CEvents = Core::TNCDynamicVector<CMIDIEvent, Core::CStepGrowthStrategy>;

    explicit CBufferMIDITarget(int capacity);
    CBufferMIDITarget(const CBufferMIDITarget&) = delete;
    CBufferMIDITarget& operator=(const CBufferMIDITarget&) = delete;
    ~CBufferMIDITarget() override = default;

    /** False, and the event dropped, when the buffer is full. [audio thread] */
    bool ReceiveEvent(const IConstMIDIEvent& event) noexcept override;
    /** Takes as many as fit, in order; false when some were dropped. [audio thread] */
    bool ReceiveEvents(const Containers::IConstVector<IConstMIDIEvent>& events) noexcept override;

    /** The received events in arrival order. */
    const Containers::IConstVector<IConstMIDIEvent>& GetEvents() const noexcept { return mConstView; }
    Containers::IVector<IMIDIEvent>& GetWritableEvents() noexcept { return mView; }
    int GetCount() const noexcept { return mEvents.GetCount(); }
    int GetCapacity() const noexcept { return mCapacity; }
    /** Empties the buffer; the capacity stays. [audio thread] */
    void Clear() noexcept { mEvents.SetSize(0, false); }

private:
    class CConstView final : public Containers::IConstVector<IConstMIDIEvent>
    {
    public:
        explicit CConstView(const CEvents& events) noexcept : mEvents(events) {}
        int GetCount() const override { return mEvents.GetCount(); }
        const IConstMIDIEvent& GetItem(int index) const override { return mEvents[index]; }

    private:
        const CEvents& mEvents;
    };

    class CView final : public Containers::IVector<IMIDIEvent>
    {
    public:
        explicit CView(CEvents& events) noexcept : mEvents(events) {}
        int GetCount() const override { return mEvents.GetCount(); }
        const IMIDIEvent& GetItem(int index) const override { return mEvents[index]; }
        IMIDIEvent& GetItem(int index) override { return mEvents[index]; }

    private:
        CEvents& mEvents;
    };

    CEvents mEvents;
    int mCapacity;
    CConstView mConstView{mEvents};
    CView mView{mEvents};
};

} // namespace Velmor::Audio::MIDI
