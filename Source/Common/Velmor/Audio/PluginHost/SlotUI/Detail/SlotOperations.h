#pragma once

#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotEditorKeeper.h"
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotModelObjects.h"
#include "Velmor/Audio/PluginHost/SlotUI/PluginSlotServices.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velmor::DataModel::Objects
{
class IDynamicPropertyValue;
}
namespace Velmor::Runtime
{
class IDynamicObject;
}

namespace Velmor::Audio::PluginHost::Detail
{

/** The clipboard data type of slot values, and the name and payload of slot names beside them. */
inline constexpr const char* kSlotDataType = "{1CB9A905-C305-400d-8779-1D74B17255AB}";
inline constexpr const char* kSlotNameDataType = "PluginName";
inline constexpr const char* kSlotNamePayload = "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}";
inline constexpr const char* kSlotMapDataType = "PluginParamsMap";
/** The longest slot name taken from the clipboard. */
inline constexpr int kMaxPastedSlotNameBytes = 4096;

/** What the operations read of their slot; the slot outlives them. */
struct SSlotOperationsContext
{
    const SPluginSlotServices& services;
    const SSlotModelObjects& model;
    const std::shared_ptr<Plugin::IAudioPlugin>& plugin;
    const std::unique_ptr<IPluginSlotMapping>& mapping;
    CSlotEditorKeeper& editor;
};

/** The slot's operations that change what it holds: load and relocate a plug-in file, its presets,
    the clipboard, removal and the audio I/O map. Dialogs return at once and finish by callback;
    one answering after the slot went finds it expired. [main thread] */
class CSlotOperations final
{
public:
    explicit CSlotOperations(SSlotOperationsContext context);
    ~CSlotOperations();
    CSlotOperations(const CSlotOperations&) = delete;
    CSlotOperations& operator=(const CSlotOperations&) = delete;

    /** Shows or hides the editor, then reports a plug-in that is named but not loaded. */
    void ShowEditorOrReportError(bool show, bool updateParameter);
    /** A message box over the slot's widget: 1 information, 3 warning, else error. */
    void ShowMessage(int style, const std::string& title, const std::string& text) const;
    void Remove();
    void LoadFileOfFormat(bool vst3);
    void RelocateOfFormat(bool vst3);
    void LoadPresetFile();
    void SavePresetFile();
    void Copy();
    void Paste();
    void PasteWithMap();
    void EditAudioIO();

    const std::string& GetLastPresetPath() const { return mLastPresetPath; }
    /** Another plug-in came: its presets are elsewhere. */
    void ForgetLastPresetPath() { mLastPresetPath.clear(); }
    /** The slot name a copy put beside the slot value, or "". */
    static std::string ReadPastedName();

private:
    void SetSlotValue(const DataModel::Objects::IDynamicPropertyValue& value, bool inCapture);
    void HandHostContext(Runtime::IDynamicObject* value) const;
    void FreeMappedParams();
    /** After the file dialog: the plug-in of the file (asked for when it holds several). */
    void LoadChosenFile(bool vst3, const std::string& path);
    void LoadChosenPlugin(bool vst3, const std::string& path, const std::string& id);
    void ApplyAudioIO(const DSP::CProcessorIOMap& map);
    std::string GetInitialPluginFolder(bool vst3) const;
    std::uint64_t GetOwnerWindow() const;

    const SPluginSlotServices& mServices;
    const SSlotModelObjects& mModel;
    const std::shared_ptr<Plugin::IAudioPlugin>& mPlugin;
    const std::unique_ptr<IPluginSlotMapping>& mSlotMapping;
    CSlotEditorKeeper& mEditor;
    std::unique_ptr<GUI::CWindow> mPluginChooser; // asks which plug-in of a file, while up
    /** The Audio I/O window and the map it edits, while up. */
    struct SAudioIOEditor
    {
        virtual ~SAudioIOEditor() = default;
    };
    std::unique_ptr<SAudioIOEditor> mIOEditor;
    std::string mLastPresetPath;
    /** Answers of dialogs arriving after the slot went find it expired. */
    std::shared_ptr<char> mLife = std::make_shared<char>(0);
};

} // namespace Velmor::Audio::PluginHost::Detail
