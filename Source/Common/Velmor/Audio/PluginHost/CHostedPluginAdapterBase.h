#pragma once

#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/Plugin/IAudioPlugin.h"
#include "Velmor/Audio/Plugin/Presets/IPreset.h"
#include "Velmor/Audio/PluginHost/CHostedPresetFile.h"
#include "Velmor/Audio/PluginHost/TOwnedVector.h"

#include <memory>

namespace Velmor::Serialization
{
class IReadDataStream;
class IWriteDataStream;
}

namespace Velmor::Audio::PluginHost
{

/** What the adapters of the hosted formats share: the product's description, the plug-in's
    programs as presets, its preset files, and the head of its saved state ("version",
    "bypassed"). The format's adapter owns the plug-in and its processor, and clears the presets
    and the preset file first when the plug-in must outlive them. The editor, when the plug-in has
    one, is the format adapter's, which sets it and takes it away before the plug-in goes. */
class CHostedPluginAdapterBase : public Plugin::IAudioPlugin
{
public:
    CHostedPluginAdapterBase(const CHostedPluginAdapterBase&) = delete;
    CHostedPluginAdapterBase& operator=(const CHostedPluginAdapterBase&) = delete;

    const DSP::IConstFilterProductInfo& GetProductInfo() const override { return mProductInfo; }
    Plugin::IPluginEditor* GetEditor() override { return mEditor; }
    Containers::IVector<Plugin::IPreset>& GetPresets() override { return mPresets; }
    System::IFileLoader& GetPresetFileLoader() override { return *mPresetFile; }
    System::IFileSaver& GetPresetFileSaver() override { return *mPresetFile; }
    Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }

protected:
    explicit CHostedPluginAdapterBase(const DSP::CFilterProductInfo& info) : mProductInfo(info) {}
    ~CHostedPluginAdapterBase() override = default;

    static bool WriteStateHead(Serialization::IWriteDataStream& stream, int version,
                               const Plugin::IAudioProcessor& processor);
    /** Applies a stored bypass; true when there was one. */
    static bool ReadBypass(const Serialization::IReadDataStream& stream, Plugin::IAudioProcessor& processor);

    DSP::CFilterProductInfo mProductInfo;
    TOwnedVector<Plugin::IPreset> mPresets;
    std::unique_ptr<CHostedPresetFile> mPresetFile;
    Plugin::IPluginEditor* mEditor = nullptr; // not owned here
};

} // namespace Velmor::Audio::PluginHost
