/*
 * Builds and runs the MIDI menu of one control. Execute opens a capture, fills a fresh popup menu
 * and hands it to the host, which runs the chosen item and then the closing callback that ends the
 * capture. Learning exists exactly as long as mLearner does, and the host's waiting mark is
 * switched along with it. The menu, the learner and the setup window are owned here, and their
 * callbacks point back to this object, so the destructor takes them down in a fixed order.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CMIDIAutomSetupCommand.h"

#include "Velmor/Audio/Plugin/MIDIControl/CMIDILearner.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/Audio/Plugin/SkinGUI/CGUIControlSetupDialog.h"
#include "Velmor/Audio/Plugin/SkinGUI/MenuActions.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/Core/TIValue.h"
#include "Velmor/GUI/CMenu.h"

namespace Velmor::Audio::Plugin
{

CMIDIAutomSetupCommand::CMIDIAutomSetupCommand(IControlMenuHost& host, IMIDICCSetting& setting,
                                               IConstMIDICCMessage& messages,
                                               const DataModel::Objects::IConstParamInfo& paramInfo,
                                               Core::ICapture& capture, Core::TIValue<bool>* useDefault,
                                               bool isOutput, Core::ICommand* modelChanged,
                                               Core::ICommand* allSettings)
    : mHost(host),
      mSetting(setting),
      mMessages(messages),
      mParamInfo(paramInfo),
      mCapture(capture),
      mUseDefault(useDefault),
      mIsOutput(isOutput),
      mModelChanged(modelChanged),
      mAllSettings(allSettings)
{
    // Every change of the setting or the flag is a change of the skin's state.
    if (mModelChanged != nullptr)
    {
        mSetting.GetChangedEvent().AddListener(mModelChanged);
        if (mUseDefault != nullptr)
            mUseDefault->GetValueChangedEventProvider()->AddListener(mModelChanged);
    }
}

// The menu goes first because its items call into this object, and the window's listener is
// removed while the window still exists. StopLearning then makes the host drop the mark, whose
// cancel also refers to this object.
CMIDIAutomSetupCommand::~CMIDIAutomSetupCommand()
{
    mMenu.reset();
    if (mDialog)
        mDialog->GetChangedEvent().PurgeListener(&mDialogChanged);
    StopLearning();
    mDialog.reset();
    if (mModelChanged != nullptr)
    {
        mSetting.GetChangedEvent().PurgeListener(mModelChanged);
        if (mUseDefault != nullptr)
            mUseDefault->GetValueChangedEventProvider()->PurgeListener(mModelChanged);
    }
}

void CMIDIAutomSetupCommand::Execute()
{
    // Replacing mMenu would destroy a menu still on screen, and a second capture would be begun.
    if (mMenu != nullptr && mMenu->IsBeingTracked())
        return;
    mCapture.BeginCapture();
    mMenu = std::make_unique<GUI::CPopupMenu>();
    GUI::CPopupMenu& menu = *mMenu;
    AddFunctionItem(menu, "MIDI Learn", [this] { Learn(); }, true, mLearner != nullptr);
    AddFunctionItem(menu, "MIDI Unlearn", [this] { Unlearn(); });
    AddFunctionItem(menu, "Enable Automation", [this] { SwitchAutomation(); }, mIsOutput, mSetting.IsAutomationEnabled());
    AddFunctionItem(menu, "Control Settings...", [this] { OpenSetupDialog(); });
    AddFunctionItem(menu, "All Controls Settings...", [this] {
        if (mAllSettings != nullptr)
            mAllSettings->Execute();
    });
    // The command deleted first deletes the menu, which then calls nothing.
    mHost.Popup(menu, [this] { mCapture.EndCapture(); });
}

// Works as a switch: a call while learning only stops it and leaves the setting as it is.
void CMIDIAutomSetupCommand::Learn()
{
    if (mLearner)
    {
        StopLearning();
        return;
    }
    mLearner = std::make_unique<CMIDILearner>(mMessages, mSetting, false);
    mLearner->SetEnabled(true);
    mHost.ShowWaitingForController(this, true, [this] { StopLearning(); });
    if (mUseDefault != nullptr)
        mUseDefault->SetValue(false);
    mSetting.SetMIDIEnabled(true);
}

void CMIDIAutomSetupCommand::StopLearning()
{
    // The setting keeps what it learned.
    if (!mLearner)
        return;
    // Resetting the learner first makes a repeated call return early, as when Escape is followed
    // by the destructor.
    mLearner.reset();
    mHost.ShowWaitingForController(this, false, nullptr);
}

void CMIDIAutomSetupCommand::Unlearn()
{
    StopLearning();
    // Only the MIDI flag is cleared here; channel and controller number are not written.
    mSetting.SetMIDIEnabled(false);
}

void CMIDIAutomSetupCommand::SwitchAutomation()
{
    if (mUseDefault != nullptr)
        mUseDefault->SetValue(false);
    mSetting.SetAutomationEnabled(!mSetting.IsAutomationEnabled());
}

void CMIDIAutomSetupCommand::OpenSetupDialog()
{
    // Made at the first use and reused later, so the listener is added just once.
    if (!mDialog)
    {
        mDialog = std::make_unique<CGUIControlSetupDialog>(mHost.GetContext(), mSetting, mMessages, mParamInfo,
                                                           mCapture, mIsOutput);
        mDialog->GetChangedEvent().AddListener(mDialogChanged);
    }
    mHost.ShowSetupDialog(*mDialog);
}

void CMIDIAutomSetupCommand::OnSetupDialogChanged()
{
    if (mUseDefault == nullptr)
        return;
    // The window can change the setting after the menu's capture has ended, so the flag gets a
    // gesture of its own.
    mCapture.BeginCapture();
    mUseDefault->SetValue(false);
    mCapture.EndCapture();
}

} // namespace Velmor::Audio::Plugin
