/*
 * Carries out what the user does with a slot: loading, relocating, removing, copying and pasting a
 * plug-in, its preset files and its audio I/O map. A change to the slot's plug-in is prepared on a
 * separate property value and reaches the model through SetSlotValue, so a failed attempt leaves
 * the slot as it was. Steps that put in another plug-in or none free the mapped parameters and
 * rewrite the custom name before they set the value. File dialogs and the built-in choosers answer
 * later, so their callbacks check again what may have changed by then.
 */
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotOperations.h"

#include "Velmor/Audio/DSP/Setup/CProcessorIOMap.h"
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
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/Views/Dialogs/CDropDownDialog.h"
#include "Velmor/Views/Dialogs/CFileDialog.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Runtime/INamedObjectsFactory.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/CObjectClipboard.h"
#include "Velmor/System/Clipboard/CClipboard.h"
#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Files/IFileLoader.h"
#include "Velmor/System/Files/IFileSaver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Velmor::Audio::PluginHost::Detail
{

namespace
{

/** One plug-in of a chosen file: the identifier a value loads it by, and its name. */
struct SSlotListedPlugin
{
    // For VST3 the text the adapter lists, for VST its number written in decimal, so both formats
    // share one LoadPlugin call.
    std::string id;
    std::string name;
};

struct SSlotFormat
{
    const char* typeName;
    const char* pattern;
    const char* selectionTitle;
    // Ends the sentence of the load error, after kSlotBitness: "a compatible 64-bit VST3 plug-in."
    const char* errorEnding;
};

constexpr SSlotFormat kSlotVST = {"VST Plug-In", "*.so", "VST Plug-In Shell - Select", "VST plug-in."};
constexpr SSlotFormat kSlotVST3 = {"VST3 Plug-In", "*.vst3", "VST3 Plug-In Shell - Select", "VST3 plug-in."};
constexpr const char* kSlotBitness = "64-bit ";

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

// Adds a half and truncates, which rounds values from zero up to the nearest: 1.6 becomes 2.1 and
// then 2. A missing parameter or a value that is not finite gives 0, and the clamp keeps the cast
// inside int's range.
int SlotRounded(const DataModel::IConstCaptureParam* param)
{
    const double value = param != nullptr ? param->GetValue() : 0.0;
    return std::isfinite(value) ? static_cast<int>(std::fmax(std::fmin(value + 0.5, 1e9), -1e9)) : 0;
}

// The caller picks the answer for a missing or non-finite value, because "unknown" is -1 for some
// counts and 0 for others.
int SlotTruncatedOr(const DataModel::IConstCaptureParam* param, int missing)
{
    if (param == nullptr || !std::isfinite(param->GetValue()))
        return missing;
    return static_cast<int>(std::fmax(std::fmin(param->GetValue(), 1e9), -1e9));
}

// Without a semicolon find gives npos and the whole text is returned. SavePresetFile uses it on a
// list of file patterns as well.
std::string SlotFirstFolder(const std::string& list)
{
    const std::size_t end = list.find(';');
    return list.substr(0, end);
}

} // namespace

CSlotOperations::CSlotOperations(SSlotOperationsContext context)
    : mServices(context.services), mModel(context.model), mPlugin(context.plugin), mSlotMapping(context.mapping),
      mEditor(context.editor)
{
}

CSlotOperations::~CSlotOperations() = default;

// Runs before another plug-in, or none, goes into the slot. Relocating and audio I/O edits skip
// it, since they keep the same plug-in and its mapping.
void CSlotOperations::FreeMappedParams()
{
    if (mSlotMapping != nullptr)
        mSlotMapping->Toggle(-1);
}

// Style 1 is information, 3 a warning and anything else an error. Without a widget or its context
// there is nowhere to show it, and the message is dropped.
void CSlotOperations::ShowMessage(int style, const std::string& title, const std::string& text) const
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

void CSlotOperations::ShowEditorOrReportError(bool show, bool updateParameter)
{
    mEditor.Show(show, updateParameter);
    const CAudioPluginPropertyValue* value = mModel.SlotValue();
    // A plug-in value in the slot without a running plug-in is the sign of a failed load. An empty
    // slot has no such value and stays silent.
    if (mPlugin != nullptr || value == nullptr || mServices.widget == nullptr)
        return;
    const std::string name = value->GetPluginName();
    std::string text = "Could not load the following plug-in:\n";
    // A VST value is reported by its path, the others by the plug-in's name.
    if (const auto* vst = static_cast<const VSTHost::CVSTPluginPropertyValue*>(
            value->QueryInterface(VSTHost::CVSTPluginPropertyValue::ClassId)))
        text += vst->GetPath() + "\n\nPlease check that your VST plug-in is properly installed and " + kSlotBitness +
                "compatible.\n\nYou may also want to verify your vst plug-ins directory in the preferences.";
    else
        text += name + "\n\nPlease check that your plug-in is properly installed and " + kSlotBitness + "compatible.\n";
    ShowMessage(1, "Error Loading " + name, text);
}

void CSlotOperations::SetSlotValue(const DataModel::Objects::IDynamicPropertyValue& value, bool inCapture)
{
    if (mModel.slot == nullptr)
        return;
    if (inCapture)
        mModel.slot->BeginCapture();
    mModel.slot->SetValue(value);
    if (inCapture)
        mModel.slot->EndCapture();
}

// Tells a value about the audio setup and the model around it. The callers do this before they
// load or deserialize the value, and that order should be kept.
void CSlotOperations::HandHostContext(Runtime::IDynamicObject* value) const
{
    if (mModel.slotView == nullptr || value == nullptr)
        return;
    DSP::CAudioInitSetup setup;
    setup.sampleRate = mModel.sampleRate != nullptr ? mModel.sampleRate->GetValue() : 0.0;
    setup.maxBlockSize = SlotTruncatedOr(mModel.blockSize, 0);
    // Missing channel counts are passed as -1 and missing bus counts as 0, so an unknown number of
    // channels differs from none.
    setup.inputChannelsCount = SlotTruncatedOr(mModel.counts[0], -1);
    setup.outputChannelsCount = SlotTruncatedOr(mModel.counts[1], -1);
    setup.inputBussesCount = SlotTruncatedOr(mModel.counts[2], 0);
    setup.outputBussesCount = SlotTruncatedOr(mModel.counts[3], 0);
    SetProcessorHostContext(value, &mModel.slotView->GetObjectInfo(), mModel.global, &setup);
}

void CSlotOperations::Remove()
{
    if (mModel.slot == nullptr)
        return;
    FreeMappedParams();
    // The custom name belonged to the plug-in that goes and must not stay on the empty slot.
    WriteSlotString(mModel.customName, "");
    const DataModel::Objects::CEmptyDynamicPropertyValue empty;
    SetSlotValue(empty, true);
}

std::string CSlotOperations::GetInitialPluginFolder(bool vst3) const
{
    if (vst3)
        return GetDefaultPluginsFolder(EPluginFormat::VST3);
    // Only the VST format follows the model's folder list, and only its first entry: "/a;/b" gives
    // "/a". An empty list gives an empty folder, not the default one, and the callers then set no
    // initial directory.
    if (mModel.folders != nullptr)
    {
        const char* list = mModel.folders->GetValue();
        return SlotFirstFolder(list != nullptr ? list : "");
    }
    return GetDefaultPluginsFolder(EPluginFormat::VST2);
}

std::uint64_t CSlotOperations::GetOwnerWindow() const
{
    if (mServices.widget == nullptr)
        return 0;
    return static_cast<std::uint64_t>(mServices.widget->GetNativeWindow());
}

void CSlotOperations::LoadFileOfFormat(bool vst3)
{
    if (mModel.slot == nullptr)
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
    // The answer can come after this object has gone. The weak pointer expires together with
    // mLife, so it has to be tested before anything reached through this is used.
    dialog.DoModalAsync(GetOwnerWindow(), [this, vst3, life = std::weak_ptr<char>(mLife)](bool chosen, const std::string& path) {
        if (!life.expired() && chosen)
            LoadChosenFile(vst3, path);
    });
}

void CSlotOperations::LoadChosenFile(bool vst3, const std::string& path)
{
    const SSlotFormat& format = vst3 ? kSlotVST3 : kSlotVST;
    const std::vector<SSlotListedPlugin> listed = ListSlotPluginsOf(vst3, path);
    // A VST file is loaded by "0" when no choice is made, a VST3 file by its first listed plug-in,
    // or by an empty identifier when none is listed.
    const std::string id = vst3 ? (listed.empty() ? std::string() : listed.front().id) : std::string("0");
    // A file that lists nothing still goes on to LoadChosenPlugin, so that the user gets its error
    // message. Without a widget context no chooser can be shown, and the default identifier is
    // taken.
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
    // The reference is taken before the move; only the ownership changes hands, so it stays valid
    // while mPluginChooser holds the dialog.
    GUI::Dialogs::CDropDownDialog& shown = *chooser;
    mPluginChooser = std::move(chooser);
    // The chooser goes with the action; its answer then never comes.
    shown.RunAsync([this, vst3, path, listed](bool accepted, std::int32_t index) {
        // Items were added in the order of the list, so the answered index is an index into it;
        // the callback holds its own copy of the list.
        if (accepted && index >= 0 && static_cast<std::size_t>(index) < listed.size())
            LoadChosenPlugin(vst3, path, listed[static_cast<std::size_t>(index)].id);
    });
}

void CSlotOperations::LoadChosenPlugin(bool vst3, const std::string& path, const std::string& id)
{
    const SSlotFormat& format = vst3 ? kSlotVST3 : kSlotVST;
    const SSlotListedPlugin choice{id, ""};
    std::unique_ptr<CFilePluginPropertyValue> value;
    if (vst3)
        value = std::make_unique<VST3Host::CVST3PluginPropertyValue>();
    else
        value = std::make_unique<VSTHost::CVSTPluginPropertyValue>();
    // The VST3 value gets its host context before LoadPlugin, as the setup has to be there when
    // the plug-in is loaded.
    if (vst3)
        HandHostContext(value.get());
    if (!value->LoadPlugin(path, choice.id))
    {
        ShowMessage(2, "Error Loading the Plug-In",
                    "Could not load \"" + value->GetPluginName() + "\"\n\nPlease check that this is a compatible " +
                        kSlotBitness + format.errorEnding);
        return;
    }
    // Choosing the plug-in the slot already holds changes nothing, so its mapping and custom name
    // survive.
    if (mModel.slotView != nullptr && value->IsEqual(mModel.slotView->GetValue()))
        return;
    FreeMappedParams();
    WriteSlotString(mModel.customName, "");
    SetSlotValue(*value, true);
    // Comes after the value is set, because the error check inside looks at the slot's new value.
    // An editor window that is already up is left alone here.
    if (!mEditor.HasNativeWindow())
        ShowEditorOrReportError(true, true);
}

void CSlotOperations::RelocateOfFormat(bool vst3)
{
    if (mModel.slot == nullptr || mModel.slotView == nullptr)
        return;
    const char* classId =
        vst3 ? VST3Host::CVST3PluginPropertyValue::ClassId : VSTHost::CVSTPluginPropertyValue::ClassId;
    const DataModel::Objects::IDynamicPropertyValue& current = mModel.slotView->GetValue();
    // A slot holding a plug-in of the other format, or none, has nothing to relocate.
    if (current.QueryInterface(classId) == nullptr)
        return;
    // Loading is tried on a copy, so the slot keeps its value until a file has proved to fit.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(current.Clone());
    // The cast down to the file value is valid because of the class check above: both the VST and
    // the VST3 value derive from it.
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
    // The bare file pointer points into the copy, and capturing held is what keeps that copy alive
    // until the dialog answers.
    dialog.DoModalAsync(GetOwnerWindow(), [this, vst3, held, file, name, life = std::weak_ptr<char>(mLife)](
                                              bool chosen, const std::string& path) {
        if (life.expired() || !chosen)
            return;
        // The plug-in's own identifier is asked for in the new file, so a different plug-in there
        // makes the load fail.
        if (file->LoadPlugin(path, file->GetPluginId()))
        {
            SetSlotValue(*held, true);
            return;
        }
        ShowMessage(2, "Error Relocating the Plug-In",
                    "Could not reload \"" + name + "\" from this file.\n\nPlease select a compatible plug-in.");
        // Starts over with a fresh copy of the slot's value, so nothing of the failed load is
        // carried on. Cancelling the dialog ends the round.
        if (mServices.widget != nullptr)
            RelocateOfFormat(vst3);
    });
}

void CSlotOperations::LoadPresetFile()
{
    if (mPlugin == nullptr)
        return;
    System::IFileLoader& loader = mPlugin->GetPresetFileLoader();
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle("Open Preset File");
    dialog.SetOpenBundles(true);
    // Loading and saving share the last path, so each dialog starts from the file used last in
    // either, as long as it still exists.
    if (!mLastPresetPath.empty() && System::CFilePath::Exists(mLastPresetPath.c_str()))
        dialog.SetInitialFile(mLastPresetPath.c_str());
    else if (const char* folder = loader.GetDefaultFolder(); folder != nullptr)
        dialog.SetInitialDirectory(folder);
    if (const char* types = loader.GetFileTypes(); types != nullptr)
        dialog.SetFileTypes(types, types);
    dialog.DoModalAsync(GetOwnerWindow(), [this, life = std::weak_ptr<char>(mLife)](bool chosen, const std::string& path) {
        // The plug-in may have been removed or exchanged while the dialog was open, so both the
        // plug-in and its loader are fetched anew instead of being captured.
        if (life.expired() || !chosen || mPlugin == nullptr)
            return;
        (void)mPlugin->GetPresetFileLoader().Load(path.c_str());
        mLastPresetPath = path;
    });
}

void CSlotOperations::SavePresetFile()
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
        // The default extension comes from the first pattern: "*.abc;*.xyz" gives "*.abc" and then
        // "abc". A pattern without the leading "*." is used as it is.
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

void CSlotOperations::Copy()
{
    const CAudioPluginPropertyValue* value = mModel.SlotValue();
    if (value == nullptr)
        return;
    System::IClipboard& system = System::CClipboard::GetInstance();
    Serialization::CObjectClipboard clipboard(system);
    // Cleared once at the start, since the value, the name and the mapping are then added side by
    // side; clearing later would drop what was already copied.
    clipboard.Clear();
    clipboard.CopyTyped(*value, nullptr, kSlotDataType);
    if (mModel.customName != nullptr && mModel.customName->GetValue() != nullptr)
    {
        Core::CCharString format;
        // The name goes under a format of its own. ReadPastedName builds the same format from the
        // same constants, so the two have to change together.
        Serialization::CObjectClipboard::WrapClipboardText(kSlotNamePayload, kSlotNameDataType, format);
        const char* text = mModel.customName->GetValue();
        // The length counts the closing zero: "Lead" is stored as 5 bytes.
        system.SetData(text, static_cast<int>(std::strlen(text) + 1), format.GetString());
    }
    if (mModel.mapping != nullptr && mSlotMapping != nullptr)
        mSlotMapping->Copy(clipboard);
}

void CSlotOperations::Paste()
{
    if (mModel.slot == nullptr)
        return;
    Serialization::CObjectClipboard clipboard(System::CClipboard::GetInstance());
    std::unique_ptr<CAudioPluginPropertyValue> value(static_cast<CAudioPluginPropertyValue*>(
        clipboard.CreateObjectFromClipboard(CAudioPluginPropertyValue::InterfaceId, kSlotDataType)));
    if (value == nullptr)
        return;
    // The context has to be in place before Paste fills the value from the clipboard.
    HandHostContext(value.get());
    // Both returns come before anything in the slot is touched, so a clipboard without a usable
    // plug-in leaves the slot's value, mapping and name alone.
    if (!clipboard.Paste(*value, nullptr, kSlotDataType))
        return;
    FreeMappedParams();
    // A clipboard without a name yields an empty text, which still replaces the old plug-in's
    // name.
    if (mModel.customName != nullptr)
        WriteSlotString(mModel.customName, ReadPastedName());
    // The only caller that sets the value without a capture of the slot property's own.
    SetSlotValue(*value, false);
    if (!mEditor.HasNativeWindow())
        ShowEditorOrReportError(true, true);
}

std::string CSlotOperations::ReadPastedName()
{
    Core::CCharString format;
    Serialization::CObjectClipboard::WrapClipboardText(kSlotNamePayload, kSlotNameDataType, format);
    const std::unique_ptr<System::IClipboardData> data = System::CClipboard::GetInstance().GetData(format.GetString());
    if (data == nullptr || data->GetBytes() == nullptr || data->GetSize() <= 0)
        return {};
    // Outside input: the text ends at its first zero or at the end of the data, whichever comes first.
    const char* bytes = static_cast<const char*>(data->GetBytes());
    // The cap bounds how much is read whatever size the clipboard states. For "Lead" stored as 5
    // bytes strnlen gives 4, so the closing zero stays out of the string.
    const auto size = static_cast<std::size_t>(std::min(data->GetSize(), kMaxPastedSlotNameBytes));
    return std::string(bytes, strnlen(bytes, size));
}

void CSlotOperations::PasteWithMap()
{
    // Has to come first: it frees the mapped parameters, which would undo a mapping pasted before
    // it.
    Paste();
    if (mSlotMapping == nullptr)
        return;
    Serialization::CObjectClipboard clipboard(System::CClipboard::GetInstance());
    if (!mSlotMapping->Paste(clipboard))
        ShowMessage(2, "Incomplete Parameter Mapping",
                    "Could not map all parameters: all controls are already assigned.");
}

void CSlotOperations::EditAudioIO()
{
    const CAudioPluginPropertyValue* value = mModel.SlotValue();
    if (mModel.slot == nullptr || value == nullptr || mModel.counts[0] == nullptr || mModel.counts[1] == nullptr || mPlugin == nullptr)
        return;
    // The editing works on a copy; ApplyAudioIO later compares it with the slot's own map.
    DSP::CProcessorIOMap map(value->GetIOMap());
    // The larger count serves both sides: 2 inputs and 6 outputs open the editor with 6 channels
    // each way.
    const int channels = std::max(SlotRounded(mModel.counts[0]), SlotRounded(mModel.counts[1]));
    std::string title = mModel.customName != nullptr && mModel.customName->GetValue() != nullptr ? mModel.customName->GetValue() : "";
    if (title.empty())
        title = value->GetPluginName();
    title += " Audio I/O";
    // A supplied editor replaces the built-in window and answers at once: the map is applied only
    // when it returns true.
    if (mServices.editAudioIO)
    {
        if (mServices.editAudioIO(map, mPlugin->GetProcessor(), channels, title, mServices.widget))
            ApplyAudioIO(map);
        return;
    }
    // A held mIOEditor means a window is still open, so a second one is refused.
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
        // Must stay declared before the window, which is built from it: members are initialised in
        // the order of their declaration.
        DSP::CProcessorIOMap map;
        CAudioPluginIOWindow window;
    };
    auto editor = std::make_unique<CEditor>(*mServices.widget->GetContext(), map, mPlugin->GetProcessor(), channels);
    CEditor& shown = *editor;
    shown.window.SetTitle(title);
    // Stored before the window opens, because the closing callback takes the editor out of
    // mIOEditor.
    mIOEditor = std::move(editor);
    const bool opened = shown.window.OpenModal(mServices.widget, [this, &shown] {
        // Gone on the next turn: its window's close is still running.
        std::shared_ptr<SAudioIOEditor> done(std::move(mIOEditor));
        // The local owner keeps the editor alive while its result is read. With mIOEditor already
        // empty, a new edit can start from here on.
        if (shown.window.IsAccepted())
            ApplyAudioIO(shown.map);
        if (GUI::CGUIRunLoop* loop = GUI::CGUIRunLoop::GetCurrent())
            loop->PostRelease(std::move(done));
    });
    // Without this a window that failed to open would block each later edit.
    if (!opened)
        mIOEditor.reset();
}

void CSlotOperations::ApplyAudioIO(const DSP::CProcessorIOMap& map)
{
    // Fetched again instead of passed in, as the slot may hold another value by the time the
    // window closes. An unchanged map makes no edit.
    const CAudioPluginPropertyValue* value = mModel.SlotValue();
    if (mModel.slot == nullptr || value == nullptr || map == value->GetIOMap())
        return;
    // The slot's value is only readable, so it is written to memory and rebuilt as a new object of
    // the same type, which can then be changed and set.
    Serialization::CMemDataObject stored;
    if (!value->SerializeTo(stored))
        return;
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> fresh(
        static_cast<DataModel::Objects::IDynamicPropertyValue*>(
            Runtime::CreateObject(value->GetTypeId(), DataModel::Objects::IDynamicPropertyValue::InterfaceId)));
    if (fresh == nullptr)
        return;
    // Same order as when pasting: the context first, then the stored data.
    HandHostContext(fresh.get());
    fresh->DeSerializeFrom(stored);
    auto* slotValue =
        static_cast<CAudioPluginPropertyValue*>(fresh->QueryInterface(CAudioPluginPropertyValue::InterfaceId));
    if (slotValue == nullptr)
        return;
    // Set after the stored state is read, so that nothing restored from it can replace the new
    // map.
    slotValue->SetIOMap(map);
    SetSlotValue(*fresh, true);
}

} // namespace Velmor::Audio::PluginHost::Detail
