/*
 * Edits one line of UTF-8 text held as a byte string, with a caret and an anchor whose span is the
 * selection, and keeps it in step with a model value. Keys, presses and clipboard commands come
 * down to SetCaret, DeleteSelection or Insert, and a change the user makes goes on to Changed,
 * which opens the edit if needed and may write the model. Model notifications return through the
 * listener to InvalidateAll, where mUpdating shuts out the echo of the box's own writes. Both
 * offsets have to stay on character boundaries, since the erasing and cutting code trusts them.
 */
#include "Velmor/Views/Widgets/CTextEditBox.h"

#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/System/Clipboard/IClipboard.h"

#include <algorithm>

namespace Velmor::GUI::Widgets
{

namespace
{
/** One line of valid UTF-8: line breaks and tabs become spaces, other control characters go. */
std::string MakeFieldText(std::string_view bytes)
{
    // Bytes of multi-byte characters are 0x80 or above, so after this the loop can judge single
    // bytes and touch only ASCII. Each break byte gives its own space: "a\r\nb" becomes "a", two
    // spaces, "b".
    const std::string valid = MakeValidUTF8(bytes);
    std::string text;
    text.reserve(valid.size());
    for (char c : valid)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n' || byte == '\r' || byte == '\t')
            text.push_back(' ');
        else if (byte >= 0x20 && byte != 0x7F)
            text.push_back(c);
    }
    return text;
}

bool IsWordByte(char c)
{
    // Without the unsigned cast, a platform with signed char would see non-ASCII bytes as negative
    // and fail the 0x80 test. Lead and continuation bytes both pass, so any byte of a character
    // classifies the whole of it.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || byte == '_' || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
           (byte >= 'A' && byte <= 'Z');
}

/** The longest prefix within the bound that ends at a character boundary. */
std::size_t CutAtBoundary(std::string_view text, std::size_t bound)
{
    if (text.size() <= bound)
        return text.size();
    std::size_t cut = bound;
    // Continuation bytes look like 10xxxxxx. A two-byte character with a bound of 1 has one at
    // index 1, so the cut falls back to 0 rather than keep half of it.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}
} // namespace

CTextEditBox::CTextEditBox(DataModel::TICaptureValue<const char*>& model, System::IClipboard* clipboard)
    : mModel(model), mClipboard(clipboard), mListener(*this)
{
    const char* value = mModel.GetValue();
    mText = MakeFieldText(value != nullptr ? value : "");
    mText.resize(CutAtBoundary(mText, kMaxTextBytes));
    mCaret = mAnchor = mText.size();
    if (Core::IEventProvider* changed = mModel.GetValueChangedEventProvider())
        changed->AddListener(mListener);
}

CTextEditBox::~CTextEditBox()
{
    // The model outlives the box, so a listener left registered would be run after its box is
    // gone.
    if (Core::IEventProvider* changed = mModel.GetValueChangedEventProvider())
        changed->PurgeListener(&mListener);
}

void CTextEditBox::BeginEditing()
{
    if (mEditing)
        return;
    // The flag goes up before the calls out, so a listener that leads back here returns at once
    // and the capture begins once.
    mEditing = true;
    mEdited = false;
    mModel.BeginCapture();
    mBeginEvent.Notify();
}

void CTextEditBox::EndEditing()
{
    if (!mEditing)
        return;
    mEditing = false;
    // With change on type the model already got this text from Changed; it is written once more
    // here.
    if (mEdited)
    {
        // The model may notify during SetValue. The flag makes InvalidateAll ignore that, and it
        // has to be down again before the explicit InvalidateAll below, which would otherwise
        // return early.
        mUpdating = true;
        mModel.SetValue(mText.c_str());
        mUpdating = false;
        mEdited = false;
        // A text the model did not take as it stands (a parameter that cannot read it, or that
        // writes its value its own way) gives way to what the model holds.
        InvalidateAll();
    }
    // The capture that began ends, changed or not, so a host never stays in an edit gesture.
    mModel.EndCapture();
    mEndEvent.Notify();
}

void CTextEditBox::CancelEditing()
{
    // Clearing the flag first makes EndEditing skip its write. The text then falls back to the
    // model's, which with change on type already holds what was typed.
    mEdited = false;
    EndEditing();
    InvalidateAll();
}

void CTextEditBox::OnFocusGained()
{
    BeginEditing();
}

void CTextEditBox::OnFocusLost()
{
    EndEditing();
    mAnchor = mCaret;
}

void CTextEditBox::Changed()
{
    // Has to come before mEdited is set, because BeginEditing clears that flag when it opens a new
    // edit, as when typing goes on after Enter.
    BeginEditing();
    mEdited = true;
    // Listeners run before the model is written, so they should read the new text from the box and
    // not from the model.
    mChangeEvent.Notify();
    if (mChangeOnType)
    {
        mUpdating = true;
        mModel.SetValue(mText.c_str());
        mUpdating = false;
    }
}

void CTextEditBox::DeleteSelection()
{
    // Kept aside because both ends are computed from caret and anchor. With no selection nothing
    // is erased.
    const std::size_t start = GetSelectionStart();
    mText.erase(start, GetSelectionEnd() - start);
    mCaret = mAnchor = start;
}

void CTextEditBox::Insert(const std::string& bytes)
{
    std::string text = MakeFieldText(bytes);
    // The selection is about to go, so its bytes count as free: a full text with 10 bytes selected
    // has room for 10. The subtraction cannot wrap, as the text is held to kMaxTextBytes
    // everywhere it is set.
    const std::size_t room = kMaxTextBytes - (mText.size() - (GetSelectionEnd() - GetSelectionStart()));
    text.resize(CutAtBoundary(text, room));
    // An empty insert over a selection still deletes it; without one there is no change to
    // announce.
    if (text.empty() && GetSelectionStart() == GetSelectionEnd())
        return;
    DeleteSelection();
    mText.insert(mCaret, text);
    mCaret = mAnchor = mCaret + text.size();
    Changed();
}

void CTextEditBox::SelectAll()
{
    mAnchor = 0;
    mCaret = mText.size();
}

void CTextEditBox::SelectWord(std::size_t offset)
{
    SetCaret(offset, false);
    offset = mCaret;
    if (mText.empty())
        return;
    // On the end, or where a word ends at the offset, the character before it counts.
    std::size_t at = offset;
    // In "foo bar" offset 3 is the space after a word, so the "o" before it is taken and "foo" (0
    // to 3) is selected. In a run of two spaces, an offset between them selects both.
    if (at == mText.size() || (at > 0 && !IsWordByte(mText[at]) && IsWordByte(mText[at - 1])))
        at = GetPreviousBoundary(mText, at);
    const bool word = IsWordByte(mText[at]);
    std::size_t start = at;
    while (start > 0 && IsWordByte(mText[start - 1]) == word)
        start = GetPreviousBoundary(mText, start);
    std::size_t end = at;
    while (end < mText.size() && IsWordByte(mText[end]) == word)
        end = GetNextBoundary(mText, end);
    mAnchor = start;
    mCaret = end;
}

bool CTextEditBox::OnEditKey(std::int32_t editKey, std::uint32_t modifiers)
{
    if (editKey != kBackendEditKeyHome && editKey != kBackendEditKeyEnd)
        return false;
    SetCaret(editKey == kBackendEditKeyHome ? 0 : mText.size(), (modifiers & kBackendModifierShift) != 0);
    return true;
}

void CTextEditBox::OnPress(std::size_t offset, std::int64_t timeMs, bool extend)
{
    SetCaret(offset, extend);
    // A repeat needs the same snapped offset and a clock that did not run backwards. Presses at
    // 1000, 1400 and 1900 ms count 1, 2, 3; a fourth stays at 3, and an extending press starts
    // over at 1.
    const bool again = mPresses > 0 && timeMs >= mLastPressMs && timeMs - mLastPressMs <= kMultiClickMs &&
                       mCaret == mLastPressOffset && !extend;
    mPresses = again ? std::min(mPresses + 1, 3) : 1;
    mLastPressMs = timeMs;
    // Stored before SelectWord moves the caret to the word's end, so the third press still
    // compares with the place pressed.
    mLastPressOffset = mCaret;
    if (mPresses == 2)
        SelectWord(mCaret);
    else if (mPresses == 3)
        SelectAll();
}

void CTextEditBox::OnDrag(std::size_t offset)
{
    if (mPresses <= 1)
        SetCaret(offset, true);
}

void CTextEditBox::SetCaret(std::size_t offset, bool extend)
{
    offset = std::min(offset, mText.size());
    // The end of the text is a boundary already and is not read. In "a" plus a two-byte character,
    // offset 2 steps back to 1.
    while (offset > 0 && offset < mText.size() && (static_cast<unsigned char>(mText[offset]) & 0xC0) == 0x80)
        --offset;
    mCaret = offset;
    if (!extend)
        mAnchor = offset;
}

bool CTextEditBox::Copy()
{
    // Returning before Clear leaves the clipboard's content alone when there is nothing to copy.
    if (mClipboard == nullptr || GetSelectionStart() == GetSelectionEnd())
        return false;
    const std::string selected = mText.substr(GetSelectionStart(), GetSelectionEnd() - GetSelectionStart());
    return mClipboard->Clear() && SetClipboardText(*mClipboard, selected.c_str());
}

bool CTextEditBox::Cut()
{
    // The text goes only once the clipboard took it, so a failed copy loses nothing.
    if (!Copy())
        return false;
    DeleteSelection();
    Changed();
    return true;
}

bool CTextEditBox::Paste()
{
    std::string text;
    if (mClipboard == nullptr || !GetClipboardText(*mClipboard, text))
        return false;
    Insert(text);
    return true;
}

bool CTextEditBox::OnKeyDown(std::int32_t key, const std::u32string& characters, std::uint32_t modifiers)
{
    const bool shift = (modifiers & kBackendModifierShift) != 0;
    const std::uint32_t commandBits = modifiers & (kBackendModifierCtrl | kBackendModifierCmd | kBackendModifierAlt);
    // Exactly Ctrl or exactly Cmd, with nothing else held, makes a shortcut.
    if ((commandBits == kBackendModifierCtrl || commandBits == kBackendModifierCmd) && !shift &&
        key == Keys::kVirtualKeyCharacter && characters.size() == 1)
    {
        // These keys count as used even when the command did nothing, as Copy without a selection.
        // With Shift held the shortcut test fails, and the character case below turns the key down
        // because of its command bits.
        switch (characters[0])
        {
            case U'a':
            case U'A': SelectAll(); return true;
            case U'c':
            case U'C': Copy(); return true;
            case U'x':
            case U'X': Cut(); return true;
            case U'v':
            case U'V': Paste(); return true;
            default: return false;
        }
    }
    switch (key)
    {
        case Keys::kVirtualKeyCharacter:
        case Keys::kVirtualKeySpace:
        {
            if (commandBits != 0)
                return false;
            std::string text;
            for (char32_t code : characters)
                if (code >= 0x20 && code != 0x7F)
                    AppendUTF8(text, code);
            if (text.empty())
                return false;
            Insert(text);
            return true;
        }
        case Keys::kVirtualKeyBackspace:
        case Keys::kVirtualKeyDelete:
            // Without a selection the anchor moves one character away, so both keys can share
            // DeleteSelection.
            if (GetSelectionStart() == GetSelectionEnd())
            {
                if (key == Keys::kVirtualKeyBackspace)
                    mAnchor = GetPreviousBoundary(mText, mCaret);
                else
                    mAnchor = GetNextBoundary(mText, mCaret);
            }
            // Nothing lies on that side of the caret; the key is used up without a change event.
            if (GetSelectionStart() == GetSelectionEnd())
                return true;
            DeleteSelection();
            Changed();
            return true;
        case Keys::kVirtualKeyArrowLeft:
        case Keys::kVirtualKeyArrowRight:
        {
            const bool left = key == Keys::kVirtualKeyArrowLeft;
            // A plain arrow collapses the selection to the edge on its side: with 1 to 4 selected,
            // Left goes to 1 and Right to 4, with no further step.
            if (!shift && GetSelectionStart() != GetSelectionEnd())
                SetCaret(left ? GetSelectionStart() : GetSelectionEnd(), false);
            else
                SetCaret(left ? GetPreviousBoundary(mText, mCaret) : GetNextBoundary(mText, mCaret), shift);
            return true;
        }
        case Keys::kVirtualKeyArrowUp: SetCaret(0, shift); return true;
        case Keys::kVirtualKeyArrowDown: SetCaret(mText.size(), shift); return true;
        case Keys::kVirtualKeyEnter: EndEditing(); return true;
        default: return false;
    }
}

void CTextEditBox::OnKeyUp(std::int32_t key)
{
    // The press has ended the edit in OnKeyDown, so when it came to this box the text is already
    // written by the time listeners run.
    if (key == Keys::kVirtualKeyEnter)
        mEnterEvent.Notify();
}

void CTextEditBox::InvalidateAll()
{
    if (mUpdating)
        return;
    mUpdating = true;
    const char* value = mModel.GetValue();
    std::string text = MakeFieldText(value != nullptr ? value : "");
    text.resize(CutAtBoundary(text, kMaxTextBytes));
    // An equal text keeps the caret and the selection, so a notification without a real change
    // does not disturb the user.
    if (text != mText)
    {
        mText = std::move(text);
        mCaret = mAnchor = mText.size();
    }
    mUpdating = false;
}

} // namespace Velmor::GUI::Widgets
