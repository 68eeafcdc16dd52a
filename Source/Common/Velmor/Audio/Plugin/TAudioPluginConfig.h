#pragma once

#include "Velmor/Audio/Plugin/Package/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"

#include <mutex>

namespace Velmor::Audio::Plugin
{

class IPackageInfo;

/** The process-wide package paths (TPaths) and global settings, built on first use and kept
    until the process ends. */
template <class TPaths>
class TAudioPluginConfig final : public CAudioPluginInternalsBase::IStaticSettings
{
public:
    /** The first call builds it from the package information; later calls ignore theirs. */
    static TAudioPluginConfig& GetInstance(const IPackageInfo* package)
    {
        static TAudioPluginConfig instance(package);
        return instance;
    }

    void Init(const DSP::IFilter::IParamInfos& inputs, const DSP::IFilter::IParamInfos& outputs) override
    {
        std::call_once(mInitOnce, [&] {
            mSettings.SetParamInfos(inputs, outputs);
            mSettings.Load();
        });
    }
    CAudioPluginDefaultSettings& GetSettings() override { return mSettings; }
    const IAudioPluginDataPath& GetPaths() const override { return mPaths; }

private:
    explicit TAudioPluginConfig(const IPackageInfo* package) : mPaths(package), mSettings(mPaths) {}

    TPaths mPaths;
    CAudioPluginDefaultSettings mSettings;
    std::once_flag mInitOnce;
};

} // namespace Velmor::Audio::Plugin
