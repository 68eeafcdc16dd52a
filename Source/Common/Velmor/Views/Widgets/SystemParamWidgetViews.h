#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/Views/Widgets/CDropDownList.h"
#include "Velmor/Views/Widgets/SystemWidgets.h"

#include <string>
#include <utility>

namespace Velmor::GUI::Widgets
{

/** A check box, or a push on/off button, drawn by the toolkit over a parameter: a left press
    while enabled toggles it as one gesture. [main thread] */
class CSysParamCheckBoxView : public GUI::CWidget
{
public:
    explicit CSysParamCheckBoxView(DataModel::Controls::IParamObject* param = nullptr);
    ~CSysParamCheckBoxView() override;
    CSysParamCheckBox& GetBox() { return mBox; }
    void SetTitle(const std::string& title);
    const std::string& GetTitle() const { return mTitle; }
    /** A button that stays pressed while on, instead of a box. */
    void SetPushButtonStyle(bool push);
    /** The user's click: toggles when enabled. */
    void Click();
    void OnDraw(Graphics::IDrawSurface& surface) override;
    IMouseTarget* GetMouseTarget() override { return &mMouse; }

private:
    class CMouse final : public CMouseTarget
    {
    public:
        explicit CMouse(CSysParamCheckBoxView& view) : mView(view) {}
        void OnLeftButtonDown(IMouseEvent&) override { mView.Click(); }

    private:
        CSysParamCheckBoxView& mView;
    };
    void Redraw() { InvalidateAll(); }

    CSysParamCheckBox mBox;
    std::string mTitle;
    bool mPush = false;
    CMouse mMouse{*this};
    Core::TCommand<CSysParamCheckBoxView> mRedraw{this, &CSysParamCheckBoxView::Redraw};
};

/** A text field drawn by the toolkit over a text edit box (borrowed): a press focuses it and
    places the caret (twice the word, three times all), a drag selects, keys edit it, Enter or
    losing the focus writes. [main thread] */
class CTextEditBoxView : public GUI::CWidget
{
public:
    explicit CTextEditBoxView(CTextEditBox& box);
    ~CTextEditBoxView() override;
    CTextEditBox& GetTextBox() { return mTextBox; }
    void OnDraw(Graphics::IDrawSurface& surface) override;
    IMouseTarget* GetMouseTarget() override { return &mMouse; }
    IKeyboardTarget* GetKeyboardTarget() override { return &mKeyboard; }

private:
    class CMouse final : public CMouseTarget
    {
    public:
        explicit CMouse(CTextEditBoxView& view) : mView(view) {}
        void OnLeftButtonDown(IMouseEvent& event) override;
        bool OnMouseMove(IMouseEvent& event) override;

    private:
        CTextEditBoxView& mView;
    };
    class CKeyboard final : public CKeyboardTarget
    {
    public:
        explicit CKeyboard(CTextEditBoxView& view) : mView(view) {}
        bool HandlesKey(IKeyEvent&) override { return mView.IsEnabled(); }
        void OnKeyDown(IKeyEvent& event) override;
        void OnKeyUp(IKeyEvent& event) override;
        void OnFocusGained(IEvent&) override;
        void OnFocusLost(IEvent&) override;

    private:
        CTextEditBoxView& mView;
    };
    void Redraw() { InvalidateAll(); }

    CTextEditBox& mTextBox;
    CMouse mMouse{*this};
    CKeyboard mKeyboard{*this};
    Core::TCommand<CTextEditBoxView> mRedraw{this, &CTextEditBoxView::Redraw};
};

namespace Detail
{
/** Puts a member before the bases that use it. */
template <class T>
struct TMemberHolder
{
    template <class... TArgs>
    explicit TMemberHolder(TArgs&&... args) : held(std::forward<TArgs>(args)...)
    {
    }
    T held;
};
} // namespace Detail

/** A text field over a parameter's text. */
class CSysParamTextEditBoxView : private Detail::TMemberHolder<CSysParamTextEditBox>, public CTextEditBoxView
{
public:
    explicit CSysParamTextEditBoxView(DataModel::Controls::IParamObject* param = nullptr);
    CSysParamTextEditBox& GetBox() { return held; }
};

/** A pop-up list drawn by the toolkit over a parameter: item i of n stands for position
    i / (n - 1); opening, choosing and closing is one gesture. [main thread] */
class CSysParamDropDownListView : public CDropDownListWidgetBase
{
public:
    explicit CSysParamDropDownListView(DataModel::Controls::IParamObject* param = nullptr);
    ~CSysParamDropDownListView() override;
    CSysParamDropDownList& GetList() { return mList; }
    /** Adds to the list and to the parameter's items. */
    void AddParamItem(const char* text);

protected:
    IDropDownListEventsHandler& GetEventsHandler() override { return mHandler; }

private:
    class CHandler final : public IDropDownListEventsHandler
    {
    public:
        explicit CHandler(CSysParamDropDownList& list) : mList(list) {}
        void OnBeginSelection() override { mList.OnBeginSelection(); }
        void OnItemSelected(std::int32_t index) override { mList.OnItemSelected(index); }
        void OnEndSelection() override { mList.OnEndSelection(); }

    private:
        CSysParamDropDownList& mList;
    };
    void Follow();

    CSysParamDropDownList mList;
    CHandler mHandler{mList};
    Core::TCommand<CSysParamDropDownListView> mFollow{this, &CSysParamDropDownListView::Follow};
};

/** One line of text on the window background, bold for headlines. [main thread] */
class CLabelView : public GUI::CWidget
{
public:
    explicit CLabelView(std::string text = "", bool bold = false) : mText(std::move(text)), mBold(bold) {}
    void SetText(const std::string& text);
    const std::string& GetText() const { return mText; }
    void SetBold(bool bold) { mBold = bold; }
    void OnDraw(Graphics::IDrawSurface& surface) override;

private:
    std::string mText;
    bool mBold;
};

} // namespace Velmor::GUI::Widgets
