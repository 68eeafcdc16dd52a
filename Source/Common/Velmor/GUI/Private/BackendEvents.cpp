/*
 * Answers questions about one backend input when asked, and keeps the count of consecutive clicks.
 * The wheel and key events read from the input they refer to, so that input must outlive them; the
 * mouse event copies its modifiers and buttons but still hands out the native input. A replacement
 * character set by MakeSpecialCharacter takes over both the key and the character that a key event
 * reports.
 */
#include "Velmor/GUI/Private/BackendEvents.h"

#include <cmath>
#include <cstdlib>

namespace Velmor::GUI::Private
{

bool IsModifierSet(std::uint32_t modifiers, EModifierKey key)
{
    // The key's value is the bit's index in the mask, so the range test also keeps the shift count
    // valid.
    if (key < kModifierAlt || key > kModifierCtrl)
        return false;
    return (modifiers & (1u << static_cast<std::uint32_t>(key))) != 0;
}

bool CBackendMouseEvent::IsButtonDown(std::int32_t button) const
{
    if (button < 0 || button > 2)
        return false;
    return (mButtons & (1u << static_cast<std::uint32_t>(button))) != 0;
}

bool CBackendMouseEvent::IsAnyButtonDown() const
{
    return IsButtonDown(0) || IsButtonDown(1) || IsButtonDown(2);
}

std::int32_t CBackendWheelEvent::GetWheelDelta() const
{
    const double delta = IsModifierSet(mInput.modifiers, kModifierShift) ? mInput.wheelX : mInput.wheelY;
    // NaN would pass both range tests below and reach the cast, which is undefined for it;
    // infinities count as no movement too.
    if (!std::isfinite(delta))
        return 0;
    const double truncated = std::trunc(delta);
    if (truncated >= 2147483647.0)
        return 2147483647;
    if (truncated <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(truncated);
}

Keys::EVirtualKey CBackendKeyEvent::GetKey() const
{
    if (mReplacement != 0)
        return Keys::kVirtualKeyCharacter;
    if (mInput.key < Keys::kVirtualKeyCharacter || mInput.key > Keys::kVirtualKeyUnknown)
        return Keys::kVirtualKeyUnknown;
    return static_cast<Keys::EVirtualKey>(mInput.key);
}

std::int32_t CBackendKeyEvent::GetCharacter() const
{
    if (mReplacement != 0)
        return mReplacement;
    // The code point itself: a character beyond 127 stays what it is (é is 233).
    if (mInput.characters.size() != 1)
        return -1;
    const char32_t code = mInput.characters[0];
    return code > 0x10FFFF ? -1 : static_cast<std::int32_t>(code);
}

bool CBackendKeyEvent::MakeSpecialCharacter(CBackendKeyEvent& character) const
{
    // An event that already is a character is not expanded a second time.
    if (GetKey() == Keys::kVirtualKeyCharacter)
        return false;
    switch (GetCharacter())
    {
        case 9:
        case 10:
        case 27:
            character.mReplacement = GetCharacter();
            return true;
        case 13:
        case 3:
            character.mReplacement = 10;
            return true;
        case 127:
            character.mReplacement = 8;
            return true;
        default:
            return false;
    }
}

std::int32_t CClickCounter::Press(std::int32_t button, std::int32_t x, std::int32_t y, std::int64_t timeMs)
{
    // Each press is compared with the one before, not with the first of the series: quick presses
    // at x 10, 14 and 18 count 1, 2, 3. A time that runs backwards starts again at 1, and the
    // 64-bit differences cannot overflow.
    const bool continues = mCount > 0 && button == mButton && timeMs >= mTime && timeMs - mTime <= kDoubleClickMs &&
                           std::abs(static_cast<std::int64_t>(x) - mX) <= kDoubleClickDistance &&
                           std::abs(static_cast<std::int64_t>(y) - mY) <= kDoubleClickDistance;
    mCount = continues ? mCount + 1 : 1;
    mButton = button;
    mX = x;
    mY = y;
    mTime = timeMs;
    return mCount;
}

} // namespace Velmor::GUI::Private
