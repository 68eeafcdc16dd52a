/*
 * Supplies the objects that plug-in internals are built from when a harness stands in for the
 * host. CPluginConfig owns the paths and the settings made from them, and hands both out by
 * reference. CPluginAdapters builds its parameters from a list of infos and owns them. References
 * obtained from either are valid only while that object lives, so it must outlive its users.
 */
#pragma once
// What the plug-in harnesses need around the internals: folders that hold nothing, so no harness
// reads or writes the user's files, the configuration over them, and host parameter adapters.
#include "Velmor/Audio/Plugin/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/Audio/Plugin/IAudioPluginDataPath.h"
#include "Velmor/DataModel/Objects/CMTCaptureParam.h"

#include <memory>
#include <vector>

namespace Velmor::Fuzz
{

// The strings returned are literals: they stay valid after the object is gone, and callers must
// not free them. The two preset folders end in a slash, while the global preferences path names a
// file.
class CPluginPaths final : public Velmor::Audio::Plugin::IAudioPluginDataPath
{
public:
    const char* GetModelFilePath() const override { return ""; }
    const char* GetSharedModelFilePath() const override { return ""; }
    const char* GetGlobalModelFilePath() const override { return ""; }
    const char* GetManualFilePath() const override { return ""; }
    const char* GetAboutFilePath() const override { return ""; }
    const char* GetDefaultSkinFilePath() const override { return ""; }
    const char* GetDataFolderPath() const override { return ""; }
    const char* GetFactoryPresetsFolderPath() const override { return "/nonexistent/factory/"; }
    const char* GetSkinsFolderPath() const override { return ""; }
    const char* GetLegalFolderPath() const override { return ""; }
    const char* GetGlobalPreferencesFilePath() const override { return "/nonexistent/global.pref"; }
    const char* GetPreferencesFolderPath() const override { return ""; }
    const char* GetUserDataFolderPath() const override { return ""; }
    const char* GetUserPresetsFolderPath() const override { return "/nonexistent/user/"; }
    const char* GetUserSkinsFolderPath() const override { return ""; }
    const char* GetPackageIdentifier() const override { return "fuzz"; }
};

class CPluginConfig final : public Velmor::Audio::Plugin::CAudioPluginInternalsBase::IStaticSettings
{
public:
    CPluginConfig() : mSettings(mPaths) {}
    // The parameter lists reach the settings here and not in the constructor, so Init has to run
    // before anything that needs the settings to know the parameters.
    void Init(const Velmor::Audio::DSP::IFilter::IParamInfos& inputs,
              const Velmor::Audio::DSP::IFilter::IParamInfos& outputs) override
    {
        mSettings.SetParamInfos(inputs, outputs);
    }
    Velmor::Audio::Plugin::CAudioPluginDefaultSettings& GetSettings() override { return mSettings; }
    const Velmor::Audio::Plugin::IAudioPluginDataPath& GetPaths() const override { return mPaths; }

private:
    // Must stay declared before mSettings: members are constructed in declaration order, and the
    // settings constructor receives this object.
    CPluginPaths mPaths;
    Velmor::Audio::Plugin::CAudioPluginDefaultSettings mSettings;
};

/** One multi-thread capture parameter per input, as a host's adapters. */
class CPluginAdapters final : public Velmor::Audio::Plugin::CAudioPluginInternalsBase::IParamAdapters
{
    using Item = Velmor::DataModel::TICaptureObject<double, Velmor::DataModel::Objects::IConstParamInfo>;

public:
    explicit CPluginAdapters(const Velmor::Audio::DSP::IFilter::IParamInfos& infos)
    {
        for (int i = 0; i < infos.GetCount(); ++i)
        {
            // Each parameter has its own allocation, so references from GetItem survive growth of
            // the vector. Appending in order keeps adapter i matched to info i.
            mParams.push_back(std::make_unique<Velmor::DataModel::Objects::CMTCaptureParam>());
            mParams.back()->GetInfoObject().CopyFrom(infos.GetItem(i));
        }
    }
    int GetCount() const override { return static_cast<int>(mParams.size()); }
    // The index is not checked and must lie from 0 to GetCount() - 1; -1 would turn into the
    // largest std::size_t.
    const Item& GetItem(int index) const override { return *mParams[static_cast<std::size_t>(index)]; }
    Item& GetItem(int index) override { return *mParams[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::unique_ptr<Velmor::DataModel::Objects::CMTCaptureParam>> mParams;
};

} // namespace Velmor::Fuzz
