#include "Velmor/Audio/Plugin/SkinGUI/SettingsDialogs.h"

#include "Velmor/Audio/DSP/IConstFilterProductInfo.h"
#include "Velmor/Audio/Plugin/CMIDICCSetting.h"
#include "Velmor/Audio/Plugin/CopyMIDICCSettings.h"
#include "Velmor/Audio/Plugin/Detail/TMIDICCSettingVector.h"
#include "Velmor/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/IMIDIController.h"
#include "Velmor/Audio/Plugin/IPluginGUIConnections.h"
#include "Velmor/Audio/Plugin/SkinGUI/CPluginSettingsDialog.h"
#include "Velmor/Core/TIValue.h"
#include "Velmor/DataModel/CCaptureText.h"
#include "Velmor/Serialization/IReadWriteDataStream.h"
#include "Velmor/System/CFilePath.h"

namespace Velmor::Audio::Plugin
{

namespace
{
using CSettingsCopy = Detail::TMIDICCSettingVector<CMIDICCSetting>;

std::string AdoptText(char* text)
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

std::string Title(const IPluginGUIConnections& connections, const char* what)
{
    const DSP::IConstFilterProductInfo* product = connections.GetProductInfo();
    if (product == nullptr || product->GetName() == nullptr)
        return what;
    return std::string(product->GetName()) + " " + what;
}

/** Shows the dialog modally with its remembered state; answers "Ok", remembering its state. */
bool Run(CPluginSettingsDialog& dialog, const IPluginGUIConnections& connections, const SSettingsDialogSetup& setup,
         const char* title, int tab)
{
    dialog.SetShowSkinSettings(connections.GetOptions().skinChoiceOffered);
    dialog.Show(false);
    bool accepted = false;
    if (dialog.CreateNativeWindow(setup.parent))
    {
        dialog.SetTitle(title);
        dialog.CenterOnScreen();
        if (setup.rememberedState != nullptr)
            (void)dialog.DeSerializeFrom(*setup.rememberedState);
        dialog.SelectTab(tab);
        dialog.Show(true);
        if (setup.onShown)
            setup.onShown(dialog);
        accepted = dialog.RunModal();
    }
    if (setup.rememberedState != nullptr)
        dialog.SerializeTo(*setup.rememberedState);
    return accepted;
}
} // namespace

std::string GetGlobalSkinFile(const IPluginGUIConnections& connections)
{
    IAudioPluginDefaultSettings* global = connections.GetDefaultSettings();
    if (global == nullptr)
        return "";
    std::string skin = AdoptText(global->GetSkinFile());
    if (skin.empty() || !System::CFilePath::Exists(skin.c_str()))
        skin = AdoptText(global->GetDefaultSkinFile());
    return skin;
}

bool RunPresetSettingsDialog(const IPluginGUIConnections& connections, const SSettingsDialogSetup& setup, int tab,
                             SSkinChoice& skin)
{
    IMIDIController* controller = connections.GetMIDIController();
    if (controller == nullptr)
        return false;
    CSettingsCopy inputs, outputs;
    CopyInto(controller->GetInputCCSettings(), inputs);
    CopyInto(controller->GetOutputCCSettings(), outputs);
    Core::TIValue<bool>* inputFlag = connections.GetInputMIDIUseDefault();
    Core::TIValue<bool>* outputFlag = connections.GetOutputMIDIUseDefault();
    CBoolValue inputUseDefault, outputUseDefault, useGlobalSkin;
    inputUseDefault.SetValue(inputFlag != nullptr && inputFlag->GetValue());
    outputUseDefault.SetValue(outputFlag != nullptr && outputFlag->GetValue());
    useGlobalSkin.SetValue(skin.useGlobalSkin);
    DataModel::CCaptureText skinPath(skin.skinFilePath.c_str());
    IConstMIDICCMessage& messages = setup.messages != nullptr ? *setup.messages : controller->GetLastCCMessage();

    CPluginSettingsDialog dialog(setup.context, messages, skinPath, connections.GetInputParams(), inputs,
                                 connections.GetOutputParams(), outputs, nullptr, &useGlobalSkin, &inputUseDefault,
                                 &outputUseDefault);
    if (!Run(dialog, connections, setup, Title(connections, "Current Preset Settings").c_str(), tab))
        return false;

    IAudioPluginDefaultSettings* global = connections.GetDefaultSettings();
    if (inputUseDefault.GetValue() && global != nullptr)
        global->GetInputCCSettings(controller->GetInputCCSettings());
    else
        CopyMIDICCSettings(inputs, controller->GetInputCCSettings());
    if (outputUseDefault.GetValue() && global != nullptr)
        global->GetOutputCCSettings(controller->GetOutputCCSettings());
    else
        CopyMIDICCSettings(outputs, controller->GetOutputCCSettings());
    if (inputFlag != nullptr)
        inputFlag->SetValue(inputUseDefault.GetValue());
    if (outputFlag != nullptr)
        outputFlag->SetValue(outputUseDefault.GetValue());
    skin.useGlobalSkin = useGlobalSkin.GetValue();
    const char* path = skinPath.GetValue();
    skin.skinFilePath = skin.useGlobalSkin ? GetGlobalSkinFile(connections) : (path != nullptr ? path : "");
    return true;
}

bool RunGlobalSettingsDialog(const IPluginGUIConnections& connections, const SSettingsDialogSetup& setup,
                             std::string& globalSkin)
{
    IAudioPluginDefaultSettings* global = connections.GetDefaultSettings();
    IMIDIController* controller = connections.GetMIDIController();
    if (global == nullptr || controller == nullptr)
        return false;
    const int inputCount = connections.GetInputParams() != nullptr ? connections.GetInputParams()->GetCount() : 0;
    const int outputCount = connections.GetOutputParams() != nullptr ? connections.GetOutputParams()->GetCount() : 0;
    CSettingsCopy inputs(inputCount), outputs(outputCount);
    global->GetInputCCSettings(inputs);
    global->GetOutputCCSettings(outputs);
    CRealValue refreshRate;
    refreshRate.SetValue(global->GetOutputRefreshRate());
    DataModel::CCaptureText skinPath(GetGlobalSkinFile(connections).c_str());
    IConstMIDICCMessage& messages = setup.messages != nullptr ? *setup.messages : controller->GetLastCCMessage();

    CPluginSettingsDialog dialog(setup.context, messages, skinPath, connections.GetInputParams(), inputs,
                                 connections.GetOutputParams(), outputs, &refreshRate, nullptr, nullptr, nullptr);
    if (!Run(dialog, connections, setup, Title(connections, "Global Settings").c_str(), -1))
        return false;
    const char* path = skinPath.GetValue();
    globalSkin = path != nullptr ? path : "";
    global->SetInputCCSettings(inputs);
    global->SetOutputCCSettings(outputs);
    global->SetSkinFile(globalSkin.c_str());
    global->SetOutputRefreshRate(refreshRate.GetValue());
    global->Save();
    return true;
}

} // namespace Velmor::Audio::Plugin
