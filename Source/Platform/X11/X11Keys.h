#pragma once

#include <cstdint>
#include <string>

namespace Velmor::Platform::X11
{

/** The toolkit's virtual key of a keysym: 0 for keys that produce a character, 38 for keys the
    toolkit does not name. */
std::int32_t GetVirtualKey(std::uint32_t keysym, char32_t character);
/** The characters a key event carries: the control character a special key stands for (Return
    13, Tab 9, Escape 27, Backspace 127), else the key's own code point, else nothing. */
std::u32string GetKeyCharacters(std::uint32_t keysym, char32_t character);
/** The character a key types for shortcuts and text: the keyboard state's, unless Control
    turned a key's own printable character into an ASCII control character (Ctrl+A gives 1), then
    the key's own. */
char32_t GetTypedCharacter(std::uint32_t keysym, char32_t character);
/** Home and End as GUI::Private::EBackendEditKey, 0 for other keys. */
std::int32_t GetEditKey(std::uint32_t keysym);
/** The backend modifier bits of a core X modifier state. */
std::uint32_t GetModifiers(std::uint16_t state);
/** The backend modifier bit a modifier key stands for, 0 for other keys. */
std::uint32_t GetModifierOfKey(std::uint32_t keysym);
/** The backend button bits held in a core X state. */
std::uint32_t GetButtons(std::uint16_t state);

} // namespace Velmor::Platform::X11
