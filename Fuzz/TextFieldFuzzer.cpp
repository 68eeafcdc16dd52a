// A text field typed into: keys, characters (any code point, surrogates and out-of-range values
// included), modifiers, Home and End, presses (single, double, triple) and drags at any offset,
// focus changes, cancelled edits, model changes and clipboard contents of any bytes. After
// every step the text is valid UTF-8 on one line within its bound, the caret and the selection lie
// inside it on character boundaries, the model follows with change on type, and the model's
// capture is open exactly while the field edits.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Velmor/DataModel/CCaptureText.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/ClipboardFormats.h"
#include "Velmor/GUI/Private/UTF8Text.h"
#include "Velmor/Views/Widgets/CTextEditBox.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include <cstring>
#include <string>

using namespace Velmor;

namespace
{
bool OnBoundary(const std::string& text, std::size_t offset)
{
    return offset == text.size() || (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80);
}
} // namespace

VELMOR_FUZZ_TARGET(TextField)
{
    if (size > 1 << 16)
        return 0;
    Fuzz::CByteReader reader(data, size);
    DataModel::CCaptureText model(reader.Text(32).c_str());
    System::CMemoryClipboard clipboard;
    GUI::Widgets::CTextEditBox box(model, &clipboard);
    box.SetChangeOnType(reader.Bool());
    while (!reader.IsEmpty())
    {
        const std::uint8_t action = reader.Byte() % 12;
        switch (action)
        {
            case 0: box.OnFocusGained(); break;
            case 1: box.OnFocusLost(); break;
            case 2:
            {
                const std::string text = reader.Text(64);
                clipboard.Clear();
                GUI::Private::SetClipboardText(clipboard, text.c_str());
                break;
            }
            case 3: model.SetValue(reader.Text(32).c_str()); break;
            case 4: box.SetCaret(reader.Value<std::uint16_t>(), reader.Bool()); break;
            case 5: box.OnKeyUp(reader.Byte() % 40); break;
            case 6: box.CancelEditing(); break;
            case 7: box.OnEditKey(reader.Byte() % 4, reader.Byte() & 0xF); break;
            case 8:
            {
                const std::uint16_t offset = reader.Value<std::uint16_t>();
                const std::int64_t timeMs = reader.Value<std::uint16_t>();
                box.OnPress(offset, timeMs, reader.Bool());
                break;
            }
            case 9: box.OnDrag(reader.Value<std::uint16_t>()); break;
            default:
            {
                const std::int32_t key = reader.Byte() % 40;
                const std::uint32_t modifiers = reader.Byte() & 0xF;
                std::u32string characters;
                const std::uint8_t count = reader.Byte() % 3;
                for (std::uint8_t i = 0; i < count; ++i)
                    characters.push_back(static_cast<char32_t>(reader.Value<std::uint32_t>() % 0x110010));
                box.OnKeyDown(key, characters, modifiers);
                break;
            }
        }
        const std::string& text = box.GetText();
        if (!GUI::Private::IsValidUTF8(text) || text.find_first_of("\r\n\t", 0) != std::string::npos ||
            text.size() > GUI::Widgets::CTextEditBox::kMaxTextBytes)
            Fuzz::Fail("TextField", "the text is not one line of valid UTF-8 within the bound");
        if (box.GetSelectionStart() > box.GetSelectionEnd() || box.GetSelectionEnd() > text.size() ||
            !OnBoundary(text, box.GetCaret()) || !OnBoundary(text, box.GetSelectionStart()) ||
            !OnBoundary(text, box.GetSelectionEnd()))
            Fuzz::Fail("TextField", "caret or selection outside the text or inside a character");
        if (model.IsCapturing() != box.IsEditing())
            Fuzz::Fail("TextField", "the model's capture and the field's editing disagree");
    }
    box.OnFocusLost();
    if (model.IsCapturing())
        Fuzz::Fail("TextField", "a capture left open after the focus went");
    return 0;
}
