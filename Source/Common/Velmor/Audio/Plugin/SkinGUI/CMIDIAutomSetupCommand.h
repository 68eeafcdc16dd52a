#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/GUI/CGUIContext.h"

#include <functional>
#include <memory>

namespace Velmor::Core
{
class ICapture;
template <class T>
class TIValue;
} // namespace Velmor::Core
namespace Velmor::DataModel::Objects
{
class IConstParamInfo;
}
namespace Velmor::GUI
{
class CPopupMenu;
}

namespace Velmor::Audio::Plugin
{

class CGUIControlSetupDialog;
class CMIDILearner;
class IConstMIDICCMessage;
class IMIDICCSetting;

/** Where the per-control menu and its setup window show: the editor, over its skin widget. */
class IControlMenuHost
{
public:
    virtual const GUI::CGUIContext& GetContext() const = 0;
    /** Pops the menu up at the mouse and returns; the chosen item runs, then onClosed, once
        the menu closed. The menu lives until then (whoever pops it up keeps it). */
    virtual void Popup(GUI::CPopupMenu& menu, std::function<void()> onClosed) = 0;
    /** Makes the window in the skin's window when it has none, brings it to the front at the
        mouse and shows it. */
    virtual void ShowSetupDialog(CGUIControlSetupDialog& dialog) = 0;
    /** Shows on the control whose menu was popped up last that it waits for a controller (a
        highlight and a tooltip), until called with false for the same owner; Escape there calls
        cancel. */
    virtual void ShowWaitingForController(const void* owner, bool waiting, std::function<void()> cancel)
    {
        (void)owner;
        (void)waiting;
        (void)cancel;
    }
    virtual ~IControlMenuHost() = default;
};

/** The MIDI menu of one control, the skin action "Show_dsp.input<i>_ControlSetup" (or output):
    "MIDI Learn" (checked while learning, when the control also shows that it waits; a second
    one or Escape stops), "MIDI Unlearn", "Enable Automation" (outputs only, checked while automation is on),
    "Control Settings..." (the control's setup window, kept until this command goes) and "All
    Controls Settings...". The menu is one gesture on the control. A MIDI change through the menu or
    the window makes the preset's side stop following the global settings. The listeners are added
    to the setting's and the flag's change events for the command's life. Everything is borrowed;
    useDefault, modelChanged and allSettings may be null. [main thread] */
class CMIDIAutomSetupCommand final : public Core::ICommand
{
public:
    CMIDIAutomSetupCommand(IControlMenuHost& host, IMIDICCSetting& setting, IConstMIDICCMessage& messages,
                           const DataModel::Objects::IConstParamInfo& paramInfo, Core::ICapture& capture,
                           Core::TIValue<bool>* useDefault, bool isOutput, Core::ICommand* modelChanged,
                           Core::ICommand* allSettings);
    ~CMIDIAutomSetupCommand() override;

    void Execute() override;

    bool IsLearning() const { return mLearner != nullptr; }
    CGUIControlSetupDialog* GetSetupDialog() const { return mDialog.get(); }

private:
    void Learn();
    void StopLearning();
    void Unlearn();
    void SwitchAutomation();
    void OpenSetupDialog();
    void OnSetupDialogChanged();

    IControlMenuHost& mHost;
    IMIDICCSetting& mSetting;
    IConstMIDICCMessage& mMessages;
    const DataModel::Objects::IConstParamInfo& mParamInfo;
    Core::ICapture& mCapture;
    Core::TIValue<bool>* mUseDefault;
    bool mIsOutput;
    std::unique_ptr<CMIDILearner> mLearner;
    std::unique_ptr<CGUIControlSetupDialog> mDialog;
    std::unique_ptr<GUI::CPopupMenu> mMenu; // while up
    Core::ICommand* mModelChanged;
    Core::ICommand* mAllSettings;
    Core::TCommand<CMIDIAutomSetupCommand> mDialogChanged{this, &CMIDIAutomSetupCommand::OnSetupDialogChanged};
};

} // namespace Velmor::Audio::Plugin
