#pragma once

#include "Velmor/System/Sync/CChangeBits.h"

#include <atomic>
#include <vector>

namespace Velmor::Audio::MIDI
{
class IConstMIDIEvent;
} // namespace Velmor::Audio::MIDI

namespace Velmor::Audio::Plugin::Detail
{

/** MIDI bank selects and program changes as the audio thread receives them, taken later on the
    loop, and the mapping of a bank and program to a preset index. Banks are numbered over the
    presets list: bank 0 is the factory presets, bank n the n-th folder start of the user presets
    (bankStarts holds each user bank's first index over the whole list). */
class CProgramChangeTracker final
{
public:
    /** [audio thread] Follows one event when it comes on the listened channel (-1: none, 0: any):
        a bank select (controller 0 or 32) waits for the next program change, any other control
        change withdraws a program change not yet taken. */
    void Receive(const MIDI::IConstMIDIEvent& event, int listenedChannel) noexcept;
    /** True, once, for a program change received since the last call; bank and program are then
        the program's. */
    bool TakePending(int& bank, int& program) noexcept;

    int GetBank() const noexcept { return mBank.load(std::memory_order_relaxed); }
    void SetBank(int bank) noexcept { mBank.store(bank); }

    /** The preset index of program in bank, or -1 when the bank has no such program. */
    static int FindPresetIndex(int bank, int program, int factoryCount, int userCount,
                               const std::vector<int>& bankStarts) noexcept;
    /** The bank holding the preset at index (0 outside the user presets). */
    static int FindBankOf(int index, int factoryCount, int userCount, const std::vector<int>& bankStarts) noexcept;

private:
    enum : System::CChangeBits::Bits
    {
        kProgramPending = 1, // a program change waits to be carried out
        kBankPending = 2     // a bank select waits for its program change
    };

    // Written by the audio thread and by the presets.
    std::atomic<int> mBank{0};
    std::atomic<int> mBankMSB{-1};
    std::atomic<int> mBankLSB{-1};
    std::atomic<int> mProgram{-1};
    System::CChangeBits mPending; // set and withdrawn on the audio thread, the program taken on the loop
};

} // namespace Velmor::Audio::Plugin::Detail
