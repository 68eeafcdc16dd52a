#pragma once

// The format-free plug-in as tests, benchmarks and fuzz harnesses drive it: package folders under
// one root, the process-wide settings over them, the host's parameter adapters, and the steps of
// one block as a format runs them. Linked as Velmor::Testing::PluginRig, without the allocation
// counter, so that benchmarks and fuzzers keep the standard operator new.
#include "Velmor/Audio/Plugin/Package/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmor::Audio::DSP
{
class CFilterPropertiesVariations;
}

namespace Velmor::Testing
{

/** A root that cannot exist: folders under it, never created, keep a harness away from every file. */
inline constexpr const char* kUnreachableRoot = "/nonexistent";

/** The package folders under one root: factory and user presets and the preferences, created
    unless told otherwise. The model files are named only once AddModelFiles made them. */
class CPackageFolders : public Audio::Plugin::IAudioPluginDataPath
{
public:
    explicit CPackageFolders(const std::string& root, std::string identifier = "test", bool create = true);

    /** Creates the three model files, each holding one line. */
    void AddModelFiles();

    const char* GetModelFilePath() const override { return model.c_str(); }
    const char* GetSharedModelFilePath() const override { return sharedModel.c_str(); }
    const char* GetGlobalModelFilePath() const override { return globalModel.c_str(); }
    const char* GetManualFilePath() const override { return ""; }
    const char* GetAboutFilePath() const override { return ""; }
    const char* GetDefaultSkinFilePath() const override { return ""; }
    const char* GetDataFolderPath() const override { return ""; }
    const char* GetFactoryPresetsFolderPath() const override { return factory.c_str(); }
    const char* GetSkinsFolderPath() const override { return ""; }
    const char* GetLegalFolderPath() const override { return ""; }
    const char* GetGlobalPreferencesFilePath() const override { return global.c_str(); }
    const char* GetPreferencesFolderPath() const override { return prefs.c_str(); }
    const char* GetUserDataFolderPath() const override { return ""; }
    const char* GetUserPresetsFolderPath() const override { return user.c_str(); }
    const char* GetUserSkinsFolderPath() const override { return ""; }
    const char* GetPackageIdentifier() const override { return identifier.c_str(); }

    std::string identifier;
    std::string factory, user, prefs, global, modelFolder;
    std::string model, sharedModel, globalModel;
};

/** The process-wide settings as a package keeps them: the first Init hands over the parameter
    lists (and reads "global.pref" when asked to); later instances find them ready. */
class CStaticSettings : public Audio::Plugin::CAudioPluginInternalsBase::IStaticSettings
{
public:
    explicit CStaticSettings(const std::string& root, std::string identifier = "test", bool create = true)
        : paths(root, std::move(identifier), create), settings(paths)
    {
    }
    void Init(const Audio::DSP::IFilter::IParamInfos& inputs, const Audio::DSP::IFilter::IParamInfos& outputs) override;
    Audio::Plugin::CAudioPluginDefaultSettings& GetSettings() override { return settings; }
    const Audio::Plugin::IAudioPluginDataPath& GetPaths() const override { return paths; }

    CPackageFolders paths;
    Audio::Plugin::CAudioPluginDefaultSettings settings;
    bool loadPreferences = false;
    int inits = 0;
};

/** The host's parameter adapters, one multi-thread capture parameter per input at its default,
    safe to write from several threads (the host's, the loop's preset loads). */
class CHostAdapters final : public Audio::Plugin::CAudioPluginInternalsBase::IParamAdapters
{
    using Item = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

public:
    explicit CHostAdapters(const Audio::DSP::IFilter::IParamInfos& infos);
    int GetCount() const override { return static_cast<int>(params.size()); }
    const Item& GetItem(int index) const override { return *params[static_cast<std::size_t>(index)]; }
    Item& GetItem(int index) override { return *params[static_cast<std::size_t>(index)]; }

    System::CCriticalSection mLock; // before the parameters, which use it until they go
    std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>> params;
};

/** One instance as a format's create function builds it: the internals around the processor (which
    they own) and the host's adapters, connected. */
class CPluginInstance
{
public:
    /** gui: the plug-in's GUI object (owned by the internals from now on), none when null. */
    CPluginInstance(Audio::DSP::IFilter* processor, Audio::Plugin::CAudioPluginInternalsBase::IStaticSettings& settings,
                    const char* format = "Test", Audio::Plugin::IPluginGUI* gui = nullptr);
    CPluginInstance(const CPluginInstance&) = delete;
    CPluginInstance& operator=(const CPluginInstance&) = delete;
    // The internals' loop reads the adapters until it stops.
    ~CPluginInstance() { internals.reset(); }

    std::unique_ptr<Audio::Plugin::CAudioPluginInternalsBase> internals;
    std::unique_ptr<CHostAdapters> adapters;
};

/** Drives the internals through blocks as a format does, in three steps so that a test can look
    at the variations before and after they are applied: Begin (process call, MIDI, gestures,
    inputs, the processor behind the bypass manager, output sync), ApplyInputs, End (output CC
    events when asked, output objects, end of the call). With a maximum block size, mono input and
    output buffers are handed to the processor; without, blocks carry no audio. */
class CBlockRig
{
public:
    using Events = Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>;

    explicit CBlockRig(Audio::Plugin::CAudioPluginInternalsBase& internals, int maxBlock = 0);

    Audio::DSP::CFilterPropertiesVariations* Begin(int samples, const Events* events) noexcept;
    void ApplyInputs(Audio::DSP::CFilterPropertiesVariations* variations) noexcept;
    void End(bool outputCCEvents) noexcept;
    /** The three steps. */
    Audio::DSP::CFilterPropertiesVariations* Block(int samples, const Events* events = nullptr,
                                                   bool outputCCEvents = false) noexcept;

    std::vector<float> in, out;

private:
    Audio::Plugin::CAudioPluginInternalsBase& mInternals;
};

} // namespace Velmor::Testing
