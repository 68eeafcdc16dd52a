// The operations of CLoadAudioPluginAction that change what a slot holds: load, relocate, presets,
// clipboard, removal and the audio I/O map.
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginAction.h"

#include "Velmor/Audio/DSP/CProcessorIOMap.h"
#include "Velmor/Audio/Plugin/IAudioPlugin.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Audio/Plugin/ProcessorHostContext.h"
#include "Velmor/Audio/PluginHost/SlotUI/CAudioPluginIOWindow.h"
#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/PluginFolders.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginAdapter.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginAdapter.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginPropertyValue.h"
#include "Velmor/Core/CCharString.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/DataModel/Objects/CEmptyDynamicPropertyValue.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/Dialogs/CDropDownDialog.h"
#include "Velmor/GUI/Dialogs/CFileDialog.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Runtime/INamedObjectsFactory.h"
#include "Velmor/Serialization/CMemDataObject.h"
#include "Velmor/Serialization/CObjectClipboard.h"
#include "Velmor/System/CClipboard.h"
#include "Velmor/System/CFilePath.h"
#include "Velmor/System/IFileLoader.h"
#include "Velmor/System/IFileSaver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Velmor::Audio::PluginHost
{

namespace
{

/** One plug-in of a chosen file: the identifier a value loads it by, and its name. */
struct SSlotListedPlugin
{
    // For VST3 this is the text the adapter lists; for VST it is the numeric identifier written in
    // decimal.
    std::string id;
    std::string name;
};

// The texts that differ between the two file formats, so that loading and relocating can share one
// path. errorEnding follows kSlotBitness in the failure message, giving "64-bit VST plug-in.".
struct SSlotFormat
{
    const char* typeName;
    const char* pattern;
    const char* selectionTitle;
    const char* errorEnding;
};

constexpr SSlotFormat kSlotVST = {"VST Plug-In", "*.so", "VST Plug-In Shell - Select", "VST plug-in."};
constexpr SSlotFormat kSlotVST3 = {"VST3 Plug-In", "*.vst3", "VST3 Plug-In Shell - Select", "VST3 plug-in."};
constexpr const char* kSlotBitness = "64-bit ";

// Brings both adapters' lists into one shape: a VST identifier of 1234 becomes "1234", so a choice
// of either format goes to LoadPlugin as a string.
std::vector<SSlotListedPlugin> ListSlotPluginsOf(bool vst3, const std::string& path)
{
    std::vector<SSlotListedPlugin> listed;
    if (vst3)
        for (auto& [id, name] : VST3Host::CVST3PluginAdapter::ListPlugins(path.c_str()))
            listed.push_back({id, name});
    else
        for (auto& [id, name] : VSTHost::CVSTPluginAdapter::ListPlugins(path.c_str()))
            listed.push_back({std::to_string(id), name});
    return listed;
}

// Rounds a non-negative value to the nearest integer by adding 0.5 and cutting off the fraction:
// 1.4 gives 1 and 2.5 gives 3. A null parameter or a value that is not finite gives 0.
int SlotRounded(const DataModel::IConstCaptureParam* param)
{
    const double value = param != nullptr ? param->GetValue() : 0.0;
    // The limit of one billion either way keeps the result inside int, since converting a double
    // outside that range is undefined.
    return std::isfinite(value) ? static_cast<int>(std::fmax(std::fmin(value + 0.5, 1e9), -1e9)) : 0;
}

// Cuts off the fraction, so 2.9 gives 2, and answers the caller's own default when the parameter
// is null or not finite. That lets a caller tell "unknown" from a real 0.
int SlotTruncatedOr(const DataModel::IConstCaptureParam* param, int missing)
{
    if (param == nullptr || !std::isfinite(param->GetValue()))
        return missing;
    return static_cast<int>(std::fmax(std::fmin(param->GetValue(), 1e9), -1e9));
}

// Takes the text before the first semicolon: "a;b" gives "a". Without a semicolon find answers
// npos and the whole text comes back. SavePluginPresetFile also uses it on a list of file types.
std::string SlotFirstFolder(const std::string& list)
{
    const std::size_t end = list.find(';');
    return list.substr(0, end);
}

} // namespace

// Style 1 is information, 3 is a warning, and every other number, including the 2 passed below, is
// an error. Without a widget or its context the message is dropped silently, so callers must not
// rely on the user having seen it.
void CLoadAudioPluginAction::ShowMessage(int style, const std::string& title, const std::string& text) const
{
    if (mServices.widget == nullptr || mServices.widget->GetContext() == nullptr)
        return;
    GUI::IGUIBackend& backend = mServices.widget->GetContext()->GetBackend();
    if (style == 1)
        GUI::ShowInformationMessage(backend, text.c_str(), title.c_str());
    else if (style == 3)
        GUI::ShowWarningMessage(backend, text.c_str(), title.c_str());
    else
        GUI::ShowErrorMessage(backend, text.c_str(), title.c_str());
}

// Detects a failed load by its result: after ShowEditor, a slot that holds a value but has no
// mPlugin is reported. An empty slot is not an error and stays silent.
void CLoadAudioPluginAction::ShowEditorOrReportError(bool show, bool updateParameter)
{
    ShowEditor(show, updateParameter);
    const CAudioPluginPropertyValue* value = GetSlotValue();
    if (mPlugin != nullptr || value == nullptr || mServices.widget == nullptr)
        return;
    const std::string name = value->GetPluginName();
    std::string text = "Could not load the following plug-in:\n";
    // A VST value is reported by its path and other values by name. The cast is valid only for the
    // exact class whose identifier was queried.
    if (const auto* vst = static_cast<const VSTHost::CVSTPluginPropertyValue*>(
            value->QueryInterface(VSTHost::CVSTPluginPropertyValue::ClassId)))
        text += vst->GetPath() + "\n\nPlease check that your VST plug-in is properly installed and " + kSlotBitness +
                "compatible.\n\nYou may also want to verify your vst plug-ins directory in the preferences.";
    else
        text += name + "\n\nPlease check that your plug-in is properly installed and " + kSlotBitness + "compatible.\n";
    ShowMessage(1, "Error Loading " + name, text);
}

// Writes the value into the slot, with inCapture as a capture of its own around the write. Both
// ends depend on the same flag, so Begin and End stay paired.
void CLoadAudioPluginAction::SetSlotValue(const DataModel::Objects::IDynamicPropertyValue& value, bool inCapture)
{
    if (mSlot == nullptr)
        return;
    if (inCapture)
        mSlot->BeginCapture();
    mSlot->SetValue(value);
    if (inCapture)
        mSlot->EndCapture();
}

// Gives a value the slot's sample rate, block size and channel layout. The callers do this before
// LoadPlugin, Paste or DeSerializeFrom, so that the context is in place when the plug-in's data
// arrives.
void CLoadAudioPluginAction::HandHostContext(Runtime::IDynamicObject* value) const
{
    if (mSlotView == nullptr || value == nullptr)
        return;
    DSP::CAudioInitSetup setup;
    setup.sampleRate = mSampleRate != nullptr ? mSampleRate->GetValue() : 0.0;
    setup.maxBlockSize = SlotTruncatedOr(mBlockSize, 0);
    // An absent channel count is passed as -1, which differs from a real count of 0; absent bus
    // counts and the block size are passed as 0.
    setup.inputChannelsCount = SlotTruncatedOr(mCounts[0], -1);
    setup.outputChannelsCount = SlotTruncatedOr(mCounts[1], -1);
    setup.inputBussesCount = SlotTruncatedOr(mCounts[2], 0);
    setup.outputBussesCount = SlotTruncatedOr(mCounts[3], 0);
    SetProcessorHostContext(value, &mSlotView->GetObjectInfo(), mGlobal, &setup);
}

void CLoadAudioPluginAction::RemovePlugin()
{
    if (mSlot == nullptr)
        return;
    // -1 is not a parameter index but the request to free every assignment. Assignments and custom
    // name belong to the old plug-in, so they go before the slot is emptied.
    ToggleMappedParam(-1);
    WriteString(mCustomName, "");
    const DataModel::Objects::CEmptyDynamicPropertyValue empty;
    SetSlotValue(empty, true);
}

void CLoadAudioPluginAction::LoadVSTPlugin()
{
    LoadFileOfFormat(false);
}

void CLoadAudioPluginAction::LoadVST3Plugin()
{
    LoadFileOfFormat(true);
}

// The user's folder list applies to VST only, and just its first folder is used. When mFolders
// exists but holds no text the answer is empty, and the callers then set no initial directory.
std::string CLoadAudioPluginAction::GetInitialPluginFolder(bool vst3) const
{
    if (vst3)
        return GetDefaultPluginsFolder(EPluginFormat::VST3);
    if (mFolders != nullptr)
    {
        const char* list = mFolders->GetValue();
        return SlotFirstFolder(list != nullptr ? list : "");
    }
    return GetDefaultPluginsFolder(EPluginFormat::VST2);
}

// Answers 0 when there is no widget; the dialogs then get no owner window.
std::uint64_t CLoadAudioPluginAction::GetOwnerWindow() const
{
    if (mServices.widget == nullptr)
        return 0;
    return static_cast<std::uint64_t>(mServices.widget->GetNativeWindow());
}

// Only starts the file dialog and returns; the slot changes later, through LoadChosenFile, once
// the user has picked a file.
void CLoadAudioPluginAction::LoadFileOfFormat(bool vst3)
{
    if (mSlot == nullptr)
        return;
    const SSlotFormat& format = vst3 ? kSlotVST3 : kSlotVST;
    const std::string typeName = std::string(format.typeName) + " (64-bit)";
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle(("Open " + typeName).c_str());
    dialog.SetOpenBundles(false);
    const std::string folder = GetInitialPluginFolder(vst3);
    if (!folder.empty())
        dialog.SetInitialDirectory(folder.c_str());
    dialog.SetFileTypes(typeName.c_str(), format.pattern);
    // The answer can arrive after the action was destroyed. The lambda holds a bare this, so the
    // weak reference to mLife must be tested before any member is touched.
    dialog.DoModalAsync(GetOwnerWindow(), [this, vst3, life = std::weak_ptr<char>(mLife)](bool chosen, const std::string& path) {
        if (!life.expired() && chosen)
            LoadChosenFile(vst3, path);
    });
}

// Decides which plug-in of the file to load. One plug-in or none goes straight to
// LoadChosenPlugin, while several bring up a drop-down whose answer continues there.
void CLoadAudioPluginAction::LoadChosenFile(bool vst3, const std::string& path)
{
    const SSlotFormat& format = vst3 ? kSlotVST3 : kSlotVST;
    const std::vector<SSlotListedPlugin> listed = ListSlotPluginsOf(vst3, path);
    // The identifier used when nobody is asked: the first listed one for VST3, or empty if nothing
    // was listed, and "0" for VST. A file that lists nothing is thus still tried, and the failure
    // gets its message from LoadChosenPlugin.
    const std::string id = vst3 ? (listed.empty() ? std::string() : listed.front().id) : std::string("0");
    if (listed.size() <= 1 || mServices.widget == nullptr || mServices.widget->GetContext() == nullptr)
    {
        LoadChosenPlugin(vst3, path, id);
        return;
    }
    auto chooser = std::make_unique<GUI::Dialogs::CDropDownDialog>(*mServices.widget->GetContext());
    chooser->SetTitle(format.selectionTitle);
    chooser->SetLabel("Please select the plug-in to insert:");
    for (const SSlotListedPlugin& plugin : listed)
        chooser->AddItem(plugin.name.c_str());
    if (!chooser->CreateNativeWindow(GetOwnerWindow()))
        return;
    // Moving the unique_ptr changes the owner but not the object's address, so this reference
    // stays good. The member has to own the dialog because RunAsync's answer comes after this
    // method may have returned.
    GUI::Dialogs::CDropDownDialog& shown = *chooser;
    mPluginChooser = std::move(chooser);
    // The chooser goes with the action; its answer then never comes.
    shown.RunAsync([this, vst3, path, listed](bool accepted, std::int32_t index) {
        // The list is captured by value, so the index still refers to the entries that were shown.
        // An index outside it is ignored like a cancelled dialog.
        if (accepted && index >= 0 && static_cast<std::size_t>(index) < listed.size())
            LoadChosenPlugin(vst3, path, listed[static_cast<std::size_t>(index)].id);
    });
}

// Loads into a new value first and touches the slot only on success, so a failed load leaves the
// present plug-in, its mapping and its name as they were.
void CLoadAudioPluginAction::LoadChosenPlugin(bool vst3, const std::string& path, const std::string& id)
{
    const SSlotFormat& format = vst3 ? kSlotVST3 : kSlotVST;
    const SSlotListedPlugin choice{id, ""};
    std::unique_ptr<CFilePluginPropertyValue> value;
    if (vst3)
        value = std::make_unique<VST3Host::CVST3PluginPropertyValue>();
    else
        value = std::make_unique<VSTHost::CVSTPluginPropertyValue>();
    // Must come before LoadPlugin. Only the VST3 value receives the context at this point.
    if (vst3)
        HandHostContext(value.get());
    if (!value->LoadPlugin(path, choice.id))
    {
        ShowMessage(2, "Error Loading the Plug-In",
                    "Could not load \"" + value->GetPluginName() + "\"\n\nPlease check that this is a compatible " +
                        kSlotBitness + format.errorEnding);
        return;
    }
    // Choosing what the slot already holds ends here, which spares the mapping and the custom name
    // from being cleared below.
    if (mSlotView != nullptr && value->IsEqual(mSlotView->GetValue()))
        return;
    ToggleMappedParam(-1);
    WriteString(mCustomName, "");
    SetSlotValue(*value, true);
    // The editor is opened only when no native window exists yet.
    if (mEditorWindow == nullptr || !mEditorWindow->HasNativeWindow())
        ShowEditorOrReportError(true, true);
}

void CLoadAudioPluginAction::RelocateVSTPlugin()
{
    RelocateOfFormat(false);
}

void CLoadAudioPluginAction::RelocateVST3Plugin()
{
    RelocateOfFormat(true);
}

// Points the slot's present plug-in at another file. It works on a clone, so the slot is unchanged
// until a file has loaded. Unlike a new load, it keeps the mapping and the custom name, since the
// plug-in remains the same one.
void CLoadAudioPluginAction::RelocateOfFormat(bool vst3)
{
    if (mSlot == nullptr || mSlotView == nullptr)
        return;
    const char* classId =
        vst3 ? VST3Host::CVST3PluginPropertyValue::ClassId : VSTHost::CVSTPluginPropertyValue::ClassId;
    const DataModel::Objects::IDynamicPropertyValue& current = mSlotView->GetValue();
    // A slot holding the other format, or nothing, has nothing to relocate here. This test also
    // justifies the downcast to CFilePluginPropertyValue below.
    if (current.QueryInterface(classId) == nullptr)
        return;
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(current.Clone());
    // The cast goes in two steps because the queried pointer is first a CAudioPluginPropertyValue;
    // only from there may it go down to the derived class.
    auto* file = static_cast<CFilePluginPropertyValue*>(
        static_cast<CAudioPluginPropertyValue*>(copy->QueryInterface(CAudioPluginPropertyValue::InterfaceId)));
    if (file == nullptr)
        return;
    const SSlotFormat& format = vst3 ? kSlotVST3 : kSlotVST;
    const std::string name = file->GetPluginName() + " (64-bit)";
    const std::string typeName = std::string(format.typeName) + " (64-bit)";
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle(("Locate " + name).c_str());
    dialog.SetOpenBundles(false);
    const std::string folder = GetInitialPluginFolder(vst3);
    if (!folder.empty())
        dialog.SetInitialDirectory(folder.c_str());
    dialog.SetFileTypes(typeName.c_str(), format.pattern);
    // Only a file holding the same plug-in is taken; every other one asks again.
    std::shared_ptr<DataModel::Objects::IDynamicPropertyValue> held(std::move(copy));
    // The raw pointer file points into the object that held owns, so both are captured together. A
    // shared_ptr keeps the lambda copyable, which a captured unique_ptr would not.
    dialog.DoModalAsync(GetOwnerWindow(), [this, vst3, held, file, name, life = std::weak_ptr<char>(mLife)](
                                              bool chosen, const std::string& path) {
        if (life.expired() || !chosen)
            return;
        // The identifier comes from the clone itself, so the new file is asked for the plug-in the
        // slot already had.
        if (file->LoadPlugin(path, file->GetPluginId()))
        {
            SetSlotValue(*held, true);
            return;
        }
        ShowMessage(2, "Error Relocating the Plug-In",
                    "Could not reload \"" + name + "\" from this file.\n\nPlease select a compatible plug-in.");
        // The retry begins again from the slot's current value with a new clone. It ends when a
        // file loads or the user cancels, and without a widget there is no second try.
        if (mServices.widget != nullptr)
            RelocateOfFormat(vst3);
    });
}

// Asks for a preset file and passes it to the plug-in's loader. The dialog starts at the last
// preset path, which loading and saving share, or at the loader's default folder if that path no
// longer exists.
void CLoadAudioPluginAction::LoadPluginPresetFile()
{
    if (mPlugin == nullptr)
        return;
    System::IFileLoader& loader = mPlugin->GetPresetFileLoader();
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle("Open Preset File");
    dialog.SetOpenBundles(true);
    if (!mLastPresetPath.empty() && System::CFilePath::Exists(mLastPresetPath.c_str()))
        dialog.SetInitialFile(mLastPresetPath.c_str());
    else if (const char* folder = loader.GetDefaultFolder(); folder != nullptr)
        dialog.SetInitialDirectory(folder);
    if (const char* types = loader.GetFileTypes(); types != nullptr)
        dialog.SetFileTypes(types, types);
    dialog.DoModalAsync(GetOwnerWindow(), [this, life = std::weak_ptr<char>(mLife)](bool chosen, const std::string& path) {
        // The plug-in may have been removed or exchanged while the dialog was open. It is
        // therefore tested again, and its loader is fetched anew instead of capturing the earlier
        // reference.
        if (life.expired() || !chosen || mPlugin == nullptr)
            return;
        (void)mPlugin->GetPresetFileLoader().Load(path.c_str());
        mLastPresetPath = path;
    });
}

// Mirrors LoadPluginPresetFile with the plug-in's saver, and additionally derives a default
// extension from the saver's file types.
void CLoadAudioPluginAction::SavePluginPresetFile()
{
    if (mPlugin == nullptr)
        return;
    System::IFileSaver& saver = mPlugin->GetPresetFileSaver();
    GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset File");
    dialog.SetOpenBundles(false);
    const char* types = saver.GetFileTypes();
    if (types != nullptr)
    {
        // The extension is the first pattern without its "*.": "*.abc;*.xyz" gives "*.abc" and
        // then "abc". The rfind from position 0 is a prefix test, so a pattern of another form is
        // left as it is.
        std::string first = SlotFirstFolder(types);
        if (first.rfind("*.", 0) == 0)
            first.erase(0, 2);
        dialog.SetDefaultExtension(first.c_str());
        dialog.SetFileTypes(types, types);
    }
    if (!mLastPresetPath.empty() && System::CFilePath::Exists(mLastPresetPath.c_str()))
        dialog.SetInitialFile(mLastPresetPath.c_str());
    else if (const char* folder = saver.GetDefaultFolder(); folder != nullptr)
        dialog.SetInitialDirectory(folder);
    dialog.DoModalAsync(GetOwnerWindow(), [this, life = std::weak_ptr<char>(mLife)](bool chosen, const std::string& path) {
        if (life.expired() || !chosen || mPlugin == nullptr)
            return;
        (void)mPlugin->GetPresetFileSaver().Save(path.c_str());
        mLastPresetPath = path;
    });
}

// Puts up to three separate entries on the clipboard: the plug-in value, the custom name and the
// parameter mapping. PastePlugin reads the first two, PastePluginWithMap the mapping as well.
void CLoadAudioPluginAction::CopyPlugin()
{
    const CAudioPluginPropertyValue* value = GetSlotValue();
    if (value == nullptr)
        return;
    System::IClipboard& system = System::CClipboard::GetInstance();
    Serialization::CObjectClipboard clipboard(system);
    // Clearing comes first because the entries below are added beside one another; clearing later
    // would drop those already written.
    clipboard.Clear();
    clipboard.CopyTyped(*value, nullptr, kSlotDataType);
    if (mCustomName != nullptr && mCustomName->GetValue() != nullptr)
    {
        Core::CCharString format;
        // ReadPastedName builds the format name from the same two constants, and the name is found
        // again only while both sides agree.
        Serialization::CObjectClipboard::WrapClipboardText(kNamePayload, kNameDataType, format);
        const char* text = mCustomName->GetValue();
        // The size includes the closing zero, so "Lead" is stored as 5 bytes.
        system.SetData(text, static_cast<int>(std::strlen(text) + 1), format.GetString());
    }
    if (mMapping != nullptr && mSlotMapping != nullptr)
        mSlotMapping->Copy(clipboard);
}

// The copy has to come first, since removal clears the value, the name and the assignments that it
// reads.
void CLoadAudioPluginAction::CutPlugin()
{
    CopyPlugin();
    RemovePlugin();
}

// Creates a value of the type found on the clipboard, fills it, and only then changes the slot. A
// clipboard without a plug-in, or with data that cannot be read, leaves the slot untouched.
void CLoadAudioPluginAction::PastePlugin()
{
    if (mSlot == nullptr)
        return;
    Serialization::CObjectClipboard clipboard(System::CClipboard::GetInstance());
    std::unique_ptr<CAudioPluginPropertyValue> value(static_cast<CAudioPluginPropertyValue*>(
        clipboard.CreateObjectFromClipboard(CAudioPluginPropertyValue::InterfaceId, kSlotDataType)));
    if (value == nullptr)
        return;
    HandHostContext(value.get());
    if (!clipboard.Paste(*value, nullptr, kSlotDataType))
        return;
    ToggleMappedParam(-1);
    // When the clipboard carries no name, the empty answer clears the previous plug-in's custom
    // name.
    if (mCustomName != nullptr)
        WriteString(mCustomName, ReadPastedName());
    // Unlike loading and removal, this write opens no capture of its own.
    SetSlotValue(*value, false);
    if (mEditorWindow == nullptr || !mEditorWindow->HasNativeWindow())
        ShowEditorOrReportError(true, true);
}

// Reads the name entry that CopyPlugin wrote, and answers an empty string when it is absent or has
// no bytes.
std::string CLoadAudioPluginAction::ReadPastedName()
{
    Core::CCharString format;
    Serialization::CObjectClipboard::WrapClipboardText(kNamePayload, kNameDataType, format);
    const std::unique_ptr<System::IClipboardData> data = System::CClipboard::GetInstance().GetData(format.GetString());
    if (data == nullptr || data->GetBytes() == nullptr || data->GetSize() <= 0)
        return {};
    // Outside input: the text ends at its first zero or at the end of the data, whichever comes first.
    const char* bytes = static_cast<const char*>(data->GetBytes());
    // The length is the smaller of the data's size and kMaxPastedNameBytes. The 5 bytes of "Lead"
    // with its zero give 4 characters; data without a zero is cut at the limit. The size is known
    // to be positive here, so the cast cannot wrap.
    const auto size = static_cast<std::size_t>(std::min(data->GetSize(), kMaxPastedNameBytes));
    return std::string(bytes, strnlen(bytes, size));
}

void CLoadAudioPluginAction::PastePluginWithMap()
{
    // The plug-in goes first because PastePlugin frees every assignment of the slot; a mapping
    // pasted before it would be lost again.
    PastePlugin();
    if (mSlotMapping == nullptr)
        return;
    Serialization::CObjectClipboard clipboard(System::CClipboard::GetInstance());
    if (!mSlotMapping->Paste(clipboard))
        ShowMessage(2, "Incomplete Parameter Mapping",
                    "Could not map all parameters: all controls are already assigned.");
}

// Lets the user edit a copy of the slot's I/O map and hands it to ApplyAudioIO only when accepted.
// The editAudioIO service takes precedence; otherwise the slot opens its own window and the result
// comes in the close callback.
void CLoadAudioPluginAction::EditAudioIO()
{
    const CAudioPluginPropertyValue* value = GetSlotValue();
    if (mSlot == nullptr || value == nullptr || mCounts[0] == nullptr || mCounts[1] == nullptr || mPlugin == nullptr)
        return;
    DSP::CProcessorIOMap map(value->GetIOMap());
    // One count serves both directions, so the larger is taken: 2 inputs and 6 outputs give 6.
    const int channels = std::max(SlotRounded(mCounts[0]), SlotRounded(mCounts[1]));
    std::string title = mCustomName != nullptr && mCustomName->GetValue() != nullptr ? mCustomName->GetValue() : "";
    if (title.empty())
        title = value->GetPluginName();
    title += " Audio I/O";
    if (mServices.editAudioIO)
    {
        if (mServices.editAudioIO(map, mPlugin->GetProcessor(), channels, title, mServices.widget))
            ApplyAudioIO(map);
        return;
    }
    // A held mIOEditor means that the window is still open, and a second one is refused.
    if (mServices.widget == nullptr || mServices.widget->GetContext() == nullptr || mIOEditor != nullptr)
        return;
    // The map and its window live with the action until the window closed.
    struct CEditor final : SAudioIOEditor
    {
        CEditor(const GUI::CGUIContext& context, const DSP::CProcessorIOMap& edited,
                const Plugin::IAudioProcessor& processor, int channels)
            : map(edited), window(context, map, processor, channels, channels)
        {
        }
        // Must stay declared before the window: members are built in this order and destroyed in
        // reverse, so the map exists for as long as the window that edits it.
        DSP::CProcessorIOMap map;
        CAudioPluginIOWindow window;
    };
    auto editor = std::make_unique<CEditor>(*mServices.widget->GetContext(), map, mPlugin->GetProcessor(), channels);
    CEditor& shown = *editor;
    shown.window.SetTitle(title);
    mIOEditor = std::move(editor);
    // Moving mIOEditor out at the start empties the member, so the audio I/O window can be opened
    // again, while done keeps shown valid for the lines that still read it.
    const bool opened = shown.window.OpenModal(mServices.widget, [this, &shown] {
        // Gone on the next turn: its window's close is still running.
        std::shared_ptr<SAudioIOEditor> done(std::move(mIOEditor));
        if (shown.window.IsAccepted())
            ApplyAudioIO(shown.map);
        if (GUI::CGUIRunLoop* loop = GUI::CGUIRunLoop::GetCurrent())
            loop->PostRelease(std::move(done));
    });
    // Without this, a window that failed to open would count as open and block later calls.
    if (!opened)
        mIOEditor.reset();
}

// Replaces the slot's value with a rebuilt one that differs in its I/O map. An unchanged map
// returns early, so no change is recorded. Any failure on the way leaves the slot as it was.
void CLoadAudioPluginAction::ApplyAudioIO(const DSP::CProcessorIOMap& map)
{
    const CAudioPluginPropertyValue* value = GetSlotValue();
    if (mSlot == nullptr || value == nullptr || map == value->GetIOMap())
        return;
    Serialization::CMemDataObject stored;
    // The present value is carried over through its serialized form into a new object of the same
    // type, which can be given the host context before it reads the data.
    if (!value->SerializeTo(stored))
        return;
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> fresh(
        static_cast<DataModel::Objects::IDynamicPropertyValue*>(
            Runtime::CreateObject(value->GetTypeId(), DataModel::Objects::IDynamicPropertyValue::InterfaceId)));
    if (fresh == nullptr)
        return;
    HandHostContext(fresh.get());
    fresh->DeSerializeFrom(stored);
    auto* slotValue =
        static_cast<CAudioPluginPropertyValue*>(fresh->QueryInterface(CAudioPluginPropertyValue::InterfaceId));
    if (slotValue == nullptr)
        return;
    // Set after the restore, so that the restored data cannot replace the new map.
    slotValue->SetIOMap(map);
    SetSlotValue(*fresh, true);
}

} // namespace Velmor::Audio::PluginHost
