#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/CWidget.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmor::GUI::Widgets
{

/** What a drop-down list tells about a user's choice, in this order. */
class IDropDownListEventsHandler
{
public:
    virtual void OnBeginSelection() = 0;
    virtual void OnItemSelected(std::int32_t index) = 0;
    virtual void OnEndSelection() = 0;
    virtual ~IDropDownListEventsHandler() = default;
};

/** A pop-up list drawn by the toolkit: a left click or Space pops its items up as a menu
    (through the menu tracker) and the item chosen becomes the selection, reported to the events
    handler. SelectItem changes the selection without a report. [main thread] */
class CDropDownListWidgetBase : public GUI::CWidget
{
public:
    static constexpr int kDefaultWidth = 80;
    static constexpr int kDefaultHeight = 25;

    CDropDownListWidgetBase();
    ~CDropDownListWidgetBase() override;

    /** A capacity hint; answers the item count. */
    std::int32_t ReserveItems(std::int32_t count, std::int32_t textLength);
    /** Answers the new item's index (a null text adds an empty item). */
    std::int32_t AddItem(const char* text);
    void RemoveAllItems();
    std::int32_t GetItemsCount() const { return static_cast<std::int32_t>(mItems.size()); }
    const std::string& GetItem(std::int32_t index) const { return mItems[static_cast<std::size_t>(index)]; }
    /** -1 deselects; an index without an item changes nothing. */
    void SelectItem(std::int32_t index);
    /** -1 when nothing is selected. */
    std::int32_t GetSelectedItem() const { return mSelected; }

    /** The user chose the item (the menu's answer): it becomes the selection and the handler hears
        of it. An index without an item is no choice. */
    void ChooseItem(std::int32_t index);
    /** Pops the items up below the list and returns; a choice comes to ChooseItem once the menu
        closed. Nothing while the list's menu is up. */
    void PopUp();

    void OnDraw(Graphics::IDrawSurface& surface) override;
    IMouseTarget* GetMouseTarget() override { return &mMouse; }
    IKeyboardTarget* GetKeyboardTarget() override { return &mKeyboard; }

protected:
    virtual IDropDownListEventsHandler& GetEventsHandler() = 0;

private:
    class CMouse final : public CMouseTarget
    {
    public:
        explicit CMouse(CDropDownListWidgetBase& list) : mList(list) {}
        void OnLeftButtonDown(IMouseEvent& event) override;

    private:
        CDropDownListWidgetBase& mList;
    };
    class CKeyboard final : public CKeyboardTarget
    {
    public:
        explicit CKeyboard(CDropDownListWidgetBase& list) : mList(list) {}
        bool HandlesKey(IKeyEvent& event) override;
        void OnKeyDown(IKeyEvent& event) override;

    private:
        CDropDownListWidgetBase& mList;
    };

    std::vector<std::string> mItems;
    std::int32_t mSelected = -1;
    CMouse mMouse{*this};
    CKeyboard mKeyboard{*this};
    std::shared_ptr<char> mLifeToken = std::make_shared<char>(0);
    std::unique_ptr<CPopupMenu> mMenu; // kept while up, and goes (closing it) with the list
};

/** A drop-down list that announces each choice through its item-selected event; listeners read
    the selection with GetSelectedItem. */
class CDropDownList final : public CDropDownListWidgetBase
{
public:
    CDropDownList() = default;
    Core::CEventProvider& GetItemSelectedEvent() { return mHandler.itemSelected; }

protected:
    IDropDownListEventsHandler& GetEventsHandler() override { return mHandler; }

private:
    class CDropDownListEventsHandler final : public IDropDownListEventsHandler
    {
    public:
        void OnBeginSelection() override {}
        void OnItemSelected(std::int32_t) override { itemSelected.Notify(); }
        void OnEndSelection() override {}
        Core::CEventProvider itemSelected;
    };
    CDropDownListEventsHandler mHandler;
};

} // namespace Velmor::GUI::Widgets
