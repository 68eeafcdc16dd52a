/*
 * Keeps a slot's plug-in editor window and the model's show-editor and position parameters in
 * step, in both directions. Model changes arrive through the On...Changed methods and open, hide,
 * place or destroy the window; the window's own events arrive through the listener and are written
 * to the parameters. Three follow flags stop a change from coming back as its own echo: each is
 * switched off just around the write or move that would cause one. Closing through a parameter
 * keeps the window object for the next opening, while Close and Forget drop it.
 */
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotEditorKeeper.h"

#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"
#include "Velmor/Audio/Plugin/IAudioPlugin.h"
#include "Velmor/Audio/Plugin/Editor/IPluginEditor.h"
#include "Velmor/Audio/PluginHost/SlotUI/SlotWidgetWindow.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/GUI/CWidget.h"

#include <cmath>

namespace Velmor::Audio::PluginHost::Detail
{

namespace
{

// Clamps before the cast, since casting a double beyond int's range is undefined; NaN and
// infinities give 0. The "no position" value 9999999 lies inside the limits and comes through
// unchanged, which UpdatePosition relies on.
int SlotPixels(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::fmax(std::fmin(value, 1e9), -1e9));
}

} // namespace

// The editor holder reads mContext, not the moved-from argument, so mContext has to stay declared
// before mEditor.
CSlotEditorKeeper::CSlotEditorKeeper(SSlotEditorContext context)
    : mContext(std::move(context)), mEditor(mContext.services.genericEditors)
{
}

CSlotEditorKeeper::~CSlotEditorKeeper()
{
    Forget();
}

bool CSlotEditorKeeper::IsShown() const
{
    if (mContext.model.showEditor != nullptr)
        return mContext.model.showEditor->GetValue() != 0.0;
    return HasNativeWindow();
}

void CSlotEditorKeeper::WriteShowEditor(double value)
{
    if (mContext.model.showEditor == nullptr)
        return;
    mFollowShowEditor = false;
    WriteSlotParam(mContext.model.showEditor, value);
    mFollowShowEditor = true;
}

void CSlotEditorKeeper::WriteShowEditorAsOneEdit(double value)
{
    Core::ICapture* capture = mContext.services.capture;
    if (capture != nullptr)
        capture->BeginCapture();
    WriteShowEditor(value);
    if (capture != nullptr)
        capture->EndCapture();
}

void CSlotEditorKeeper::Show(bool show, bool updateParameter)
{
    // Without a plug-in nothing opens and the parameter is written as 0 even when show is true, so
    // the model does not claim an editor that cannot be there.
    const bool loaded = mContext.plugin != nullptr;
    if (loaded)
    {
        if (show)
            Open();
        else
            DestroyNativeWindow();
    }
    if (updateParameter)
        WriteShowEditor(show && loaded ? 1.0 : 0.0);
}

void CSlotEditorKeeper::Open()
{
    Plugin::IAudioPlugin* plugin = mContext.plugin.get();
    if (plugin == nullptr)
        return;
    const SSlotAttributes& attributes = mContext.attributes;
    if (mWindow == nullptr)
    {
        if (!mContext.services.makeEditorWindow)
            return;
        mWindow = mContext.services.makeEditorWindow(mContext.services.widget);
        if (mWindow == nullptr)
            return;
        mWindow->SetListener(this);
        mWindow->SetTitlePrefix(attributes.displayPrefix);
    }
    // Hidden while the editor is exchanged and placed; moves the window reports during that are
    // not the user's and must not overwrite the stored position.
    mWindow->Show(false);
    mFollowMoves = false;
    Plugin::IPluginEditor* editor = mEditor.GetEditor(plugin, attributes.genericEditorSkinPath);
    mWindow->OpenEditor(editor, plugin->GetProductInfo());
    ApplyAlwaysOnTop();
    mFollowMoves = true;
    UpdatePosition();
    if (const std::string custom = SlotTextOf(mContext.model.customName); !custom.empty())
        mWindow->SetTitlePrefix(attributes.displayPrefix + custom + " / ");
    const DataModel::IConstCaptureParam* alive = mContext.model.alive;
    mWindow->Show(alive == nullptr || alive->GetValue() != 0.0);
    // A restored slot connects before the skin's window of its own is made, and that window
    // coming tells no one: the editor opens once the model's thread runs again.
    if (!mWindow->HasNativeWindow() && GetSlotWidgetWindow(mContext.services.widget) == 0 && !mRetryPosted &&
        mContext.model.invoker != nullptr && mContext.post)
    {
        // Keeps a single retry queued however often Open runs before it. The step holds a bare
        // this and relies on post dropping it once the slot is gone.
        mRetryPosted = true;
        mContext.post([this] { RetryOpen(); });
    }
}

void CSlotEditorKeeper::RetryOpen()
{
    // Everything is checked again, because the parameter and both windows may have changed since
    // the step was posted.
    mRetryPosted = false;
    const DataModel::ICaptureParam* showEditor = mContext.model.showEditor;
    const bool wanted = showEditor == nullptr || showEditor->GetValue() != 0.0;
    if (wanted && mWindow != nullptr && !mWindow->HasNativeWindow() &&
        GetSlotWidgetWindow(mContext.services.widget) != 0)
        Open();
}

void CSlotEditorKeeper::ApplyAlwaysOnTop()
{
    const DataModel::IConstCaptureParam* onTop = mContext.model.alwaysOnTop;
    if (mWindow != nullptr)
        mWindow->BringToFront(onTop != nullptr && onTop->GetValue() != 0.0);
}

void CSlotEditorKeeper::Close()
{
    // The listener goes first, so destroying the window cannot call back into this object. A
    // window must exist here: mWindow is used without a check.
    mWindow->SetListener(nullptr);
    mWindow->Destroy();
    mWindow.reset();
    mFollowPosition = false;
    // Storing the "no position" value makes the next UpdatePosition centre the window instead of
    // moving it.
    WriteSlotParam(mContext.model.hPosition, kNoSlotPosition);
    WriteSlotParam(mContext.model.vPosition, kNoSlotPosition);
    mFollowPosition = true;
    WriteShowEditorAsOneEdit(0.0);
}

void CSlotEditorKeeper::DestroyNativeWindow()
{
    if (mWindow != nullptr)
        mWindow->Destroy();
}

void CSlotEditorKeeper::Forget()
{
    if (mWindow == nullptr)
        return;
    mWindow->SetListener(nullptr);
    mWindow->Destroy();
    mWindow.reset();
}

void CSlotEditorKeeper::DetachEditor()
{
    if (mWindow != nullptr)
        mWindow->DetachEditor();
}

void CSlotEditorKeeper::ReleaseEditor()
{
    // The window lets go of a generic editor before Release runs on its holder.
    if (mEditor.HasGenericEditor() && mWindow != nullptr)
        mWindow->DetachEditor();
    mEditor.Release();
}

void CSlotEditorKeeper::SetTitlePrefix(const std::string& prefix)
{
    if (mWindow != nullptr)
        mWindow->SetTitlePrefix(prefix);
}

void CSlotEditorKeeper::Center()
{
    if (!HasNativeWindow())
        Show(true, true);
    if (mWindow == nullptr)
        return;
    // The move made by centring is not written back, so the position parameters keep their values.
    mFollowMoves = false;
    mWindow->Center();
    mFollowMoves = true;
    ApplyAlwaysOnTop();
}

void CSlotEditorKeeper::UpdatePosition()
{
    const SSlotModelObjects& model = mContext.model;
    if (mWindow == nullptr || (model.alive != nullptr && model.alive->GetValue() == 0.0))
        return;
    const Core::C2DPoint current = mWindow->GetPosition();
    // Starting from the current place leaves an axis without a parameter where it is. One axis
    // without a stored position is enough to centre: 9999999 and 200 centres the window and
    // ignores the 200.
    Core::C2DPoint target = current;
    if (model.hPosition != nullptr)
        target.x = SlotPixels(model.hPosition->GetValue());
    if (model.vPosition != nullptr)
        target.y = SlotPixels(model.vPosition->GetValue());
    if (target.x == current.x && target.y == current.y)
        return;
    mFollowMoves = false;
    if (target.x == static_cast<int>(kNoSlotPosition) || target.y == static_cast<int>(kNoSlotPosition))
        mWindow->Center();
    else
        mWindow->Move(target);
    mFollowMoves = true;
}

void CSlotEditorKeeper::OnAliveChanged()
{
    const SSlotModelObjects& model = mContext.model;
    if (model.alive == nullptr || model.alive->GetValue() == 0.0 || mWindow == nullptr)
        return;
    UpdatePosition();
    const bool hidden = model.showEditor != nullptr && mFollowShowEditor && model.showEditor->GetValue() == 0.0;
    mWindow->Show(!hidden);
}

void CSlotEditorKeeper::OnShowEditorChanged()
{
    if (mFollowShowEditor && mContext.model.showEditor != nullptr)
        Show(mContext.model.showEditor->GetValue() != 0.0, false);
}

void CSlotEditorKeeper::OnPositionChanged()
{
    if (mFollowPosition)
        UpdatePosition();
}

void CSlotEditorKeeper::OnWidgetWindowChanged()
{
    if (mContext.services.widget == nullptr)
        return;
    if (GetSlotWidgetWindow(mContext.services.widget) == 0)
    {
        // The skin closed: the editor goes with it and comes back with it.
        DestroyNativeWindow();
        return;
    }
    if (!IsShown())
        return;
    if (!HasNativeWindow())
        Show(true, true);
    else
        Open();
}

void CSlotEditorKeeper::OnEditorWindowClosed()
{
    WriteShowEditorAsOneEdit(0.0);
}

void CSlotEditorKeeper::OnEditorWindowMoved()
{
    if (!mFollowMoves || mWindow == nullptr)
        return;
    const Core::C2DPoint position = mWindow->GetPosition();
    // Without the flag the first write would pull the window back: moved from (10, 20) to (50,
    // 60), the model reads (50, 20) until the second write.
    mFollowPosition = false;
    WriteSlotParam(mContext.model.hPosition, position.x);
    WriteSlotParam(mContext.model.vPosition, position.y);
    mFollowPosition = true;
}

} // namespace Velmor::Audio::PluginHost::Detail
