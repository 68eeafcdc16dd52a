#pragma once

#include "Velmor/Audio/PluginHost/SlotUI/CSlotPluginEditor.h"
#include "Velmor/Audio/PluginHost/SlotUI/PluginSlotServices.h"
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotModelObjects.h"

#include <functional>
#include <memory>
#include <string>

namespace Velmor::Audio::PluginHost::Detail
{

/** What the editor's keeper reads of its slot; the slot outlives it. */
struct SSlotEditorContext
{
    const SPluginSlotServices& services;
    const SSlotAttributes& attributes;
    const SSlotModelObjects& model;
    const std::shared_ptr<Plugin::IAudioPlugin>& plugin;
    /** Runs the step on the model's thread later; dropped once the slot is gone. */
    std::function<void(std::function<void()>)> post;
};

/** The window a slot's plug-in editor shows in: opens, closes and places it as the slot's
    show-editor and position parameters say, and writes them back when the user closes or moves
    it. [main thread] */
class CSlotEditorKeeper final : private IPluginSlotEditorWindow::IListener
{
public:
    explicit CSlotEditorKeeper(SSlotEditorContext context);
    ~CSlotEditorKeeper() override;
    CSlotEditorKeeper(const CSlotEditorKeeper&) = delete;
    CSlotEditorKeeper& operator=(const CSlotEditorKeeper&) = delete;

    IPluginSlotEditorWindow* GetWindow() const { return mWindow.get(); }
    bool HasNativeWindow() const { return mWindow != nullptr && mWindow->HasNativeWindow(); }
    /** The show-editor parameter's say, else whether the window is up. */
    bool IsShown() const;

    /** Opens or closes the window; with update, writes the show-editor parameter. */
    void Show(bool show, bool updateParameter);
    void Open();
    /** The plug-in went: the window goes and its place is forgotten, as one step. */
    void Close();
    /** Destroys the native window and keeps the object, for the plug-in that comes next. */
    void DestroyNativeWindow();
    /** The slot disconnects: the window goes without writing anything. */
    void Forget();
    /** Another plug-in comes: the window stays and lets the editor go. */
    void DetachEditor();
    /** The plug-in goes: its generic editor goes with it. */
    void ReleaseEditor();
    void SetTitlePrefix(const std::string& prefix);
    void Center();

    // What the slot's model objects say.
    void OnAliveChanged();
    void OnShowEditorChanged();
    void OnPositionChanged();
    /** The skin widget's native window came, was made again or went. */
    void OnWidgetWindowChanged();

private:
    void OnEditorWindowClosed() override;
    void OnEditorWindowMoved() override;
    void UpdatePosition();
    void ApplyAlwaysOnTop();
    void WriteShowEditor(double value);
    void WriteShowEditorAsOneEdit(double value);
    /** An editor opened before the skin's window had one waits for it on the model's thread. */
    void RetryOpen();

    SSlotEditorContext mContext;
    CSlotPluginEditor mEditor;
    std::unique_ptr<IPluginSlotEditorWindow> mWindow;
    bool mFollowShowEditor = true;
    bool mRetryPosted = false;
    bool mFollowPosition = true;
    bool mFollowMoves = true;
};

} // namespace Velmor::Audio::PluginHost::Detail
