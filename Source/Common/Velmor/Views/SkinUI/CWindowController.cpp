/*
 * Keeps a window's visibility, modality and position in step with the model while its native
 * window is created and destroyed. OnWindowOpened arms the controller; from then on
 * SetVisible(true) creates the native window hidden, runs the open list, places the window and
 * shows it last. In the other direction, three listeners registered by the constructor turn the
 * window's destroyed, shown and moved events into stored state and model notifications. Disconnect
 * removes them and clears the window pointer. PublishWindowObjects exposes window and controller
 * to the model as named objects.
 */
#include "Velmor/Views/SkinUI/CWindowController.h"

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Views/GUIWidgets/GUIObjectValueWrappers.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/Views/Widgets/SmallWindows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace Velmor::AppEngine
{

namespace
{

bool IsSet(double position)
{
    // NaN compares false here and so counts as unset, which keeps it out of ScreenCoordinate.
    return position < CWindowController::kUnsetPosition;
}

// Nearest integer, halves away from zero, within the coordinates a window takes.
int ScreenCoordinate(double position)
{
    // The clamp comes before the conversion, as a double beyond the range of int cannot be
    // converted: 3e9 gives 2147483647. An input of -10.5 gives -11.
    return static_cast<int>(std::lround(std::clamp(position, double(INT_MIN), double(INT_MAX))));
}

} // namespace

CWindowController::CWindowController(GUI::Widgets::CGenericWindow& window)
    : mWindow(&window),
      mDestroyedCommand(this, &CWindowController::OnWindowDestroyed),
      mShowCommand(this, &CWindowController::OnWindowShowChanged),
      mMovedCommand(this, &CWindowController::OnWindowMoved)
{
    window.GetDestroyedEvent().AddListener(mDestroyedCommand);
    window.GetShowChangedEvent().AddListener(mShowCommand);
    window.GetFrameChangedEvent().AddListener(mMovedCommand);
    // Disabled until SetVisible enables it, so a child list added before the first show is
    // recorded without being run.
    mOpenList.SetEnabled(false);
}

CWindowController::~CWindowController()
{
    // The listeners are members of this object and must be off the window's events before they are
    // destroyed.
    Disconnect();
    mOpenList.Clear();
}

void CWindowController::Disconnect()
{
    if (mWindow == nullptr)
        return;
    mWindow->GetDestroyedEvent().PurgeListener(&mDestroyedCommand);
    mWindow->GetShowChangedEvent().PurgeListener(&mShowCommand);
    mWindow->GetFrameChangedEvent().PurgeListener(&mMovedCommand);
    mWindow = nullptr;
}

bool CWindowController::IsVisible() const
{
    return mWindow != nullptr && mWindow->IsShown();
}

void CWindowController::SetVisible(bool show)
{
    if (mWindow == nullptr)
        return;
    if (show && mOpened)
    {
        if (!mWindow->IsCreated())
        {
            // The native window is made hidden; this step is no show change for the model.
            mNotify = false;
            mWindow->Show(false);
            mNotify = true;
        }
        mOpenList.SetEnabled(true);
        // Just the first pending entry runs before the native window is known to exist; the rest
        // of the content waits for the check below.
        mOpenList.OpenNext();
        if (mWindow->IsCreated())
        {
            mOpenList.Execute();
            // Set before the placement so that OnWindowMoved records where the window lands. Moves
            // made earlier, while the native window and its content were being created, must not
            // overwrite the positions about to be applied.
            mPositioned = true;
            Position();
        }
    }
    if (mWindow->IsCreated())
        mWindow->SetModal(show && mModal);
    mWindow->Show(show);
    if (!show && mResetPositionOnClose)
        ForgetPositions();
}

void CWindowController::SetModal(bool modal)
{
    if (modal == mModal)
        return;
    mModal = modal;
    // A hidden window is not made modal: the wish stays in mModal until SetVisible applies it at
    // the next show.
    if (mWindow != nullptr && mWindow->IsCreated())
        mWindow->SetModal(mWindow->IsShown() && mModal);
}

void CWindowController::SetHPosition(double x)
{
    if (x == mHPosition)
        return;
    mHPosition = x;
    // Without a window to move, the new value is announced here. After a placement the
    // announcement is left to OnWindowMoved, which notifies if the window ended elsewhere: asking
    // for 10.4 places it at 10, and 10 is then stored and notified.
    if (!ApplyPosition())
        mHPositionEvent.Notify();
}

void CWindowController::SetVPosition(double y)
{
    if (y == mVPosition)
        return;
    mVPosition = y;
    if (!ApplyPosition())
        mVPositionEvent.Notify();
}

void CWindowController::SetOpacity(double opacity)
{
    // std::clamp would let a NaN through, so it is turned into 0 first; 1.7 becomes 1.
    if (mWindow != nullptr)
        mWindow->SetOpacity(static_cast<float>(std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0)));
}

double CWindowController::GetOpacity() const
{
    return mWindow != nullptr ? mWindow->GetOpacity() : 1.0;
}

bool CWindowController::ApplyPosition()
{
    if (mWindow == nullptr || !mOpened || !mWindow->IsCreated() || !mWindow->IsShown())
        return false;
    Position();
    return true;
}

void CWindowController::Position()
{
    if (!IsSet(mHPosition) || !IsSet(mVPosition))
        mWindow->CenterOnScreen();
    Core::C2DPoint p = mWindow->GetPosition();
    if (IsSet(mHPosition))
        p.x = ScreenCoordinate(mHPosition);
    if (IsSet(mVPosition))
        p.y = ScreenCoordinate(mVPosition);
    mWindow->SetPosition(p);
}

bool CWindowController::OnWindowOpened()
{
    mOpened = true;
    // With the window gone there is nothing left to open, and true stops an open list from
    // retrying.
    if (mWindow == nullptr)
        return true;
    SetVisible(mWindow->IsShown());
    // False while the window is still hidden and uncreated, which leaves the entry pending for a
    // later run.
    return mWindow->IsCreated();
}

void CWindowController::OnWindowDestroyed()
{
    // The content's entries must read as unopened for the next creation to run them again. The
    // stored positions stay, while clearing mPositioned keeps the moves of that creation out of
    // them.
    mOpenList.CloseAll();
    mOpenList.SetEnabled(false);
    mOpened = false;
    mPositioned = false;
}

void CWindowController::OnWindowShowChanged()
{
    if (mWindow != nullptr && !mWindow->IsShown() && mResetPositionOnClose)
        ForgetPositions();
    if (mNotify)
        mVisibleEvent.Notify();
}

void CWindowController::OnWindowMoved()
{
    if (mWindow == nullptr || !mPositioned)
        return;
    const Core::C2DPoint p = mWindow->GetPosition();
    StorePosition(mHPosition, p.x, mHPositionEvent);
    StorePosition(mVPosition, p.y, mVPositionEvent);
}

void CWindowController::ForgetPositions()
{
    StorePosition(mHPosition, kUnsetPosition, mHPositionEvent);
    StorePosition(mVPosition, kUnsetPosition, mVPositionEvent);
}

void CWindowController::StorePosition(double& stored, double value, Core::CEventProvider& event)
{
    // An equal value ends the round trip: a position set by the model and reported back unchanged
    // by the window is not announced again.
    if (stored == value)
        return;
    stored = value;
    event.Notify();
}

bool PublishWindowObjects(CWindowController& controller, const Containers::IConstNamedAttributes& attributes,
                          CSkinModelFactory& models)
{
    using DataModel::Objects::CParamInfo;
    using DataModel::Objects::EParamType;
    using DataModel::Objects::IConstParamInfo;
    using CValue = DataModel::TCaptureValueWrapper<CWindowController, IConstParamInfo, CParamInfo, double, double>;
    using CFlag = DataModel::TCaptureValueWrapper<CWindowController, IConstParamInfo, CParamInfo, bool, bool>;
    const char* id = attributes.GetValue("id");
    GUI::Widgets::CGenericWindow* window = controller.GetWindow();
    // Without an id there is no name to publish under, which is no error.
    if (id == nullptr || *id == '\0' || window == nullptr)
        return true;
    ISkinModelExposure& required = models.GetRequiredObjectIds();
    ISkinModel& model = models.GetModel();
    auto full = [&](const char* suffix) { return std::string(id) + "." + suffix; };
    auto wanted = [&](const char* suffix) { return required.IsObjectIdIncluded(full(suffix).c_str()); };
    auto fill = [&](CParamInfo& info, const char* suffix, EParamType type, double maximum, double value) {
        info.SetName(full(suffix).c_str());
        info.SetType(type);
        info.SetMinValue(0);
        info.SetMaxValue(maximum);
        // Set before the attributes are read; the other order would overwrite what the skin gives.
        info.SetDefaultValue(value);
        return models.ReadSubObjectInfoAttributes(info, attributes, suffix);
    };
    auto addParam = [&](const char* suffix, DataModel::ICaptureParam* param, bool read) {
        // The call stands left of && so that the object reaches the model even when its attributes
        // did not read; the answer is false all the same.
        return model.AddParam(full(suffix).c_str(), param, &required, true) && read;
    };

    // Each object is a group of its own: after a failed one, the later ones are not published.
    bool ok = true;
    if (wanted("focus"))
    {
        auto* focus = new DataModel::GUIWidgets::CObjectBoolWrapper(
            window, &GUI::IObject::HasFocus, &GUI::IObject::SetFocus, &window->GetFocusChangedEvent());
        ok = addParam("focus", focus, fill(focus->GetInfoForChange(), "focus", EParamType::Boolean, 1, 0));
    }
    if (ok && wanted("opacity"))
    {
        auto* opacity = new DataModel::GUIWidgets::CObjectFloatWrapper(
            window, &GUI::IObject::GetOpacity, &GUI::IObject::SetOpacity, &window->GetOpacityChangedEvent());
        ok = addParam("opacity", opacity,
                      fill(opacity->GetInfoForChange(), "opacity", EParamType::Real, 1, window->GetOpacity()));
    }
    if (ok && wanted("visible"))
    {
        // Bound to the controller rather than to the window, because its SetVisible also creates
        // the native window and runs the open list.
        auto* visible = new CFlag(&controller, &CWindowController::IsVisible, &CWindowController::SetVisible,
                                  &controller.GetVisibleEvent());
        ok = addParam("visible", visible,
                      fill(visible->GetInfoForChange(), "visible", EParamType::Boolean, 1, controller.IsVisible()));
    }
    if (ok && wanted("modal"))
    {
        auto* modal = new CFlag(&controller, &CWindowController::IsModal, &CWindowController::SetModal);
        ok = addParam("modal", modal,
                      fill(modal->GetInfoForChange(), "modal", EParamType::Boolean, 1, controller.IsModal()));
    }
    if (ok && wanted("title"))
    {
        auto* title =
            new DataModel::GUIWidgets::CWindowTitleWrapper(window, &GUI::IWindow::GetTitle, &GUI::IWindow::SetTitle);
        title->GetInfoForChange().SetName(full("title").c_str());
        title->GetInfoForChange().SetDefaultValue(window->GetTitle());
        const bool read = models.ReadSubObjectInfoAttributes(title->GetInfoForChange(), attributes, "title");
        ok = model.AddString(full("title").c_str(), title, &required, true) && read;
    }
    if (!ok)
        return false;
    // A position reads 2^53 while unset and may be negative on a screen left of or above the
    // main one: the range holds both, or the model would clamp what the window reports.
    for (const char* suffix : {"h_position", "v_position"})
    {
        if (!wanted(suffix))
            continue;
        const bool horizontal = suffix[0] == 'h';
        auto* wrapper = horizontal ? new CValue(&controller, &CWindowController::GetHPosition,
                                                &CWindowController::SetHPosition, &controller.GetHPositionEvent())
                                   : new CValue(&controller, &CWindowController::GetVPosition,
                                                &CWindowController::SetVPosition, &controller.GetVPositionEvent());
        CParamInfo& info = wrapper->GetInfoForChange();
        info.SetName(horizontal ? "H Position" : "V Position");
        info.SetType(EParamType::Integer);
        info.SetMinValue(-CWindowController::kUnsetPosition);
        info.SetMaxValue(CWindowController::kUnsetPosition);
        info.SetDefaultValue(horizontal ? controller.GetHPosition() : controller.GetVPosition());
        info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), true);
        // Both positions are tried whatever the first answered.
        const bool read = models.ReadParamInfoAttributes(info, attributes, suffix);
        // ok comes last in the chain, so v_position is added even after h_position failed, and the
        // failure still reaches the result.
        ok = model.AddParam(full(suffix).c_str(), wrapper, &required, true) && read && ok;
    }
    return ok;
}

} // namespace Velmor::AppEngine
