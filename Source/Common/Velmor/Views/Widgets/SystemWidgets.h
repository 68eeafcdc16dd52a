#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/Controls/CParamTextControl.h"
#include "Velmor/Views/Controls/CStringViewer.h"
#include "Velmor/Views/Widgets/CTextEditBox.h"

#include <string>
#include <vector>

namespace Velmor::GUI::Widgets
{

/** Runs a member function of its owner: the listeners of the system widgets. */
template <class TOwner>
class TMemberCommand final : public Core::ICommand
{
public:
    TMemberCommand(TOwner& owner, void (TOwner::*member)()) : mOwner(owner), mMember(member) {}
    void Execute() override { (mOwner.*mMember)(); }

private:
    TOwner& mOwner;
    void (TOwner::*mMember)();
};

/** A check box over a parameter: on at positions from 0.5 up; a click is one gesture writing
    1 or 0. */
class CSysParamCheckBox
{
public:
    explicit CSysParamCheckBox(DataModel::Controls::IParamObject* param = nullptr);
    ~CSysParamCheckBox();
    DataModel::Controls::CParamControl& GetControl() { return mControl; }
    bool IsChecked() const { return mChecked; }
    /** The user's click: toggles and writes. */
    void Click();
    /** Follows the parameter. */
    void InvalidateAll();

private:
    DataModel::Controls::CParamControl mControl;
    TMemberCommand<CSysParamCheckBox> mListener;
    bool mChecked = false;
};

/** A pop-up list over a parameter: item i of n stands for position i / (n - 1); a choice is
    one gesture, begun when the list opens and ended after the write. */
class CSysParamDropDownList
{
public:
    explicit CSysParamDropDownList(DataModel::Controls::IParamObject* param = nullptr);
    ~CSysParamDropDownList();
    DataModel::Controls::CParamControl& GetControl() { return mControl; }
    int AddItem(const char* text);
    void RemoveAllItems();
    int GetItemsCount() const { return static_cast<int>(mItems.size()); }
    const std::string& GetItem(int index) const { return mItems[static_cast<std::size_t>(index)]; }
    /** -1 when there are no items. */
    int GetSelectedItem() const { return mSelected; }
    /** The user opens the list, picks an item (-1: none, the list closed) and the list closes. */
    void OnBeginSelection();
    void OnItemSelected(int index);
    void OnEndSelection();
    void InvalidateAll();

private:
    DataModel::Controls::CParamControl mControl;
    TMemberCommand<CSysParamDropDownList> mListener;
    std::vector<std::string> mItems;
    int mSelected = -1;
    bool mSelecting = false;
};

/** A text box over a parameter's text, written when editing ends. */
class CSysParamTextEditBox
{
public:
    explicit CSysParamTextEditBox(DataModel::Controls::IParamObject* param = nullptr);
    DataModel::Controls::CParamTextControl& GetControl() { return mControl; }
    CTextEditBox& GetBox() { return mBox; }

private:
    DataModel::Controls::CParamTextControl mControl;
    CTextEditBox mBox;
};

/** A text box over a string, written at every keystroke. */
class CSysStringEditBox
{
public:
    explicit CSysStringEditBox(DataModel::Controls::IStringObject* string = nullptr);
    DataModel::Controls::CStringControl& GetControl() { return mControl; }
    CTextEditBox& GetBox() { return mBox; }

private:
    DataModel::Controls::CStringControl mControl;
    CTextEditBox mBox;
};

/** The small panel in which a parameter's value is typed: opening begins one edit gesture of
    the controller and selects the text; Enter writes and closes, Escape closes without writing,
    losing the focus writes and closes; every way ends the gesture exactly once. */
class CParamFineEditPanel
{
public:
    explicit CParamFineEditPanel(DataModel::Controls::IParamControl& controller);
    ~CParamFineEditPanel();
    void Open();
    void Close();
    bool IsOpen() const { return mOpen; }
    /** The parameter's name, "" without one. */
    const std::string& GetTitle() const { return mTitle; }
    CTextEditBox& GetBox() { return mText.GetBox(); }

    void OnKeyDown(std::int32_t key, const std::u32string& characters, std::uint32_t modifiers);
    void OnKeyUp(std::int32_t key);
    void OnFocusLost();
    /** While open, the box edits the controller's present parameter (none: nothing). */
    void FollowParam();

private:
    void Cancel();
    DataModel::Controls::IParamControl& mController;
    CSysParamTextEditBox mText;
    TMemberCommand<CParamFineEditPanel> mClose;
    std::string mTitle;
    bool mOpen = false;
};

} // namespace Velmor::GUI::Widgets
