#pragma once

#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CWidget.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace Velmor::GUI::Widgets
{

/** A scroll view drawn by the toolkit around one content widget, whose top-left corner is the
    document's origin. A scroll bar shows on an axis that has one and whose content does not fit;
    the wheel (Shift: across), the arrow keys with the focus, a click on a bar's track (a page) and
    a drag of its thumb scroll. Wheel turns over the content widget itself scroll too (those over
    its children stay theirs). [main thread] */
class CScrollablePane : public GUI::CWidget
{
public:
    /** Lines a wheel step scrolls; a line is the line scroll, at least kMinLine pixels. */
    static constexpr int kWheelLines = 3;
    static constexpr int kMinLine = 13;

    CScrollablePane();
    ~CScrollablePane() override;

    /** Releases the previous content when it was owned and is not the new one (null: none). */
    void SetContent(GUI::CWidget* content, bool owned);
    GUI::CWidget* GetContent() const { return mContent; }
    void SetHasVerticalScroller(bool has);
    void SetHasHorizontalScroller(bool has);
    void SetVerticalLineScroll(int pixels) { mLineY = pixels; }
    void SetHorizontalLineScroll(int pixels) { mLineX = pixels; }
    int GetVerticalLineScroll() const { return mLineY; }
    int GetHorizontalLineScroll() const { return mLineX; }

    /** Where the view shows the document from, kept inside the document. */
    Core::C2DPoint GetScrollPosition() const { return mOffset; }
    void ScrollTo(Core::C2DPoint position);
    /** The part of the pane showing the document (without the bars). */
    Core::C2DRectangle GetClipRect() const;
    bool IsVerticalBarShown() const;
    bool IsHorizontalBarShown() const;

    void OnDraw(Graphics::IDrawSurface& surface) override;
    IMouseTarget* GetMouseTarget() override { return &mMouse; }
    IKeyboardTarget* GetKeyboardTarget() override { return &mKeyboard; }

private:
    class CMouse final : public CMouseTarget
    {
    public:
        explicit CMouse(CScrollablePane& pane) : mPane(pane) {}
        void OnLeftButtonDown(IMouseEvent& event) override;
        void OnLeftButtonUp(IMouseEvent& event) override;
        bool OnMouseMove(IMouseEvent& event) override;
        void OnMouseWheel(IMouseWheelEvent& event) override;

    private:
        CScrollablePane& mPane;
    };
    class CKeyboard final : public CKeyboardTarget
    {
    public:
        explicit CKeyboard(CScrollablePane& pane) : mPane(pane) {}
        bool HandlesKey(IKeyEvent& event) override;
        void OnKeyDown(IKeyEvent& event) override;

    private:
        CScrollablePane& mPane;
    };

    /** What the widget's wheel event hands its listeners. */
    template <class TProvider>
    struct SArgumentOf;
    template <class TArg>
    struct SArgumentOf<Core::TArgEventProvider<TArg>>
    {
        using Type = TArg;
    };
    using WheelArgument = typename SArgumentOf<
        std::remove_reference_t<decltype(std::declval<GUI::CWidget&>().GetMouseWheelEvent())>>::Type;

    void Relayout();
    void Wheel(WheelArgument event);
    Core::C2DSize GetDocumentSize() const;
    int LineX() const { return mLineX > kMinLine ? mLineX : kMinLine; }
    int LineY() const { return mLineY > kMinLine ? mLineY : kMinLine; }
    /** A press on a bar: the axis (0 across, 1 down) or -1 when not on a bar. */
    int BarAt(Core::C2DPoint point) const;

    GUI::CWidget mClip; // shows the document, clipped to the area left by the bars
    GUI::CWidget* mContent = nullptr;
    std::unique_ptr<GUI::CWidget> mOwnedContent;
    bool mVertical = false;
    bool mHorizontal = false;
    int mLineX = 1;
    int mLineY = 1;
    Core::C2DPoint mOffset;
    int mDragAxis = -1;
    int mDragFrom = 0;
    int mDragOffset = 0;
    CMouse mMouse{*this};
    CKeyboard mKeyboard{*this};
    Core::TCommand<CScrollablePane> mLayoutCommand{this, &CScrollablePane::Relayout};
    Core::TArgCommand<CScrollablePane, WheelArgument> mWheelCommand{this, &CScrollablePane::Wheel};
};

} // namespace Velmor::GUI::Widgets
