/*
 * Connects parameters and strings to undrawn widget logic: a check box, a pop-up list, two text
 * boxes and a panel for typing a value. The check box and the list cache what they show; a
 * listener on the control's value event refreshes the cache through InvalidateAll, and user
 * actions write back between BeginCapture and EndCapture. The panel joins a text box to a
 * controller and holds one capture from Open to Close, whichever way it is closed. Boolean flags
 * keep each begin paired with one end.
 */
#include "Velmor/Views/Widgets/SystemWidgets.h"

#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/GUI/IEvent.h"

#include <cmath>

namespace Velmor::GUI::Widgets
{

CSysParamCheckBox::CSysParamCheckBox(DataModel::Controls::IParamObject* param)
    : mControl(param), mListener(*this, &CSysParamCheckBox::InvalidateAll)
{
    // The listener holds a reference to this object, so the destructor has to purge it before the
    // members go.
    mControl.GetValueChangedEventProvider()->AddListener(mListener);
    InvalidateAll();
}

CSysParamCheckBox::~CSysParamCheckBox()
{
    mControl.GetValueChangedEventProvider()->PurgeListener(&mListener);
}

void CSysParamCheckBox::Click()
{
    mChecked = !mChecked;
    // The write sits between the two capture calls, so one click is one complete gesture.
    mControl.BeginCapture();
    mControl.SetValue(mChecked ? 1.0 : 0.0);
    mControl.EndCapture();
}

void CSysParamCheckBox::InvalidateAll()
{
    // A NaN value compares false and so reads as unchecked.
    mChecked = mControl.GetValue() >= 0.5;
}

CSysParamDropDownList::CSysParamDropDownList(DataModel::Controls::IParamObject* param)
    : mControl(param), mListener(*this, &CSysParamDropDownList::InvalidateAll)
{
    mControl.GetValueChangedEventProvider()->AddListener(mListener);
}

CSysParamDropDownList::~CSysParamDropDownList()
{
    mControl.GetValueChangedEventProvider()->PurgeListener(&mListener);
}

int CSysParamDropDownList::AddItem(const char* text)
{
    mItems.emplace_back(text != nullptr ? text : "");
    if (mSelected < 0)
        InvalidateAll();
    return GetItemsCount() - 1;
}

void CSysParamDropDownList::RemoveAllItems()
{
    mItems.clear();
    // -1 makes the next AddItem derive the selection from the parameter again.
    mSelected = -1;
}

void CSysParamDropDownList::OnBeginSelection()
{
    // A second opening would begin another capture that the single EndCapture could not balance.
    if (mSelecting)
        return;
    mSelecting = true;
    mControl.BeginCapture();
}

void CSysParamDropDownList::OnItemSelected(int index)
{
    const int count = GetItemsCount();
    // An index outside the list, -1 included, writes nothing and keeps the selection, so closing
    // without a choice only ends the gesture.
    if (count > 0 && index >= 0 && index < count)
    {
        mSelected = index;
        // With 5 items, index 3 writes 3 / 4 = 0.75; a single item writes 0, which avoids dividing
        // by zero.
        mControl.SetValue(count > 1 ? static_cast<double>(index) / (count - 1) : 0.0);
    }
}

void CSysParamDropDownList::OnEndSelection()
{
    // The gesture opened with the list closes with it, chosen or not.
    if (!mSelecting)
        return;
    mSelecting = false;
    mControl.EndCapture();
}

void CSysParamDropDownList::InvalidateAll()
{
    const int count = GetItemsCount();
    const double position = mControl.GetValue();
    // The inverse of OnItemSelected: with 5 items, 0.6 gives 0.6 * 4 = 2.4 and selects item 2.
    // Clamping keeps the index inside the list, and a non-finite value selects the first item.
    mSelected = count == 0 ? -1
                           : static_cast<int>(std::lround(std::isfinite(position) ? std::clamp(position, 0.0, 1.0) * (count - 1)
                                                                                  : 0.0));
}

// The box is built over mControl, so mControl has to stay declared before mBox.
CSysParamTextEditBox::CSysParamTextEditBox(DataModel::Controls::IParamObject* param) : mControl(param), mBox(mControl, nullptr)
{
    mBox.SetChangeOnType(false);
}

CSysStringEditBox::CSysStringEditBox(DataModel::Controls::IStringObject* string) : mControl(string), mBox(mControl, nullptr)
{
    mBox.SetChangeOnType(true);
}

CParamFineEditPanel::CParamFineEditPanel(DataModel::Controls::IParamControl& controller)
    : mController(controller), mClose(*this, &CParamFineEditPanel::Close)
{
}

CParamFineEditPanel::~CParamFineEditPanel()
{
    // A panel destroyed while open still ends its gesture, so the controller must outlive the
    // panel.
    Close();
}

void CParamFineEditPanel::Open()
{
    if (mOpen)
        return;
    mOpen = true;
    DataModel::Controls::IParamObject* param = mController.GetParam();
    mText.GetControl().Connect(param);
    mText.GetBox().InvalidateAll();
    // The whole time the panel is open is one edit gesture for the host.
    mController.BeginCapture();
    const char* name = param != nullptr ? param->GetInfo().GetName() : nullptr;
    mTitle = name != nullptr ? name : "";
    mText.GetBox().OnFocusGained();
    mText.GetBox().SelectAll();
    mText.GetBox().GetEnterEvent().AddListener(mClose);
}

void CParamFineEditPanel::Close()
{
    if (!mOpen)
        return;
    // Cleared first, so a nested call during the steps below returns at once and the capture ends
    // only once.
    mOpen = false;
    mText.GetBox().GetEnterEvent().PurgeListener(&mClose);
    // Losing the focus writes the typed text, so it has to come before the control is disconnected
    // and the gesture ended.
    mText.GetBox().OnFocusLost();
    mText.GetControl().Disconnect();
    mController.EndCapture();
}

void CParamFineEditPanel::Cancel()
{
    if (!mOpen)
        return;
    // Dropped before Close, whose focus loss would otherwise write the typed text.
    mText.GetBox().CancelEditing();
    Close();
}

void CParamFineEditPanel::OnKeyDown(std::int32_t key, const std::u32string& characters, std::uint32_t modifiers)
{
    if (!mOpen)
        return;
    // Escape closes the panel before the text box sees it.
    if (key == Keys::kVirtualKeyEsc)
    {
        Cancel();
        return;
    }
    mText.GetBox().OnKeyDown(key, characters, modifiers);
}

void CParamFineEditPanel::OnKeyUp(std::int32_t key)
{
    if (mOpen)
        mText.GetBox().OnKeyUp(key);
}

void CParamFineEditPanel::OnFocusLost()
{
    Close();
}

void CParamFineEditPanel::FollowParam()
{
    if (!mOpen)
        return;
    mText.GetControl().Connect(mController.GetParam());
    mText.GetBox().InvalidateAll();
}

} // namespace Velmor::GUI::Widgets
