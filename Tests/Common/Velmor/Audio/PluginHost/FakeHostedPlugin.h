/*
 * Stands in for a loaded plug-in where only its parameters, names and channel counts matter. The
 * plug-in owns one processor, which builds its parameters from a list of names and keeps them in
 * an owning vector; callers reach them through the general interfaces, tests through the concrete
 * accessors. Audio, state, presets and files are answered with fixed replies, so parameter values
 * and the bypass flag are what the interface calls can change, besides a count of the parameter
 * writes.
 */
#pragma once

// A hosted plug-in without a format: named parameters as plain model parameters, a fixed
// channel layout, no editor. What the mapping and the generic editor read of a plug-in.
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/Plugin/IAudioPlugin.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Audio/Plugin/Presets/IPreset.h"
#include "Velmor/Audio/PluginHost/TOwnedVector.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/System/Files/IFileLoader.h"
#include "Velmor/System/Files/IFileSaver.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmor::Testing
{

using ICaptureParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

/** A model parameter with a name and a range. */
inline std::unique_ptr<DataModel::Objects::CCaptureParam> MakeNamedParam(const char* name, double min = 0.0,
                                                                          double max = 1.0, double value = 0.0)
{
    auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
    param->GetInfoObject() = DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Real, name, nullptr,
                                                            nullptr, nullptr, min, max, min);
    // Set apart from the info, so the start value need not be the minimum: a range of -1 to 1 can
    // start at 0.5.
    param->SetValue(value);
    return param;
}

class CFakeProcessor final : public Audio::Plugin::IAudioProcessor
{
public:
    CFakeProcessor(const std::vector<std::string>& names, int inputs = 2, int outputs = 2)
        : mInfo(inputs, outputs)
    {
        // Parameter indexes follow the order of the names, and each parameter takes the defaults
        // of MakeNamedParam: range 0 to 1, value 0.
        for (const std::string& name : names)
            mParams.Add(MakeNamedParam(name.c_str()));
    }

    // One object answers both this query and the next, so the channel counts given to the
    // constructor show up in either.
    const Audio::DSP::IProcessInfo& GetProcessInfo() const override { return mInfo; }
    const Audio::DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return mInfo; }
    int GetTailSamples() override { return 0; }
    int GetLatencySamples() override { return 0; }
    void Setup(const Audio::DSP::CProcessSetup&, double) override {}
    void Start() override {}
    // Leaves the output buffers untouched; a test must not expect audio from it.
    int Process(const Audio::DSP::CProcessContext&) override { return 0; }
    void Stop() override {}
    void SetBypass(bool bypass) override { mBypass = bypass; }
    bool IsBypassed() const override { return mBypass; }
    Core::IEventProvider* GetBypassChangedEvent() override { return nullptr; }
    Containers::IVector<ICaptureParam>& GetParams() override { return mParams; }
    const Containers::IVector<ICaptureParam>& GetParams() const override { return mParams; }
    int GetParamsCount() const override { return mParams.GetCount(); }
    void SetParamValue(int index, double value) override
    {
        // Counted before the range check, so a write to a bad index shows up in the count although
        // it changes no value.
        ++setParamCalls;
        if (index >= 0 && index < GetParamsCount())
            mParams.GetItem(index).SetValue(value);
    }
    double GetParamValue(int index) const override
    {
        return index >= 0 && index < GetParamsCount() ? mParams.GetItem(index).GetValue() : 0.0;
    }
    // Gives the concrete parameter rather than the interface, with no range check here; setting a
    // value through it bypasses setParamCalls.
    DataModel::Objects::CCaptureParam& Param(int index) { return mParams.GetOwnedItem(index); }

    int setParamCalls = 0;

private:
    Audio::DSP::CProcessInfo mInfo;
    Audio::PluginHost::TOwnedVector<ICaptureParam, DataModel::Objects::CCaptureParam> mParams;
    bool mBypass = false;
};

class CFakePlugin final : public Audio::Plugin::IAudioPlugin
{
public:
    CFakePlugin(const char* name, const std::vector<std::string>& params, int inputs = 2, int outputs = 2)
        : mProductInfo("Fake Vendor", name), mProcessor(params, inputs, outputs)
    {
    }

    // Reports success without writing anything, and DeSerializeFrom likewise reads nothing, so a
    // round trip leaves the parameters as they were.
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
    const Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override { return mProductInfo; }
    Audio::Plugin::IAudioProcessor& GetProcessor() override { return mProcessor; }
    Audio::Plugin::IPluginEditor* GetEditor() override { return nullptr; }
    Containers::IVector<Audio::Plugin::IPreset>& GetPresets() override { return mPresets; }
    System::IFileLoader& GetPresetFileLoader() override { return mFiles; }
    System::IFileSaver& GetPresetFileSaver() override { return mFiles; }
    Audio::Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }

    // The same object as GetProcessor returns, but as its concrete type, which gives access to
    // Param and setParamCalls.
    CFakeProcessor& Processor() { return mProcessor; }

private:
    // One object serves as loader and saver; the two getters override both interfaces at once.
    // Every load and save reports failure.
    class CNoFiles final : public System::IFileLoader, public System::IFileSaver
    {
    public:
        const char* GetFileTypes() const override { return ""; }
        const char* GetDefaultFolder() const override { return ""; }
        bool Load(const char*) override { return false; }
        bool Save(const char*) override { return false; }
    };
    class CNoPresets final : public Containers::IVector<Audio::Plugin::IPreset>
    {
    public:
        int GetCount() const override { return 0; }
        // With a count of 0 no index is valid and there is no preset to return a reference to, so
        // a call ends the test program at once.
        const Audio::Plugin::IPreset& GetItem(int) const override { std::abort(); }
        Audio::Plugin::IPreset& GetItem(int) override { std::abort(); }
    };

    Audio::DSP::CFilterProductInfo mProductInfo;
    CFakeProcessor mProcessor;
    CNoPresets mPresets;
    CNoFiles mFiles;
};

} // namespace Velmor::Testing
