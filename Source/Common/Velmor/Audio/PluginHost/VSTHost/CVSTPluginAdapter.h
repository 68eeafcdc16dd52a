#pragma once

#include "Velmor/Audio/PluginHost/CHostedPluginAdapterBase.h"
#include "Velmor/Audio/PluginHost/CHostedPresetFile.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTAudioProcessor.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTEditorAdapter.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmor::Audio::PluginHost
{
struct SBundle;
}

namespace Velmor::Audio::VSTHost
{

struct SFXPreset;

/** The answer of every hosted VST 2 plug-in's calls to the host. The adapter rides in resvd1;
    without one (during the entry call and effOpen, or after teardown began) the defaults answer. */
VST2::VstIntPtr HostCallback(VST2::AEffect* effect, VST2::VstInt32 opcode, VST2::VstInt32 index,
                             VST2::VstIntPtr value, void* ptr, float opt);

/** ".fxp" programs and ".fxb" banks of one plug-in: files of another plug-in are refused, and a
    save replaces the target only once the whole file is written. */
class CVSTPresetFile final : public PluginHost::CHostedPresetFile
{
public:
    explicit CVSTPresetFile(VST2::AEffect* effect);

    bool Load(const char* path) override;
    bool Save(const char* path) override;
    /** What Load sends of a file's contents; false for a preset of another plug-in or kind. */
    bool Apply(const SFXPreset& preset);
    /** The current program, or with bank all of them, as Save writes them; false when a chunk
        plug-in gives no chunk. */
    bool Capture(bool bank, SFXPreset& preset);
    /** Another instance of the same plug-in in place of the old. */
    void SetEffect(VST2::AEffect* effect) noexcept { mEffect = effect; }

private:
    VST2::VstIntPtr Dispatch(VST2::VstInt32 opcode, VST2::VstInt32 index = 0, VST2::VstIntPtr value = 0,
                             void* ptr = nullptr) const
    {
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, 0.0f);
    }

    VST2::AEffect* mEffect;
};

/** One VST 2 plug-in loaded into a slot: the AEffect opened, its processor, programs and preset
    files, and its saved state ("version", "bypassed", "uniqueID", then "chunk" or "p0", "p1", ...,
    "programNumber", "programName"). A state of another plug-in is refused before anything of it
    is applied. A plug-in with an editor (effFlagsHasEditor) offers it.
    Plug-ins size their state at effOpen from the rate and block size the host answers then, and
    may keep them whatever they are told later: a setup at another rate or block size replaces the
    AEffect with a new one opened at that setup, its state, programs and open editor carried
    across (the processor, parameters, presets and preset file stay the same objects). */
class CVSTPluginAdapter final : public PluginHost::CHostedPluginAdapterBase, private CVSTAudioProcessor::IReopener
{
public:
    static constexpr const char* kVendor = "Tarnwick Audio";
    static constexpr const char* kProduct = "Tarnwick's VST Host";
    static constexpr int kVendorVersion = 1000;

    /** Null when the file does not load or holds no plug-in of that identifier (0: a plain
        plug-in, else a shell's sub-plug-in), or when the plug-in cannot be hosted: no
        processReplacing, or a count beyond the bounds of VSTLimits.h; then error, when given,
        says why. The path must already be checked against the plug-in folders. A rate above 0
        and a block size above 0 are what the host answers while the plug-in opens (the setup it
        will run at); else 44,100 Hz and 512 samples, and the first setup that differs opens it
        anew. */
    static CVSTPluginAdapter* Create(const char* path, int pluginId, std::string* error = nullptr,
                                     double sampleRate = 0.0, int blockSize = 0);
    /** (identifier, name): one entry with identifier 0 for a plain plug-in, a shell's sub-plug-ins
        in its order, none for a file that does not load. */
    static std::vector<std::pair<int, std::string>> ListPlugins(const char* path);

    CVSTPluginAdapter(const CVSTPluginAdapter&) = delete;
    CVSTPluginAdapter& operator=(const CVSTPluginAdapter&) = delete;
    ~CVSTPluginAdapter() override;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
    Plugin::IAudioProcessor& GetProcessor() override { return *mProcessor; }

    int GetUniqueID() const noexcept { return mEffect->uniqueID; }
    CVSTAudioProcessor& GetVSTProcessor() noexcept { return *mProcessor; }
    /** For the host callback. */
    bool IsOpen() const noexcept { return mOpen.load(); }
    /** What the host answers while the plug-in opens. */
    double GetOpenSampleRate() const noexcept { return mOpenSampleRate.load(); }
    int GetOpenBlockSize() const noexcept { return mOpenBlockSize.load(); }
    /** Null when the plug-in has no editor. */
    CVSTEditorAdapter* GetVSTEditor() noexcept { return mVSTEditor.get(); }

private:
    class CPreset final : public Plugin::IPreset
    {
    public:
        CPreset(VST2::AEffect* const& effect, int index) : mEffect(effect), mIndex(index) {}
        const char* GetName() const override;
        bool Load() override;

    private:
        VST2::AEffect* const& mEffect; // the adapter's, which a reopening replaces
        int mIndex;
        mutable char mName[VST2::kVstStringBufferSize] = {};
    };

    CVSTPluginAdapter(VST2::AEffect* effect, PluginHost::SBundle* bundle, std::string path, int pluginId,
                      double sampleRate, int blockSize);
    /** After effOpen: empty when the plug-in can be hosted, else why not. */
    std::string Init(const std::string& fallbackName);
    VST2::VstIntPtr Dispatch(VST2::VstInt32 opcode, VST2::VstInt32 index = 0, VST2::VstIntPtr value = 0,
                             void* ptr = nullptr) const
    {
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, 0.0f);
    }

    bool Reopen(double sampleRate, int blockSize) override;

    // Read by the host callback, which a plug-in may call from threads of its own.
    std::atomic<bool> mOpen{false};
    PluginHost::SBundle* mBundle;
    VST2::AEffect* mEffect;
    std::string mPath;
    int mPluginId;
    bool mSetupKnown;
    std::atomic<double> mOpenSampleRate;
    std::atomic<int> mOpenBlockSize;
    CVSTPresetFile* mVSTPresetFile = nullptr;
    std::unique_ptr<CVSTAudioProcessor> mProcessor;
    std::unique_ptr<CVSTEditorAdapter> mVSTEditor;
};

/** The category index of a plug-in from effGetPlugCategory and its flags. */
int GetCategoryIndex(VST2::VstIntPtr category, VST2::VstInt32 flags);

} // namespace Velmor::Audio::VSTHost
