#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureValue.h"

#include <cstdint>
#include <string>

namespace Velmor::System
{
class IClipboard;
}

namespace Velmor::GUI::Widgets
{

/** The editing of a single-line text field over a model text: UTF-8 text with a caret and a
    selection, typing, deleting, moving, and cut, copy, paste and select-all with Ctrl (or Cmd)
    through the clipboard. Editing begins when the field gains the focus or changes again after
    an end, which begins the model's capture; it ends on Enter or when the focus goes, which
    writes the text when it changed (then shows the model's text, so a text the model cannot
    take gives way) and always ends the capture that began. With change on type,
    every change is written at once. A model change the field did not make replaces the text
    when the two differ. [main thread] only. */
class CTextEditBox
{
public:
    /** The longest text kept, in bytes; a longer paste is cut at a character boundary. */
    static constexpr std::size_t kMaxTextBytes = 1u << 20;

    /** The model and the clipboard are not owned and must outlive the box (the clipboard may be
        null: cut, copy and paste then do nothing). */
    CTextEditBox(DataModel::TICaptureValue<const char*>& model, System::IClipboard* clipboard);
    ~CTextEditBox();
    CTextEditBox(const CTextEditBox&) = delete;
    CTextEditBox& operator=(const CTextEditBox&) = delete;

    const std::string& GetText() const { return mText; }
    /** Byte offsets at character boundaries; the selection runs from its start to its end. */
    std::size_t GetCaret() const { return mCaret; }
    std::size_t GetSelectionStart() const { return mCaret < mAnchor ? mCaret : mAnchor; }
    std::size_t GetSelectionEnd() const { return mCaret < mAnchor ? mAnchor : mCaret; }
    bool IsEditing() const { return mEditing; }
    bool HasChanged() const { return mEdited; }
    void SetChangeOnType(bool changeOnType) { mChangeOnType = changeOnType; }

    /** Begin and end of editing, each change of the text, and the release of Enter. */
    Core::CEventProvider& GetBeginEditingEvent() { return mBeginEvent; }
    Core::CEventProvider& GetChangeEvent() { return mChangeEvent; }
    Core::CEventProvider& GetEndEditingEvent() { return mEndEvent; }
    Core::CEventProvider& GetEnterEvent() { return mEnterEvent; }

    void OnFocusGained();
    void OnFocusLost();
    /** Ends editing without writing what changed since the last write; the capture ends. */
    void CancelEditing();
    /** A key of the toolkit (Keys::EVirtualKey), the characters it typed and the backend's
        modifier bits; answers whether the field used it. */
    bool OnKeyDown(std::int32_t key, const std::u32string& characters, std::uint32_t modifiers);
    void OnKeyUp(std::int32_t key);

    /** Home and End (GUI::Private::EBackendEditKey, which the toolkit's virtual keys do not
        name): the caret to the start or the end, Shift selecting; answers whether it was one. */
    bool OnEditKey(std::int32_t editKey, std::uint32_t modifiers);
    /** A press of the left button on the offset at the time (ms): the first puts the caret
        there (extend keeps the anchor), a second within kMultiClickMs on the same place selects
        the word there, a third the whole text. */
    void OnPress(std::size_t offset, std::int64_t timeMs, bool extend);
    /** The pressed button moved over the offset: the selection runs from the press to it (after
        a word's or the whole text's selection, nothing changes). */
    void OnDrag(std::size_t offset);
    static constexpr std::int64_t kMultiClickMs = 500;

    void SelectAll();
    /** The word (letters, digits, '_' and every non-ASCII character) or the run of other
        characters at the offset. */
    void SelectWord(std::size_t offset);
    /** Moves the caret to the boundary at or before the offset; extend keeps the anchor. */
    void SetCaret(std::size_t offset, bool extend);
    bool Cut();
    bool Copy();
    bool Paste();
    /** Replaces the selection with the text (made valid UTF-8, on one line). */
    void Insert(const std::string& text);

    /** Follows the model: replaces the text when the model's differs. */
    void InvalidateAll();

private:
    class CModelListener final : public Core::ICommand
    {
    public:
        explicit CModelListener(CTextEditBox& box) : mBox(box) {}
        void Execute() override { mBox.InvalidateAll(); }

    private:
        CTextEditBox& mBox;
    };

    void BeginEditing();
    void EndEditing();
    void DeleteSelection();
    void Changed();

    DataModel::TICaptureValue<const char*>& mModel;
    System::IClipboard* mClipboard;
    CModelListener mListener;
    std::string mText;
    std::size_t mCaret = 0;
    std::size_t mAnchor = 0;
    bool mEditing = false;
    bool mEdited = false;
    bool mChangeOnType = true;
    bool mUpdating = false;
    int mPresses = 0;
    std::int64_t mLastPressMs = 0;
    std::size_t mLastPressOffset = 0;
    Core::CEventProvider mBeginEvent;
    Core::CEventProvider mChangeEvent;
    Core::CEventProvider mEndEvent;
    Core::CEventProvider mEnterEvent;
};

} // namespace Velmor::GUI::Widgets
