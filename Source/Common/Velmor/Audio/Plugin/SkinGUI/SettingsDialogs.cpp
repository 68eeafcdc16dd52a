/*
 * Shows the plug-in's preset and global settings dialogs, each in a form that waits for the answer
 * and a form that returns at once and answers through a callback. A session first copies the live
 * settings and builds the dialog on those copies, so edits stay there until Apply writes them back
 * after "Ok". Prepare creates, titles and restores the dialog for both forms; Run or ShowAsync
 * then takes it through its modal phase, and Remember stores the dialog's state when it closes.
 */
#include "Velmor/Audio/Plugin/SkinGUI/SettingsDialogs.h"

#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCSetting.h"
#include "Velmor/Audio/Plugin/MIDIControl/CopyMIDICCSettings.h"
#include "Velmor/Audio/Plugin/Detail/TMIDICCSettingVector.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDIController.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Velmor/Audio/Plugin/SkinGUI/CPluginSettingsDialog.h"
#include "Velmor/Core/TIValue.h"
#include "Velmor/DataModel/CCaptureText.h"
#include "Velmor/Serialization/IReadWriteDataStream.h"
#include "Velmor/System/Files/CFilePath.h"

namespace Velmor::Audio::Plugin
{

namespace
{
using CSettingsCopy = Detail::TMIDICCSettingVector<CMIDICCSetting>;

// Takes over a text allocated with new[]: copies it and frees it, so the caller must not use the
// pointer afterwards. Null gives an empty string, and delete[] on null does nothing.
std::string AdoptSettingsText(char* text)
{
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

void CopyInto(const CCSettings& source, CSettingsCopy& copy)
{
    copy.SetCount(source.GetCount());
    for (int i = 0; i < source.GetCount(); ++i)
        copy[i] = CMIDICCSetting(source.GetItem(i));
}

// Puts the product name in front, so a product named "Echo" gives "Echo Global Settings"; without
// a product or a name the title is what alone.
std::string Title(const IPluginGUIConnections& connections, const char* what)
{
    const DSP::IConstFilterProductInfo* product = connections.GetProductInfo();
    if (product == nullptr || product->GetName() == nullptr)
        return what;
    return std::string(product->GetName()) + " " + what;
}

/** Sets the dialog up and shows it with its remembered state; false when it has no window. */
bool Prepare(CPluginSettingsDialog& dialog, const IPluginGUIConnections& connections, const SSettingsDialogSetup& setup,
             const char* title, int tab)
{
    dialog.SetShowSkinSettings(connections.GetOptions().skinChoiceOffered);
    // Kept hidden while the window is created, titled, placed and restored; Run shows it once
    // Prepare is done.
    dialog.Show(false);
    if (!dialog.CreateNativeWindow(setup.parent))
        return false;
    dialog.SetTitle(title);
    dialog.CenterOnScreen();
    // A failed read is ignored and the dialog still opens. This must come before SelectTab, or the
    // remembered tab would replace the one the caller asked for.
    if (setup.rememberedState != nullptr)
        (void)dialog.DeSerializeFrom(*setup.rememberedState);
    dialog.SelectTab(tab);
    return true;
}

void Remember(CPluginSettingsDialog& dialog, const SSettingsDialogSetup& setup)
{
    if (setup.rememberedState != nullptr)
        dialog.SerializeTo(*setup.rememberedState);
}

/** Shows the dialog modally with its remembered state; answers "Ok", remembering its state. */
bool Run(CPluginSettingsDialog& dialog, const IPluginGUIConnections& connections, const SSettingsDialogSetup& setup,
         const char* title, int tab)
{
    bool accepted = false;
    if (Prepare(dialog, connections, setup, title, tab))
    {
        dialog.Show(true);
        if (setup.onShown)
            setup.onShown(dialog);
        accepted = dialog.RunModal();
    }
    Remember(dialog, setup);
    return accepted;
}

/** Copies of the controller's settings and flags, made before the dialog that edits them. */
struct SPresetCopies
{
    SPresetCopies(const IPluginGUIConnections& connections, IMIDIController& controller, const SSkinChoice& skin)
        : skinPath(skin.skinFilePath.c_str())
    {
        CopyInto(controller.GetInputCCSettings(), inputs);
        CopyInto(controller.GetOutputCCSettings(), outputs);
        Core::TIValue<bool>* inputFlag = connections.GetInputMIDIUseDefault();
        Core::TIValue<bool>* outputFlag = connections.GetOutputMIDIUseDefault();
        inputUseDefault.SetValue(inputFlag != nullptr && inputFlag->GetValue());
        outputUseDefault.SetValue(outputFlag != nullptr && outputFlag->GetValue());
        useGlobalSkin.SetValue(skin.useGlobalSkin);
    }
    CSettingsCopy inputs, outputs;
    CBoolValue inputUseDefault, outputUseDefault, useGlobalSkin;
    DataModel::CCaptureText skinPath;
};

/** What "Current Preset Settings..." edits, and its dialog. */
class CPresetSettings final : private SPresetCopies, public CSettingsDialogSession
{
public:
    // The copies sit in a base class because bases are built before members and destroyed after
    // them, so what mDialog is handed exists for as long as mDialog does. The first null argument
    // stands where CGlobalSettings passes its refresh rate.
    CPresetSettings(const IPluginGUIConnections& connections, const SSettingsDialogSetup& setup, IMIDIController& controller,
                    const SSkinChoice& skin)
        : SPresetCopies(connections, controller, skin), mConnections(connections), mController(controller),
          mDialog(setup.context, setup.messages != nullptr ? *setup.messages : controller.GetLastCCMessage(), skinPath,
                  connections.GetInputParams(), inputs, connections.GetOutputParams(), outputs, nullptr, &useGlobalSkin,
                  &inputUseDefault, &outputUseDefault)
    {
    }
    CPluginSettingsDialog& GetDialog() override { return mDialog; }
    std::string GetTitle() const { return Title(mConnections, "Current Preset Settings"); }

    /** After "Ok": the settings go to the controller, the choice to skin. */
    void Apply(SSkinChoice& skin)
    {
        // Null when there are no global settings; both sides then take the edited copies even if
        // their use-default flag is set.
        IAudioPluginDefaultSettings* global = mConnections.GetDefaultSettings();
        // Following the global settings means copying them now: the controller's settings are
        // filled directly from global, and the entries edited in inputs are dropped.
        if (inputUseDefault.GetValue() && global != nullptr)
            global->GetInputCCSettings(mController.GetInputCCSettings());
        else
            CopyMIDICCSettings(inputs, mController.GetInputCCSettings());
        if (outputUseDefault.GetValue() && global != nullptr)
            global->GetOutputCCSettings(mController.GetOutputCCSettings());
        else
            CopyMIDICCSettings(outputs, mController.GetOutputCCSettings());
        if (Core::TIValue<bool>* inputFlag = mConnections.GetInputMIDIUseDefault())
            inputFlag->SetValue(inputUseDefault.GetValue());
        if (Core::TIValue<bool>* outputFlag = mConnections.GetOutputMIDIUseDefault())
            outputFlag->SetValue(outputUseDefault.GetValue());
        skin.useGlobalSkin = useGlobalSkin.GetValue();
        const char* path = skinPath.GetValue();
        // The path from the dialog counts only while the global skin is off. With it on, the file
        // is looked up here, so skin names the global file instead of the dialog's entry.
        skin.skinFilePath = skin.useGlobalSkin ? GetGlobalSkinFile(mConnections) : (path != nullptr ? path : "");
    }

private:
    // References, not copies: the connections and the controller must stay alive until the session
    // is gone, which for OpenPresetSettingsDialog can be long after the opening call returned.
    const IPluginGUIConnections& mConnections;
    IMIDIController& mController;
    CPluginSettingsDialog mDialog;
};

/** Copies of the global settings, made before the dialog that edits them. */
struct SGlobalCopies
{
    // The lists are sized to the plug-in's parameter lists, zero without one, before the global
    // settings fill them: 8 input parameters and no output list give 8 and 0. skinPath starts as
    // the default skin file when the stored one no longer exists.
    SGlobalCopies(const IPluginGUIConnections& connections, IAudioPluginDefaultSettings& global)
        : inputs(connections.GetInputParams() != nullptr ? connections.GetInputParams()->GetCount() : 0),
          outputs(connections.GetOutputParams() != nullptr ? connections.GetOutputParams()->GetCount() : 0),
          skinPath(GetGlobalSkinFile(connections).c_str())
    {
        global.GetInputCCSettings(inputs);
        global.GetOutputCCSettings(outputs);
        refreshRate.SetValue(global.GetOutputRefreshRate());
    }
    CSettingsCopy inputs, outputs;
    CRealValue refreshRate;
    DataModel::CCaptureText skinPath;
};

/** What "Global Settings..." edits, and its dialog. */
class CGlobalSettings final : private SGlobalCopies, public CSettingsDialogSession
{
public:
    // As in CPresetSettings, the copies in the base exist before mDialog receives them. The three
    // null arguments are the skin switch and the two use-default flags, which only a preset has.
    CGlobalSettings(const IPluginGUIConnections& connections, const SSettingsDialogSetup& setup,
                    IAudioPluginDefaultSettings& global, IMIDIController& controller)
        : SGlobalCopies(connections, global), mConnections(connections), mGlobal(global),
          mDialog(setup.context, setup.messages != nullptr ? *setup.messages : controller.GetLastCCMessage(), skinPath,
                  connections.GetInputParams(), inputs, connections.GetOutputParams(), outputs, &refreshRate, nullptr,
                  nullptr, nullptr)
    {
    }
    CPluginSettingsDialog& GetDialog() override { return mDialog; }
    std::string GetTitle() const { return Title(mConnections, "Global Settings"); }

    /** After "Ok": stores and saves the settings; the global skin file. */
    std::string Apply()
    {
        const char* path = skinPath.GetValue();
        std::string globalSkin = path != nullptr ? path : "";
        mGlobal.SetInputCCSettings(inputs);
        mGlobal.SetOutputCCSettings(outputs);
        mGlobal.SetSkinFile(globalSkin.c_str());
        mGlobal.SetOutputRefreshRate(refreshRate.GetValue());
        // Last, so that what is saved includes all four values set above.
        mGlobal.Save();
        return globalSkin;
    }

private:
    const IPluginGUIConnections& mConnections;
    IAudioPluginDefaultSettings& mGlobal;
    CPluginSettingsDialog mDialog;
};

/** Shows the session's dialog modal by input and returns; onClosed(accepted) once it closed. */
bool ShowAsync(CSettingsDialogSession& session, const IPluginGUIConnections& connections,
               const SSettingsDialogSetup& setup, const std::string& title, int tab, std::function<void(bool)> onClosed)
{
    CPluginSettingsDialog& dialog = session.GetDialog();
    if (!Prepare(dialog, connections, setup, title.c_str(), tab))
        return false;
    // The closing function runs after this call has returned, when setup may be gone, so it keeps
    // its own copy. The stream behind rememberedState is not copied and must still exist then.
    const SSettingsDialogSetup kept = setup;
    // The state is written before onClosed, because the owner may delete the session, and the
    // dialog with it, once onClosed has run.
    if (!dialog.DoModalAsync(setup.parent, [&dialog, kept, onClosed = std::move(onClosed)] {
            Remember(dialog, kept);
            onClosed(dialog.IsAccepted());
        }))
        return false;
    // DoModalAsync leaves the dialog open and returns, so onShown comes after it here, while Run
    // calls it before its loop.
    if (setup.onShown)
        setup.onShown(dialog);
    return true;
}
} // namespace

std::string GetGlobalSkinFile(const IPluginGUIConnections& connections)
{
    IAudioPluginDefaultSettings* global = connections.GetDefaultSettings();
    if (global == nullptr)
        return "";
    std::string skin = AdoptSettingsText(global->GetSkinFile());
    // An empty entry and a path to a missing file both fall back to the default, which is returned
    // without an Exists test here.
    if (skin.empty() || !System::CFilePath::Exists(skin.c_str()))
        skin = AdoptSettingsText(global->GetDefaultSkinFile());
    return skin;
}

// The session can live on the stack because Run returns only after the dialog closed. skin is
// written by Apply alone, so "Cancel" leaves it as it was.
bool RunPresetSettingsDialog(const IPluginGUIConnections& connections, const SSettingsDialogSetup& setup, int tab,
                             SSkinChoice& skin)
{
    IMIDIController* controller = connections.GetMIDIController();
    if (controller == nullptr)
        return false;
    CPresetSettings settings(connections, setup, *controller, skin);
    if (!Run(settings.GetDialog(), connections, setup, settings.GetTitle().c_str(), tab))
        return false;
    settings.Apply(skin);
    return true;
}

std::unique_ptr<CSettingsDialogSession> OpenPresetSettingsDialog(const IPluginGUIConnections& connections,
                                                                 const SSettingsDialogSetup& setup, int tab,
                                                                 const SSkinChoice& skin,
                                                                 std::function<void(const SSkinChoice*)> onClosed)
{
    IMIDIController* controller = connections.GetMIDIController();
    if (controller == nullptr)
        return nullptr;
    auto settings = std::make_unique<CPresetSettings>(connections, setup, *controller, skin);
    // The reference stays valid when the unique_ptr is moved out at the end, since only the
    // pointer moves and the session keeps its address.
    CPresetSettings& shown = *settings;
    // skin is captured by value, because the caller's object may be gone when the dialog closes.
    const bool opened = ShowAsync(shown, connections, setup, shown.GetTitle(), tab,
                                  [&shown, skin, onClosed = std::move(onClosed)](bool accepted) {
                                      if (!accepted)
                                      {
                                          onClosed(nullptr);
                                          return;
                                      }
                                      // A second copy, as the captured one is const inside this
                                      // lambda and Apply has to change it. onClosed gets its
                                      // address, which is valid only during the call.
                                      SSkinChoice chosen = skin;
                                      shown.Apply(chosen);
                                      onClosed(&chosen);
                                  });
    return opened ? std::move(settings) : nullptr;
}

bool RunGlobalSettingsDialog(const IPluginGUIConnections& connections, const SSettingsDialogSetup& setup,
                             std::string& globalSkin)
{
    IAudioPluginDefaultSettings* global = connections.GetDefaultSettings();
    IMIDIController* controller = connections.GetMIDIController();
    if (global == nullptr || controller == nullptr)
        return false;
    CGlobalSettings settings(connections, setup, *global, *controller);
    // -1 keeps the remembered tab, as this function offers its caller no choice of tab.
    if (!Run(settings.GetDialog(), connections, setup, settings.GetTitle().c_str(), -1))
        return false;
    globalSkin = settings.Apply();
    return true;
}

std::unique_ptr<CSettingsDialogSession> OpenGlobalSettingsDialog(const IPluginGUIConnections& connections,
                                                                 const SSettingsDialogSetup& setup,
                                                                 std::function<void(const std::string*)> onClosed)
{
    IAudioPluginDefaultSettings* global = connections.GetDefaultSettings();
    IMIDIController* controller = connections.GetMIDIController();
    if (global == nullptr || controller == nullptr)
        return nullptr;
    auto settings = std::make_unique<CGlobalSettings>(connections, setup, *global, *controller);
    CGlobalSettings& shown = *settings;
    const bool opened = ShowAsync(shown, connections, setup, shown.GetTitle(), -1,
                                  [&shown, onClosed = std::move(onClosed)](bool accepted) {
                                      if (!accepted)
                                      {
                                          onClosed(nullptr);
                                          return;
                                      }
                                      // The settings are stored and saved before onClosed runs.
                                      // The string lives only until this function returns, so a
                                      // receiver that needs it longer must copy it.
                                      const std::string globalSkin = shown.Apply();
                                      onClosed(&globalSkin);
                                  });
    return opened ? std::move(settings) : nullptr;
}

} // namespace Velmor::Audio::Plugin
