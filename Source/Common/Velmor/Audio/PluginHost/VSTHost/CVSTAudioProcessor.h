#pragma once

#include "Velmor/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Setup/ITransportInfo.h"
#include "Velmor/Audio/MIDI/IConstMIDIEvent.h"
#include "Velmor/Audio/PluginHost/CHostedAudioProcessorBase.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTHostParams.h"

#include "Platform/VST2/AEffect.h"
#include "Platform/VST2/Structs.h"

#include <vector>

namespace Velmor::Audio::VSTHost
{

namespace VST2 = Platform::VST2;

/** A hosted VST 2 plug-in's processor: rate, block size and speaker arrangement at setup, resume
    and suspend, processReplacing in slices no longer than the block size it was given, MIDI in
    and out, the transport it reads through audioMasterGetTime, and a host-side bypass aligned with
    its latency when it cannot bypass itself. */
class CVSTAudioProcessor final : public PluginHost::CHostedAudioProcessorBase
{
public:
    /** What the host answers during effOpen when no setup is known yet. */
    static constexpr double kOpenSampleRate = 44100.0;
    static constexpr int kOpenBlockSize = 512;

    /** Makes a new instance of the plug-in opened at a rate and block size, with the state of the
        one it replaces, and hands it over through ReplaceEffect; false keeps the instance. */
    class IReopener
    {
    public:
        virtual bool Reopen(double sampleRate, int blockSize) = 0;

    protected:
        ~IReopener() = default;
    };

    /** The callback carries the parameters' writes and gestures as the plug-in's would go. A rate
        above 0 is the setup the plug-in was opened with, and the processor's until a setup. */
    explicit CVSTAudioProcessor(VST2::AEffect* effect, VST2::audioMasterCallback callback = nullptr,
                                double openSampleRate = 0.0, int openBlockSize = 0);
    CVSTAudioProcessor(const CVSTAudioProcessor&) = delete;
    CVSTAudioProcessor& operator=(const CVSTAudioProcessor&) = delete;
    /** Suspends a running plug-in: it is closed next. */
    ~CVSTAudioProcessor() override { Stop(); }

    const DSP::IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return mCurrent; }
    int GetTailSamples() override;
    int GetLatencySamples() override;
    void SetBypass(bool bypass) override;
    Core::IEventProvider* GetBypassChangedEvent() override;
    Containers::IVector<ICaptureParam>& GetParams() override { return mParams; }
    const Containers::IVector<ICaptureParam>& GetParams() const override { return mParams; }
    int GetParamsCount() const override { return mParams.GetCount(); }
    void SetParamValue(int index, double value) override;
    double GetParamValue(int index) const override;
    const char* GetParamName(int index) const;
    const char* GetParamLabel(int index) const;
    CVSTHostParamsAdapter& GetParamsAdapter() noexcept { return mParams; }

    /** 1024 while no block size was given. */
    int GetMaxBlockSize() const noexcept { return mMaxBlockSize > 0 ? mMaxBlockSize : 1024; }
    /** Answered to audioMasterGetTime; from then on the transport is filled in for every block. */
    VST2::VstTimeInfo* GetTimeInfo() noexcept
    {
        mTimeInfoWanted = true;
        return &mTimeInfo;
    }
    bool WantsTimeInfo() const noexcept { return mTimeInfoWanted; }
    /** The plug-in's MIDI output (audioMasterProcessEvents): to the block's target, or kept for
        the next block when it comes from outside processing. */
    bool ReceivePluginEvents(const VST2::VstEvents* events);

    /** Plug-ins may size their state when opened and keep it: a setup at another rate or block
        size than the instance was opened with asks the reopener for a new instance first. */
    void SetReopener(IReopener* reopener) noexcept { mReopener = reopener; }
    double GetOpenSampleRate() const noexcept { return mOpenSampleRate; }
    int GetOpenBlockSize() const noexcept { return mOpenBlockSize; }
    /** The instance that replaces this one, the same plug-in opened at that rate and block size;
        called with processing stopped. [main thread] */
    void ReplaceEffect(VST2::AEffect* effect, double openSampleRate, int openBlockSize);

private:
    bool SetupPlugin(const DSP::CProcessSetup& setup, double sampleRate) override;
    void SetPluginProcessing(bool processing) override;
    bool BeginBlock(const DSP::CProcessContext& context) noexcept override;
    bool BypassesItself() const noexcept override { return mSoftBypass; }
    int GetAlignmentLatency() noexcept override { return GetLatencySamples(); }
    int GetSliceSize() const noexcept override { return GetMaxBlockSize(); }
    void ProcessSlice(const DSP::CProcessContext& context, int start, int count) noexcept override;
    void EndBlock(const DSP::CProcessContext& context) noexcept override;

    void UpdateBuffers();
    void SendEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events, int eventsCount, int start,
                    int count, int blockSize) noexcept;
    void UpdateTimeInfo(const DSP::ITransportInfo* transport) noexcept;
    VST2::VstIntPtr Dispatch(VST2::VstInt32 opcode, VST2::VstInt32 index = 0, VST2::VstIntPtr value = 0,
                             void* ptr = nullptr, float opt = 0.0f) const
    {
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
    }

    VST2::AEffect* mEffect;
    IReopener* mReopener = nullptr;
    double mOpenSampleRate = kOpenSampleRate;
    int mOpenBlockSize = kOpenBlockSize;
    DSP::CProcessInfo mProcessInfo;
    DSP::CIOConfiguration mCurrent;
    CVSTHostParamsAdapter mParams;
    std::vector<float*> mInputs;
    std::vector<float*> mOutputs;
    std::vector<DSP::CDynamicAudioStream> mBuffers;
    int mMaxBlockSize = -1;
    int mBufferSize = 1024;
    std::vector<unsigned char> mEventsBlock;
    std::vector<VST2::VstMidiEvent> mEvents;
    bool mSoftBypass = false;
    bool mTimeInfoWanted = false;
    VST2::VstTimeInfo mTimeInfo{};
    bool mWasPlaying = false;
    bool mWasRecording = false;
};

} // namespace Velmor::Audio::VSTHost
