/*
 * Turns MIDI bank selects and program changes into a pending bank and program, and maps these to
 * preset indices and back. Receive collects the two halves of a bank number and combines them when
 * a program change arrives. TakePending then hands the pair over once, through atomics and pending
 * bits instead of a lock. The two static functions use the same bank starts, which must be in
 * ascending order.
 */
#include "Velmor/Audio/Plugin/Detail/CProgramChangeTracker.h"

#include "Velmor/Audio/MIDI/IMIDIEvent.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"

namespace Velmor::Audio::Plugin::Detail
{

void CProgramChangeTracker::Receive(const MIDI::IConstMIDIEvent& event, int listenedChannel) noexcept
{
    if (listenedChannel == -1 || (listenedChannel != 0 && listenedChannel != MIDI::GetChannel(event)))
        return;
    const int type = MIDI::GetMessageType(event);
    if (type == MIDI::kMIDIProgramChange)
    {
        mProgram.store(MIDI::GetProgramNumber(event));
        // Without a new bank select the bank stays as last received or set by SetBank.
        if (mPending.Take(kBankPending) != 0)
        {
            const int msb = mBankMSB.load();
            const int lsb = mBankLSB.load();
            // Halves 1 and 2 give bank 130, while a lone half is the bank itself: 3 gives 3, not
            // 384. Both return to -1 so that they do not mix with the next select.
            mBank.store(msb == -1 ? lsb : (lsb == -1 ? msb : msb * 128 + lsb));
            mBankMSB.store(-1);
            mBankLSB.store(-1);
        }
        // Set last, so that whoever takes the bit finds program and bank already stored.
        mPending.Set(kProgramPending);
    }
    else if (type == MIDI::kMIDIControlChange)
    {
        mPending.Clear(kProgramPending);
        const int number = MIDI::GetControllerNumber(event);
        if (number == 0)
        {
            mBankMSB.store(MIDI::GetControllerValue(event));
            mPending.Set(kBankPending);
        }
        else if (number == 32)
        {
            mBankLSB.store(MIDI::GetControllerValue(event));
            mPending.Set(kBankPending);
        }
    }
}

bool CProgramChangeTracker::TakePending(int& bank, int& program) noexcept
{
    if (mPending.Take(kProgramPending) == 0)
        return false;
    bank = mBank.load();
    program = mProgram.load();
    return true;
}

int CProgramChangeTracker::FindPresetIndex(int bank, int program, int factoryCount, int userCount,
                                           const std::vector<int>& bankStarts) noexcept
{
    if (bank < 0 || program < 0)
        return -1;
    int start = 0;
    int end = 0;
    if (bank == 0)
        end = factoryCount;
    else
    {
        const int banks = static_cast<int>(bankStarts.size());
        if (bank <= banks)
        {
            start = bankStarts[static_cast<size_t>(bank - 1)];
            end = bank == banks ? factoryCount + userCount : bankStarts[static_cast<size_t>(bank)];
        }
    }
    // With 10 factory and 5 user presets and starts {10, 13}, bank 1 program 2 gives 12, but
    // program 3 reaches the end 13 and gives -1. An unknown bank has an empty range, so no program
    // fits.
    const int index = start + program;
    return index < end ? index : -1;
}

int CProgramChangeTracker::FindBankOf(int index, int factoryCount, int userCount,
                                      const std::vector<int>& bankStarts) noexcept
{
    if (index < factoryCount || index - factoryCount >= userCount)
        return 0;
    // Counts the starts at or below the index: with starts {10, 13}, index 12 is in bank 1 and 14
    // in bank 2.
    int bank = 0;
    while (bank < static_cast<int>(bankStarts.size()) && bankStarts[static_cast<size_t>(bank)] <= index)
        ++bank;
    return bank;
}

} // namespace Velmor::Audio::Plugin::Detail
