#pragma once

#include "Velmor/Audio/PluginHost/CHostedPluginAdapterBase.h"
#include "Velmor/Audio/PluginHost/CHostedPresetFile.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3AudioProcessor.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3ComponentHandler.h"

#include "Platform/VST3/IPluginFactory.h"
#include "Platform/VST3Hosting/HostObjects.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmor::Audio::PluginHost
{
struct SBundle;
}

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::Audio::VST3Host
{

class CVST3EditorAdapter;

/** The ".vstpreset" files of one hosted class: the component's state and, with a controller, the
    controller's. Files of another class are refused; a save replaces the target only once the
    whole file is written. */
class CVST3PresetFile final : public PluginHost::CHostedPresetFile
{
public:
    CVST3PresetFile(const char* classId16, VST3::IComponent* component, VST3::IEditController* controller);

    bool Load(const char* path) override;
    bool Save(const char* path) override;
    /** Forgets the plug-in; Load and Save then answer false. */
    void Clear() noexcept;

private:
    char mClassId[16];
    VST3::IComponent* mComponent;
    VST3::IEditController* mController;
};

/** One program of the plug-in's root program list: loading it sets the program-change
    parameter on the controller and tells the handler, so the processing gets it at its next
    block. The controller and the handler are borrowed from the adapter, which outlives its
    presets. */
class CVST3Preset final : public Plugin::IPreset
{
public:
    CVST3Preset(std::string name, VST3::ParamID id, double value, VST3::IEditController* controller,
                VST3::IComponentHandler* handler)
        : mName(std::move(name)), mId(id), mValue(value), mController(controller), mHandler(handler)
    {
    }
    const char* GetName() const override { return mName.c_str(); }
    bool Load() override;

private:
    std::string mName;
    VST3::ParamID mId;
    double mValue;
    VST3::IEditController* mController;
    VST3::IComponentHandler* mHandler;
};

/** One class of a VST3 bundle loaded into a slot: the component with its controller (the same
    object or another), initialized once each with our host application and connected, the
    processor over them, and the saved state ("version", "bypassed", "chunk",
    "controllerChunk"). The controller's "editor" view, when it makes one that embeds in X11
    windows, is the editor; it is asked for on the first GetEditor, so a plug-in whose editor is
    never shown never makes a view. */
class CVST3PluginAdapter final : public PluginHost::CHostedPluginAdapterBase
{
public:
    static constexpr const char* kHostName = "Tarnwick's VST3 Host";

    /** Null when the bundle does not load, its module's entry fails, the class cannot be
        instantiated and initialized, or the plug-in reports a count beyond the bounds of
        VST3Limits.h (the log, when given, names it). The path must already be checked against
        the plug-in folders. The processor's idle tick runs on the timer given, else on the
        process-wide message-loop thread. */
    static CVST3PluginAdapter* Create(const char* path, const char* classId16, System::ITimerProvider* timer = nullptr,
                                      Core::IMessageLog* log = nullptr);
    /** (class identifier as 32 hex digits, name) of each "Audio Module Class", in factory order;
        nothing for a bundle whose module's entry fails or whose factory reports more classes
        than hosted (the log, when given, says which). */
    static std::vector<std::pair<std::string, std::string>> ListPlugins(const char* path, Core::IMessageLog* log = nullptr);

    CVST3PluginAdapter(const CVST3PluginAdapter&) = delete;
    CVST3PluginAdapter& operator=(const CVST3PluginAdapter&) = delete;
    ~CVST3PluginAdapter() override;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
    Plugin::IAudioProcessor& GetProcessor() override { return *mProcessor; }
    /** Null when the controller makes no view, or one that cannot embed in an X11 window.
        [main thread] */
    Plugin::IPluginEditor* GetEditor() override;

    CVST3AudioProcessor& GetVST3Processor() noexcept { return *mProcessor; }
    std::string GetClassId() const;

private:
    void BuildPresets();

    CVST3PluginAdapter(PluginHost::SBundle* bundle, VST3::IComponent* component, VST3::IAudioProcessor* processor,
                       VST3::IEditController* controller, bool controllerIsComponent,
                       std::unique_ptr<Platform::VST3Hosting::CHostApplication> host, const char* classId16,
                       const DSP::CFilterProductInfo& info, System::ITimerProvider* timer);

    PluginHost::SBundle* mBundle;
    VST3::IComponent* mComponent;
    VST3::IEditController* mController;
    bool mControllerIsComponent;
    std::unique_ptr<Platform::VST3Hosting::CHostApplication> mHost;
    std::unique_ptr<CVST3AudioProcessor> mProcessor;
    CVST3ComponentHandler* mHandler = nullptr; // one reference, null without a controller
    CVST3PresetFile* mVST3PresetFile = nullptr; // the base's preset file
    CVST3EditorAdapter* mVST3Editor = nullptr;  // one reference, the base's editor
    bool mEditorAsked = false;
    char mClassId[16];
};

/** The category index of a class from its sub-categories text. */
int GetCategoryFromSubCategories(const char* subCategories);

} // namespace Velmor::Audio::VST3Host
