#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CWidget.h"

#include <string>
#include <vector>

namespace Velmor::GUI::Widgets
{

/** A tab view drawn by the toolkit whose pages are widgets: the selected page fills the area
    below the row of tabs, the others are hidden. A click on a tab, or the left and right arrows
    while the view has the focus, selects a page; no event is fired, users read GetSelectedTab.
    The pages are not owned and must outlive their tab. [main thread] */
class CTabWidget : public GUI::CWidget
{
public:
    CTabWidget();
    ~CTabWidget() override;

    /** Creates the page in the tab view when it is not created yet; the first tab is selected. */
    void AddTab(GUI::CWidget& page, const std::string& label);
    /** The pages leave the view; no selection is reported. */
    void RemoveAllTabs();
    /** Stores the index and selects the tab when it has one. */
    void SelectTab(std::int32_t index);
    /** The selected tab, or the index last stored when none is selected. */
    std::int32_t GetSelectedTab() const;
    std::int32_t GetTabCount() const { return static_cast<std::int32_t>(mTabs.size()); }
    /** Where tab i lies in the view (for a user's click). */
    Core::C2DRectangle GetTabRect(std::int32_t index) const;
    /** The area a page fills. */
    Core::C2DRectangle GetPageRect() const;

    void OnDraw(Graphics::IDrawSurface& surface) override;
    IMouseTarget* GetMouseTarget() override { return &mMouse; }
    IKeyboardTarget* GetKeyboardTarget() override { return &mKeyboard; }

private:
    struct STab
    {
        GUI::CWidget* page;
        std::string label;
    };
    class CMouse final : public CMouseTarget
    {
    public:
        explicit CMouse(CTabWidget& tabs) : mTabs(tabs) {}
        void OnLeftButtonDown(IMouseEvent& event) override;

    private:
        CTabWidget& mTabs;
    };
    class CKeyboard final : public CKeyboardTarget
    {
    public:
        explicit CKeyboard(CTabWidget& tabs) : mTabs(tabs) {}
        bool HandlesKey(IKeyEvent& event) override;
        void OnKeyDown(IKeyEvent& event) override;

    private:
        CTabWidget& mTabs;
    };

    /** Shows the selected page over the page area and hides the others. */
    void ShowSelected();
    std::vector<std::string> GetLabels() const;

    std::vector<STab> mTabs;
    std::int32_t mStored = -1;
    std::int32_t mShown = -1; // the item selected, -1 none
    CMouse mMouse{*this};
    CKeyboard mKeyboard{*this};
    Core::TCommand<CTabWidget> mSizeCommand{this, &CTabWidget::ShowSelected};
};

} // namespace Velmor::GUI::Widgets
