#pragma once

#include "Velmor/Audio/MIDI/IMIDIEvent.h"

namespace Velmor::Audio::MIDI
{

/** The framework's unit of MIDI, a small value kept by value in pre-reserved arrays: four
    message bytes (all 0), a size (3) and a time in samples (0.0). */
class CMIDIEvent final : public virtual IMIDIEvent
{
public:
    CMIDIEvent() noexcept = default;
    CMIDIEvent(const CMIDIEvent& other) noexcept = default;
    /** Copies the size, the time and all four bytes, valid or not. */
    explicit CMIDIEvent(const IConstMIDIEvent& other) noexcept;
    CMIDIEvent& operator=(const CMIDIEvent& other) noexcept = default;
    CMIDIEvent& operator=(const IConstMIDIEvent& other) noexcept;
    ~CMIDIEvent() override = default;

    int GetSize() const noexcept override { return mSize; }
    const std::uint8_t* GetData() const noexcept override { return mData; }
    double GetTime() const noexcept override { return mTime; }
    void SetSize(int size) noexcept override { mSize = size; }
    std::uint8_t* GetData() noexcept override { return mData; }
    void SetTime(double time) noexcept override { mTime = time; }

private:
    std::uint8_t mData[4] = {0, 0, 0, 0};
    int mSize = 3;
    double mTime = 0.0;
};

} // namespace Velmor::Audio::MIDI
