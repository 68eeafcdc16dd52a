#pragma once

#include "Velmor/Core/CEnable.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Ownership/THolder.h"
#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/Controls/CParamTextViewer.h"
#include "Velmor/Views/GUIWidgets/CWheelGesture.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageActionButton.h"
#include "Velmor/DataModel/Objects/Actions/CActionInfo.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CMenu.h"

#include <memory>

namespace Velmor::DataModel::GUIWidgets
{

/** Pops up a menu of every value of a parameter, titled with its texts and the current one
    checked, and writes the choice; the whole time the menu is open is one gesture. Over a
    single position the menu holds that position alone; over more than kMaxItems (a wide
    integer range) it shows nothing rather than build a menu nobody could use. Runs while the
    menu is open. */
class CDropDownListButtonAction : public virtual Objects::IConstAction, public Core::CEnable
{
public:
    static constexpr int kMaxItems = 4096;

    explicit CDropDownListButtonAction(Controls::IParamObject* param = nullptr);
    ~CDropDownListButtonAction() override;

    bool IsEnabled() const override { return Core::CEnable::IsEnabled(); }
    Core::IEventProvider* GetEnabledChangedEventProvider() override
    {
        return Core::CEnable::GetEnabledChangedEventProvider();
    }
    const Objects::IConstActionInfo& GetInfo() const override { return mInfo; }
    void Execute() override;
    bool IsRunning() const override { return mRunning != 0; }
    Core::IEventProvider* GetRunningEventProvider() override { return &mRunningChanged; }

    /** The widget the menu is shown for (not owned). */
    void SetWidget(GUI::CLightWidget* widget) { mWidget = widget; }
    Controls::CParamControl& GetControl() { return mControl; }

private:
    Objects::CActionInfo mInfo;
    Objects::CCaptureParam mPrivate;
    int mRunning = 0;
    Core::CEventProvider mRunningChanged;
    GUI::CLightWidget* mWidget = nullptr;
    Controls::CParamControl mControl;
    Controls::CParamTextViewer mTextViewer;
    std::unique_ptr<GUI::CPopupMenu> mMenu; // while up; goes (closing it) with the action
};

/** The wheel and the arrows step one item, "+" and "-" too (turned by reverse), "d" and a
    right click write the default; every other event goes on to the button. */
class CSkinParamDropDownUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CSkinParamDropDownUserControl(GUI::IMouseTarget* mouseTarget, GUI::IKeyboardTarget* keyboardTarget,
                                  Controls::IParamControl& control);

    void OnRightClick(GUI::IMouseEvent& event) override;
    void OnMouseWheel(GUI::IMouseWheelEvent& event) override;
    bool HandlesKey(GUI::IKeyEvent& event) override;
    void OnKeyDown(GUI::IKeyEvent& event) override;
    void OnKeyUp(GUI::IKeyEvent& event) override;

    void SetReverseMouseWheel(bool reverse) { mReverseWheel = reverse; }

private:
    void StepBy(double items);

    Controls::IParamControl& mControl;
    bool mReverseWheel = false;
    CWheelGesture mWheel{mControl};
};

/** An action button (TButton: image or invisible) whose action is the value menu of a
    parameter: a click pops it up, the wheel and the keys step the parameter directly. */
template <class TButton>
class TParamDropDownList : private Core::THolder<CDropDownListButtonAction>, public TButton
{
public:
    explicit TParamDropDownList(Controls::IParamObject* param)
        : Core::THolder<CDropDownListButtonAction>(param),
          TButton(&this->mHeld, nullptr),
          mDropDown(&TButton::GetUserControl(), &TButton::GetUserControl(), this->mHeld.GetControl())
    {
        this->mHeld.SetWidget(this);
    }
    ~TParamDropDownList() override { this->mHeld.SetWidget(nullptr); }

    GUI::CMouseTarget& GetUserMouseTarget() override { return mDropDown; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mDropDown; }

    CDropDownListButtonAction& GetDropDownAction() { return this->mHeld; }
    Controls::CParamControl& GetControl() { return this->mHeld.GetControl(); }
    CSkinParamDropDownUserControl& GetDropDownControl() { return mDropDown; }

private:
    CSkinParamDropDownUserControl mDropDown;
};

/** The image drop-down list: the action button's look; the value itself is not drawn. */
class CGUIImageParamDropDownList final : public TParamDropDownList<CGUIImageActionButton>
{
public:
    explicit CGUIImageParamDropDownList(Controls::IParamObject* param = nullptr) : TParamDropDownList(param) {}
};

} // namespace Velmor::DataModel::GUIWidgets
