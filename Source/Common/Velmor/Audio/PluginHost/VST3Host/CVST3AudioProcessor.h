#pragma once

#include "Velmor/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/PluginHost/CHostedAudioProcessorBase.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3HostParams.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3IOConfigurations.h"

#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IMidiMapping.h"
#include "Platform/VST3/IUnitInfo.h"
#include "Platform/VST3/ProcessTypes.h"
#include "Platform/VST3Hosting/BlockObjects.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Velmor::Audio::VST3Host
{

namespace VST3 = Platform::VST3;

/** Advances a transport record by c samples while playing or recording: the position in quarter
    notes grows by (c / rate) × tempo / 60 whatever the time signature (tempo counts quarter
    notes), and the bar start follows by whole bars. */
void AdvanceTransport(VST3::ProcessContext& transport, int samples) noexcept;

/** A hosted VST3 plug-in's processor: sets it up for a rate, block size and bus layout, and for
    each block binds the streams to its buses, sends the parameter values that changed since the
    last block, fills the transport record and calls process, in slices no longer than the block
    size it announced. Without a bypass parameter the host bypasses it with a delay line. The
    parameter values are atomics, written by the model side while a block may be running. */
class CVST3AudioProcessor final : public PluginHost::CHostedAudioProcessorBase
{
public:
    /** Each interface gets a reference of its own; the controller may be null. The idle tick runs
        on the timer given, else on the process-wide message-loop thread. */
    CVST3AudioProcessor(VST3::IAudioProcessor* processor, VST3::IComponent* component,
                        VST3::IEditController* controller, System::ITimerProvider* timer = nullptr);
    CVST3AudioProcessor(const CVST3AudioProcessor&) = delete;
    CVST3AudioProcessor& operator=(const CVST3AudioProcessor&) = delete;
    ~CVST3AudioProcessor() override;

    const DSP::IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override;
    int GetTailSamples() override;
    int GetLatencySamples() override;
    void SetBypass(bool bypass) override;
    Containers::IVector<ICaptureParam>& GetParams() override { return mParams.GetParams(); }
    const Containers::IVector<ICaptureParam>& GetParams() const override { return mParams.GetParams(); }
    int GetParamsCount() const override { return mParams.GetCount(); }
    void SetParamValue(int index, double value) override;
    double GetParamValue(int index) const override;

    /** The stored block size (0 before Setup or when the host gave none). */
    int GetBlockSize() const noexcept { return mBlockSize; }
    /** The parameter collection, with a value cell for every parameter of the controller. */
    CVST3HostParamsAdapter& GetParamsAdapter() noexcept { return mParams; }
    /** The normalized value of a value cell as the processing will send it. */
    double GetNormalizedParam(int valueIndex) const;
    void SetNormalizedParam(int valueIndex, double normalized);
    const char* GetParamName(int index) const;
    /** Drops the plug-in's interfaces and stops the tick; Setup and Process do nothing
        afterwards. */
    void Release();

private:
    bool IsOpen() const noexcept override { return mProcessor != nullptr; }
    bool SetupPlugin(const DSP::CProcessSetup& setup, double sampleRate) override;
    void SetPluginProcessing(bool processing) override;
    bool BeginBlock(const DSP::CProcessContext& context) noexcept override;
    bool BypassesItself() const noexcept override { return mBypassParam >= 0; }
    int GetAlignmentLatency() noexcept override;
    void ProcessBypassed() noexcept override;
    int GetSliceSize() const noexcept override { return mPluginBlockSize; }
    void ProcessSlice(const DSP::CProcessContext& context, int start, int count) noexcept override;
    void EndBlock(const DSP::CProcessContext& context) noexcept override;
    void HandOverParameters() noexcept override;

    bool TakeParameterChanges() noexcept;
    void FillTransport(const DSP::CProcessContext& context) noexcept;
    void ProcessEmpty(bool withChanges) noexcept;
    /** The block's events in [start, start + count) as events and parameter points of the slice;
        true when a point was added. */
    bool TakeMIDIInput(const DSP::CProcessContext& context, int start, int count) noexcept;
    void AddControllerPoint(const VST3::Event& event, int offset, bool& points) noexcept;
    void SendMIDIOutput(int start) noexcept;

    VST3::IAudioProcessor* mProcessor = nullptr;
    VST3::IComponent* mComponent = nullptr;
    VST3::IEditController* mController = nullptr;
    VST3::IMidiMapping* mMidiMapping = nullptr; // only with an event input bus
    VST3::IUnitInfo* mUnitInfo = nullptr;

    DSP::CProcessInfo mProcessInfo;
    std::vector<SArrangementSet> mArrangementSets; // one per configuration
    int mCurrentConfiguration = -1;
    std::vector<VST3::AudioBusBuffers> mInputBuffers;
    std::vector<VST3::AudioBusBuffers> mOutputBuffers;
    std::vector<VST3::AudioBusBuffers> mInputFlush;
    std::vector<VST3::AudioBusBuffers> mOutputFlush;
    std::vector<float*> mInputPointers;
    std::vector<float*> mOutputPointers;
    std::vector<float*> mNullPointers;
    int mInputChannels = 0;
    int mOutputChannels = 0;
    std::vector<DSP::CDynamicAudioStream> mScratch;

    CVST3HostParamsAdapter mParams;
    std::vector<double> mLastSent; // per value cell, under the processing lock only
    int mBypassParam = -1;
    bool mChangesPending = false; // taken for the block, not yet sent
    Platform::VST3Hosting::CParameterChanges mInputChanges;
    Platform::VST3Hosting::CParameterChanges mOutputChanges;
    Platform::VST3Hosting::CEventList mInputEvents{2048};
    Platform::VST3Hosting::CEventList mOutputEvents{2048};
    VST3::ProcessContext mTransport{};

    int mBlockSize = 0;
    int mPluginBlockSize = 1024;
};

} // namespace Velmor::Audio::VST3Host
