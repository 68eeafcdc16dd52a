/*
 * Keeps the texts and the selection of a pop-up list, draws the selected text, and answers a left
 * press or Space with a menu of the items. PopUp fills a new menu in item order, so the index the
 * menu answers with is the item index ChooseItem takes. ChooseItem selects before it reports, so a
 * handler that reads the selection finds the new one.
 */
#include "Velmor/Views/Widgets/CDropDownList.h"

#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/Views/Widgets/ControlPainter.h"

namespace Velmor::GUI::Widgets
{

CDropDownListWidgetBase::CDropDownListWidgetBase()
{
    SetSize(Core::C2DSize(kDefaultWidth, kDefaultHeight));
    SetCanTakeFocus(true);
}

CDropDownListWidgetBase::~CDropDownListWidgetBase() = default;

std::int32_t CDropDownListWidgetBase::ReserveItems(std::int32_t count, std::int32_t)
{
    // Only a hint: a count outside 1 to 100000 reserves nothing, and items can still be added past
    // it.
    if (count > 0 && count <= 100000)
        mItems.reserve(static_cast<std::size_t>(count));
    return GetItemsCount();
}

std::int32_t CDropDownListWidgetBase::AddItem(const char* text)
{
    mItems.emplace_back(text != nullptr ? text : "");
    InvalidateAll();
    return GetItemsCount() - 1;
}

void CDropDownListWidgetBase::RemoveAllItems()
{
    mItems.clear();
    // The old index would outlive its item, and OnDraw reads the selected item unchecked.
    mSelected = -1;
    InvalidateAll();
}

void CDropDownListWidgetBase::SelectItem(std::int32_t index)
{
    if (index < -1 || index >= GetItemsCount() || index == mSelected)
        return;
    mSelected = index;
    InvalidateAll();
}

void CDropDownListWidgetBase::ChooseItem(std::int32_t index)
{
    if (index < 0 || index >= GetItemsCount())
        return;
    SelectItem(index);
    // A handler may destroy the list.
    const std::shared_ptr<char> life = mLifeToken;
    IDropDownListEventsHandler& handler = GetEventsHandler();
    handler.OnBeginSelection();
    // The copy makes the count 2 while the list lives. A handler that destroyed the list leaves it
    // at 1, and the handler may have been a member of the list.
    if (life.use_count() > 1)
        handler.OnItemSelected(index);
    if (life.use_count() > 1)
        handler.OnEndSelection();
}

void CDropDownListWidgetBase::PopUp()
{
    // Replacing a menu that is still tracked would destroy it while it is up.
    if (!IsEnabled() || mItems.empty() || (mMenu && mMenu->IsBeingTracked()))
        return;
    mMenu = std::make_unique<CPopupMenu>();
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        mMenu->AddTextItem(mItems[i].c_str(), "");
        mMenu->CheckItem(static_cast<int>(i), static_cast<std::int32_t>(i) == mSelected);
    }
    BackendWindow owner = 0;
    if (CWidgetWindow* window = GetWidgetWindow())
        owner = window->GetWindow();
    const Core::C2DPoint below = ToRoot(Core::C2DPoint(0, GetSize().height));
    // The list deleted meanwhile deletes the menu, which then calls nothing.
    mMenu->Popup(owner, below.x, below.y, [this](std::int32_t chosen) {
        if (chosen >= 0)
            ChooseItem(chosen);
    });
}

void CDropDownListWidgetBase::OnDraw(Graphics::IDrawSurface& surface)
{
    ControlPainter::PaintPopupList(surface, GetBounds(), mSelected >= 0 ? GetItem(mSelected).c_str() : "");
}

void CDropDownListWidgetBase::CMouse::OnLeftButtonDown(IMouseEvent&)
{
    mList.PopUp();
}

bool CDropDownListWidgetBase::CKeyboard::HandlesKey(IKeyEvent& event)
{
    // Enter stays with the window, for its default button.
    return event.GetKey() == Keys::kVirtualKeySpace;
}

void CDropDownListWidgetBase::CKeyboard::OnKeyDown(IKeyEvent&)
{
    mList.PopUp();
}

} // namespace Velmor::GUI::Widgets
