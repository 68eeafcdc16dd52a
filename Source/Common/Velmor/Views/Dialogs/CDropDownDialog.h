#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/GUI/CDefaultButtonManager.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/Views/LightWidgets/CTextLightWidget.h"
#include "Velmor/Views/Widgets/CButton.h"
#include "Velmor/Views/Widgets/CDropDownList.h"
#include "Velmor/Views/Widgets/SmallWindows.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::GUI::Dialogs
{

/** A small modal dialog asking the user to pick one text of a list: a label, a drop-down list,
    "Ok" (the default button, also Enter) and "Cancel". Construct, set the title, label and items,
    create the window (CreateNativeWindow, with the owner), then Run. [main thread] */
class CDropDownDialog final : public Widgets::CStyledWindow
{
public:
    explicit CDropDownDialog(const CGUIContext& context);
    ~CDropDownDialog() override;

    void SetLabel(const char* text);
    /** A null text adds an empty item. */
    void AddItem(const char* text);
    /** Runs the modal loop until Ok, Cancel, Escape or the close box; writes the list's selection
        when a button was pushed (-1 otherwise, and without a window) and answers whether Ok was
        the last button pushed. A choice was made when it answers true with an index from 0. */
    bool Run(std::int32_t& index);
    /** The same without a loop of our own (inside a host): shows the dialog modal and returns;
        onDone gets what Run answers once it closed. False when it cannot be shown. */
    bool RunAsync(std::function<void(bool accepted, std::int32_t index)> onDone);

    bool CreateNativeWindow(BackendWindow nativeParent) override { return CreateDialogWindow(nativeParent); }

    /** The parts, for tests and for a script answering the dialog. */
    Widgets::CDropDownList& GetList() { return mList; }
    Widgets::CButton& GetOkButton() { return mOk; }
    Widgets::CButton& GetCancelButton() { return mCancel; }
    LightWidgets::CTextLightWidget& GetLabel() { return mLabel; }
    CWidget& GetLabelHost() { return mLabelHost; }
    std::int32_t GetLongestItemLength() const { return mLongestItem; }

protected:
    bool OnCreate() override;

private:
    /** The content view: the window's background. */
    class CContent final : public CWidget
    {
    public:
        void OnDraw(Graphics::IDrawSurface& surface) override;
    };
    /** Enter presses the default button. */
    class CKeys final : public CKeyboardTarget
    {
    public:
        explicit CKeys(CDropDownDialog& dialog) : mDialog(dialog) {}
        bool HandlesKey(IKeyEvent& event) override;
        void OnKeyUp(IKeyEvent& event) override;

    private:
        CDropDownDialog& mDialog;
    };

    void OnOk();
    void OnCancel();
    void Finish(bool accepted);
    void OnClose();
    void OnFocusList();
    void Layout();

    std::unique_ptr<Core::TCommand<CDropDownDialog>> mOkCommand;
    std::unique_ptr<Core::TCommand<CDropDownDialog>> mCancelCommand;
    LightWidgets::CTextLightWidget mLabel{true};
    CLightWidgetAdapter mLabelHost;
    Widgets::CDropDownList mList;
    Widgets::CButton mOk;
    Widgets::CButton mCancel;
    bool mAccepted = false;
    std::vector<std::string> mItems;
    std::int32_t mItemCount = 0;
    std::int32_t mLongestItem = 0;
    std::int32_t mSelected = -1;
    CContent mContent;
    CDefaultButtonManager mDefaultButtons;
    CKeys mKeys{*this};
    Core::TCommand<CDropDownDialog> mCloseCommand{this, &CDropDownDialog::OnClose};
    Core::TCommand<CDropDownDialog> mFocusCommand{this, &CDropDownDialog::OnFocusList};
};

} // namespace Velmor::GUI::Dialogs
