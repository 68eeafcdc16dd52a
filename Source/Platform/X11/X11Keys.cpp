/*
 * Translates X key symbols and the modifier and button bits of X events into the toolkit's codes,
 * keeping no state between calls. GetKeyCharacters and GetModifierOfKey classify keys through
 * GetVirtualKey, so a change to its table changes their answers too. The other functions work on
 * their own.
 */
#include "Platform/X11/X11Keys.h"

#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

#include <xcb/xproto.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

namespace Velmor::Platform::X11
{

namespace Keys = GUI::Keys;
using namespace GUI::Private;

// Named keys are matched before the character test because some also type something: space would
// otherwise come out as a plain character key, and Enter, whose character is a control code, as
// unknown.
std::int32_t GetVirtualKey(std::uint32_t keysym, char32_t character)
{
    switch (keysym)
    {
        case XKB_KEY_Return:
        case XKB_KEY_KP_Enter:
        case XKB_KEY_ISO_Enter: return Keys::kVirtualKeyEnter;
        case XKB_KEY_space:
        case XKB_KEY_KP_Space: return Keys::kVirtualKeySpace;
        case XKB_KEY_Tab:
        // Shift+Tab commonly arrives as this keysym, so it has to count as Tab too.
        case XKB_KEY_ISO_Left_Tab:
        case XKB_KEY_KP_Tab: return Keys::kVirtualKeyTab;
        case XKB_KEY_Escape: return Keys::kVirtualKeyEsc;
        case XKB_KEY_Shift_L:
        case XKB_KEY_Shift_R: return Keys::kVirtualKeyShift;
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R:
        case XKB_KEY_Meta_L:
        case XKB_KEY_Meta_R: return Keys::kVirtualKeyAlt;
        case XKB_KEY_Super_L:
        case XKB_KEY_Super_R: return Keys::kVirtualKeyCmd;
        case XKB_KEY_Control_L:
        case XKB_KEY_Control_R: return Keys::kVirtualKeyCtrl;
        case XKB_KEY_Up:
        // The keypad sends these keysyms when it acts as arrows; with Num Lock it sends digit
        // keysyms, which fall through to the character test.
        case XKB_KEY_KP_Up: return Keys::kVirtualKeyArrowUp;
        case XKB_KEY_Down:
        case XKB_KEY_KP_Down: return Keys::kVirtualKeyArrowDown;
        case XKB_KEY_Left:
        case XKB_KEY_KP_Left: return Keys::kVirtualKeyArrowLeft;
        case XKB_KEY_Right:
        case XKB_KEY_KP_Right: return Keys::kVirtualKeyArrowRight;
        case XKB_KEY_Page_Up:
        case XKB_KEY_KP_Page_Up: return Keys::kVirtualKeyPgUp;
        case XKB_KEY_Page_Down:
        case XKB_KEY_KP_Page_Down: return Keys::kVirtualKeyPgDn;
        case XKB_KEY_Insert:
        case XKB_KEY_KP_Insert: return Keys::kVirtualKeyInsert;
        case XKB_KEY_Delete:
        case XKB_KEY_KP_Delete: return Keys::kVirtualKeyDelete;
        case XKB_KEY_BackSpace: return Keys::kVirtualKeyBackspace;
        default: break;
    }
    // The function keysyms are consecutive, so F5 gives kVirtualKeyF1 + 4. F21 and above go on to
    // the character test.
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F20)
        return Keys::kVirtualKeyF1 + static_cast<std::int32_t>(keysym - XKB_KEY_F1);
    // Any other key that types something is a character key.
    if (character >= 0x20 && character != 0x7F && character <= 0x10FFFF)
        return Keys::kVirtualKeyCharacter;
    // Home and End land here when they carry no character; GetEditKey is what tells them apart.
    return Keys::kVirtualKeyUnknown;
}

// Enter, Tab, Escape and Backspace give fixed text whatever character came in, so Backspace is
// always 0x7F. Keys such as arrows and modifiers give an empty string.
std::u32string GetKeyCharacters(std::uint32_t keysym, char32_t character)
{
    switch (GetVirtualKey(keysym, character))
    {
        case Keys::kVirtualKeyEnter: return U"\r";
        case Keys::kVirtualKeyTab: return U"\t";
        case Keys::kVirtualKeyEsc: return U"\x1b";
        case Keys::kVirtualKeyBackspace: return U"\x7f";
        case Keys::kVirtualKeySpace:
        // Only space can get here with character 0, and it then gives no text instead of a string
        // holding a zero.
        case Keys::kVirtualKeyCharacter: return character != 0 ? std::u32string(1, character) : std::u32string();
        default: return {};
    }
}

// Control turns letters into control codes: Ctrl+C arrives as 0x03 with the keysym of c, and this
// returns 'c'. Escape has no printable character of its own, so its 0x1B is returned unchanged.
char32_t GetTypedCharacter(std::uint32_t keysym, char32_t character)
{
    if (character < 0x20 || character == 0x7F)
    {
        const char32_t own = xkb_keysym_to_utf32(keysym);
        if (own >= 0x20 && own != 0x7F)
            return own;
    }
    return character;
}

std::int32_t GetEditKey(std::uint32_t keysym)
{
    switch (keysym)
    {
        case XKB_KEY_Home:
        case XKB_KEY_KP_Home: return kBackendEditKeyHome;
        case XKB_KEY_End:
        case XKB_KEY_KP_End: return kBackendEditKeyEnd;
        default: return kBackendEditKeyNone;
    }
}

// Mod1 as Alt and Mod4 as Cmd follow the usual X modifier mapping. Other bits, such as Caps Lock,
// are left out.
std::uint32_t GetModifiers(std::uint16_t state)
{
    std::uint32_t modifiers = 0;
    if (state & XCB_MOD_MASK_1)
        modifiers |= kBackendModifierAlt;
    if (state & XCB_MOD_MASK_SHIFT)
        modifiers |= kBackendModifierShift;
    if (state & XCB_MOD_MASK_4)
        modifiers |= kBackendModifierCmd;
    if (state & XCB_MOD_MASK_CONTROL)
        modifiers |= kBackendModifierCtrl;
    return modifiers;
}

// X reports the modifier state from just before a key event, so pressing Shift does not show Shift
// in that event's state; this gives the bit of the key itself. Character 0 is enough, as modifiers
// are found by keysym alone.
std::uint32_t GetModifierOfKey(std::uint32_t keysym)
{
    switch (GetVirtualKey(keysym, 0))
    {
        case Keys::kVirtualKeyAlt: return kBackendModifierAlt;
        case Keys::kVirtualKeyShift: return kBackendModifierShift;
        case Keys::kVirtualKeyCmd: return kBackendModifierCmd;
        case Keys::kVirtualKeyCtrl: return kBackendModifierCtrl;
        default: return 0;
    }
}

// X numbers the middle button 2 and the right one 3, hence the crossed order.
std::uint32_t GetButtons(std::uint16_t state)
{
    std::uint32_t buttons = 0;
    if (state & XCB_BUTTON_MASK_1)
        buttons |= kBackendButtonLeft;
    if (state & XCB_BUTTON_MASK_3)
        buttons |= kBackendButtonRight;
    if (state & XCB_BUTTON_MASK_2)
        buttons |= kBackendButtonMiddle;
    return buttons;
}

} // namespace Velmor::Platform::X11
