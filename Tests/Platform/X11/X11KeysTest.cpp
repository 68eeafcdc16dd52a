/*
 * Checks the translation from X keysyms, state characters and state masks to the toolkit's virtual
 * keys, characters, edit keys, modifiers and buttons. The first two tests walk a table of cases
 * and print a failing row's keysym in hex, so that it can be found again; the last compares whole
 * masks. No test opens a display connection, so a failure here points at the mapping and not at
 * the server.
 */
#include "Platform/X11/X11Keys.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

#include <gtest/gtest.h>

#include <xcb/xproto.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace Velmor::Platform::X11
{
namespace
{

namespace Keys = GUI::Keys;

// What comes out may differ from what the keyboard state put in: BackSpace goes in as 8 and must
// yield U+007F, and Delete goes in as 127 and must yield no characters.
TEST(X11KeysTest, KeysymsBecomeVirtualKeysAndCharacters)
{
    struct CCase
    {
        std::uint32_t keysym;
        char32_t utf32;
        // F20 is the last function key expected to map; F21 and Print must answer
        // kVirtualKeyUnknown.
        std::int32_t key;
        std::u32string characters;
    };
    const CCase cases[] = {
        {XKB_KEY_a, U'a', Keys::kVirtualKeyCharacter, U"a"},
        {XKB_KEY_eacute, U'é', Keys::kVirtualKeyCharacter, U"é"},
        {XKB_KEY_EuroSign, U'€', Keys::kVirtualKeyCharacter, U"€"},
        {XKB_KEY_Return, U'\r', Keys::kVirtualKeyEnter, U"\r"},
        {XKB_KEY_KP_Enter, U'\r', Keys::kVirtualKeyEnter, U"\r"},
        {XKB_KEY_space, U' ', Keys::kVirtualKeySpace, U" "},
        {XKB_KEY_ISO_Left_Tab, U'\t', Keys::kVirtualKeyTab, U"\t"},
        {XKB_KEY_Escape, 27, Keys::kVirtualKeyEsc, U"\x1b"},
        {XKB_KEY_BackSpace, 8, Keys::kVirtualKeyBackspace, U"\x7f"},
        {XKB_KEY_Delete, 127, Keys::kVirtualKeyDelete, U""},
        {XKB_KEY_Left, 0, Keys::kVirtualKeyArrowLeft, U""},
        {XKB_KEY_KP_Page_Down, 0, Keys::kVirtualKeyPgDn, U""},
        {XKB_KEY_F1, 0, Keys::kVirtualKeyF1, U""},
        {XKB_KEY_F20, 0, Keys::kVirtualKeyF20, U""},
        {XKB_KEY_F21, 0, Keys::kVirtualKeyUnknown, U""},
        {XKB_KEY_Control_R, 0, Keys::kVirtualKeyCtrl, U""},
        {XKB_KEY_Print, 0, Keys::kVirtualKeyUnknown, U""},
    };
    for (const CCase& test : cases)
    {
        EXPECT_EQ(GetVirtualKey(test.keysym, test.utf32), test.key) << std::hex << test.keysym;
        // Compared inside EXPECT_TRUE, so a failure prints the keysym but not the two strings.
        EXPECT_TRUE(GetKeyCharacters(test.keysym, test.utf32) == test.characters) << std::hex << test.keysym;
    }
}

// With Control held the keyboard state answers an ASCII control character for a letter; a
// shortcut needs the letter, a special key keeps its own.
TEST(X11KeysTest, ControlKeepsTheKeysOwnCharacterAndHomeAndEndAreEditKeys)
{
    using namespace GUI::Private;
    struct CCase
    {
        std::uint32_t keysym;
        // Control keeps the low five bits of a letter: 'v' is 0x76 and becomes 0x16, '[' is 0x5B
        // and becomes 0x1B. Escape is 0x1B as well, so only the keysym can tell the two apart.
        char32_t stateCharacter;
        char32_t typed;
        std::int32_t editKey;
    };
    const CCase cases[] = {
        {XKB_KEY_a, 0x01, U'a', kBackendEditKeyNone},
        {XKB_KEY_A, 0x01, U'A', kBackendEditKeyNone},
        {XKB_KEY_v, 0x16, U'v', kBackendEditKeyNone},
        {XKB_KEY_bracketleft, 0x1B, U'[', kBackendEditKeyNone},
        {XKB_KEY_a, U'a', U'a', kBackendEditKeyNone},
        {XKB_KEY_Return, U'\r', U'\r', kBackendEditKeyNone},
        {XKB_KEY_Escape, 0x1B, 0x1B, kBackendEditKeyNone},
        {XKB_KEY_BackSpace, 0x08, 0x08, kBackendEditKeyNone},
        {XKB_KEY_Delete, 0x7F, 0x7F, kBackendEditKeyNone},
        {XKB_KEY_Home, 0, 0, kBackendEditKeyHome},
        {XKB_KEY_KP_Home, 0, 0, kBackendEditKeyHome},
        {XKB_KEY_End, 0, 0, kBackendEditKeyEnd},
        {XKB_KEY_KP_End, 0, 0, kBackendEditKeyEnd},
    };
    for (const CCase& test : cases)
    {
        EXPECT_EQ(GetTypedCharacter(test.keysym, test.stateCharacter), test.typed) << std::hex << test.keysym;
        EXPECT_EQ(GetEditKey(test.keysym), test.editKey) << std::hex << test.keysym;
    }
    // The shortcut arrives as the character key it is.
    EXPECT_EQ(GetVirtualKey(XKB_KEY_a, GetTypedCharacter(XKB_KEY_a, 0x01)), Keys::kVirtualKeyCharacter);
    // Home is known by its edit key and has no virtual key.
    EXPECT_EQ(GetVirtualKey(XKB_KEY_Home, 0), Keys::kVirtualKeyUnknown);
}

TEST(X11KeysTest, StatesBecomeModifiersAndButtons)
{
    using namespace GUI::Private;
    // Mod1 stands for Alt and Mod4 for Cmd here.
    EXPECT_EQ(GetModifiers(XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4 | XCB_MOD_MASK_CONTROL),
              kBackendModifierAlt | kBackendModifierShift | kBackendModifierCmd | kBackendModifierCtrl);
    // Caps Lock and Num Lock (Mod2) are no modifiers of the toolkit.
    EXPECT_EQ(GetModifiers(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2), 0u);
    EXPECT_EQ(GetButtons(XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_3), kBackendButtonLeft | kBackendButtonRight);
    EXPECT_EQ(GetButtons(XCB_BUTTON_MASK_2), kBackendButtonMiddle);
    // X reports the state as it was just before the event, so a modifier's own press is missing
    // from the mask and has to be told from its keysym.
    EXPECT_EQ(GetModifierOfKey(XKB_KEY_Super_L), kBackendModifierCmd);
    EXPECT_EQ(GetModifierOfKey(XKB_KEY_a), 0u);
}

} // namespace
} // namespace Velmor::Platform::X11
