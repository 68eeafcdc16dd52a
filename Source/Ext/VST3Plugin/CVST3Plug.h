#pragma once

#include "Ext/VST3Plugin/CVST3Buses.h"
#include "Ext/VST3Plugin/Detail/CMIDIInputBuffer.h"
#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IComponent.h"
#include "Velmor/Audio/DSP/Streams/CAudioStream.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/System/Sync/CChangeBits.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Velmor::Audio::MIDI
{
class IMIDITarget;
}

namespace VelmorExt::VST3Plugin
{

class CVST3Controller;
class CVST3ParamsAdapter;

/** The plug-in as the host sees it: one component that is also its audio processor and hands out
    its edit controller. It drives the format-free internals from the host's calls: setup and
    activation, latency and tail, the buses, the state and the blocks. Output values reach the
    host as each block's output parameter changes; nothing calls the host's component handler
    from the audio thread. Main thread, except process on the audio thread. */
class CVST3Plug final : public Velmor::Platform::VST3::IComponent, public Velmor::Platform::VST3::IAudioProcessor
{
public:
    using tresult = Velmor::Platform::VST3::tresult;
    using int32 = Velmor::Platform::VST3::int32;
    using uint32 = Velmor::Platform::VST3::uint32;
    using TBool = Velmor::Platform::VST3::TBool;

    /** The internals over the package's own folders and settings. One reference, the caller's. */
    explicit CVST3Plug(const Velmor::Audio::Plugin::CAudioPluginCreationInfo& info);
    /** The internals over the given process-wide settings, which must outlive the component. */
    CVST3Plug(const Velmor::Audio::Plugin::CAudioPluginCreationInfo& info,
              Velmor::Audio::Plugin::CAudioPluginInternalsBase::IStaticSettings& config);
    CVST3Plug(const CVST3Plug&) = delete;
    CVST3Plug& operator=(const CVST3Plug&) = delete;

    // FUnknown
    tresult queryInterface(const Velmor::Platform::VST3::TUID iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    // IPluginBase
    tresult initialize(Velmor::Platform::VST3::FUnknown* context) override;
    tresult terminate() override;

    // IComponent
    tresult getControllerClassId(Velmor::Platform::VST3::TUID classId) override;
    tresult setIoMode(Velmor::Platform::VST3::IoMode mode) override;
    int32 getBusCount(Velmor::Platform::VST3::MediaType type, Velmor::Platform::VST3::BusDirection dir) override;
    tresult getBusInfo(Velmor::Platform::VST3::MediaType type, Velmor::Platform::VST3::BusDirection dir, int32 index,
                       Velmor::Platform::VST3::BusInfo& bus) override;
    tresult getRoutingInfo(Velmor::Platform::VST3::RoutingInfo& inInfo,
                           Velmor::Platform::VST3::RoutingInfo& outInfo) override;
    tresult activateBus(Velmor::Platform::VST3::MediaType type, Velmor::Platform::VST3::BusDirection dir, int32 index,
                        TBool state) override;
    tresult setActive(TBool state) override;
    tresult setState(Velmor::Platform::VST3::IBStream* state) override;
    tresult getState(Velmor::Platform::VST3::IBStream* state) override;

    // IAudioProcessor
    tresult setBusArrangements(Velmor::Platform::VST3::SpeakerArrangement* inputs, int32 numIns,
                               Velmor::Platform::VST3::SpeakerArrangement* outputs, int32 numOuts) override;
    tresult getBusArrangement(Velmor::Platform::VST3::BusDirection dir, int32 index,
                              Velmor::Platform::VST3::SpeakerArrangement& arr) override;
    tresult canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 getLatencySamples() override;
    /** kResultFalse, the last good setup kept, for a sample rate outside the internals'
        kMinSampleRate ... kMaxSampleRate; kResultFalse too, the setup applied, for 64-bit samples. */
    tresult setupProcessing(Velmor::Platform::VST3::ProcessSetup& setup) override;
    tresult setProcessing(TBool state) override;
    /** kInvalidArgument, nothing read or written, for a block of other than 32-bit samples. */
    tresult process(Velmor::Platform::VST3::ProcessData& data) override;
    uint32 getTailSamples() override;

    /** Reads the processor's tail and latency; a latency change is reported by the next run of
        the delivery task. [main or loop thread] */
    void CheckLatency();
    /** The instance's delivery task: tells the listeners what the blocks held back
        (DeliverHeldNotices) and the host about a latency change seen since the last run.
        [loop thread] */
    void DeliverNoticesAndLatency();
    /** Tells the adapters', the output objects' and the last control change's listeners what the
        blocks held back. [not audio] */
    void DeliverHeldNotices();
    Velmor::Audio::Plugin::CAudioPluginInternalsBase& GetInternals() noexcept { return *mInternals; }

private:
    class CStateSerializer;

    ~CVST3Plug();
    void Construct();
    void ApplyProcessingSetup();
    void ReadTailAndLatency() noexcept;
    /** True when parameter points became MIDI events. */
    bool CollectParameterEvents(Velmor::Platform::VST3::IParameterChanges* changes) noexcept;
    /** Sizes the stream lists and reads the bus layout of the DSP's current I/O configuration,
        which changes only in a setup. */
    void ReadConfiguration();
    // The rare parts of process, out of line so that the usual block's code stays compact.
    /** Hands the MIDI buffer's events to the internals, each at its offset, then sets the
        adapters' offset to the block's last sample, as a block without events does. */
    [[gnu::noinline]] void ReceiveEvents(CVST3ParamsAdapter& inputAdapters, int samples) noexcept;
    /** Clears the host channels of an output bus beyond the used ones and flags them silent. */
    [[gnu::noinline]] static void SilenceUnusedChannels(Velmor::Platform::VST3::AudioBusBuffers& bus, int used,
                                                        int samples) noexcept;
    void PointStreams(Velmor::Platform::VST3::AudioBusBuffers* buses, int32 busCount, bool input,
                      int samplesCount) noexcept;
    void ProcessOutputs(Velmor::Platform::VST3::IParameterChanges* outputChanges, bool forceRefresh,
                        Velmor::Audio::MIDI::IMIDITarget* target) noexcept;
    static void PassThroughAudio(Velmor::Platform::VST3::ProcessData& data) noexcept;

    CVST3Controller* mController = nullptr;
    std::atomic<int32> mRefCount{1};
    std::atomic<int32> mTail{0};
    std::atomic<int32> mLatency{0};
    Velmor::System::CChangeBits mLatencyChanged; // set on the audio thread and by checks, taken by the report
    std::vector<Velmor::Audio::DSP::CAudioStream> mInputStreams;
    std::vector<Velmor::Audio::DSP::CAudioStream> mOutputStreams;
    /** Channels of each bus of the current I/O configuration, read at its setup. */
    std::vector<int> mInputBusChannels;
    std::vector<int> mOutputBusChannels;
    float mInputDummy = 0.0f;
    float mOutputDummy = 0.0f;
    Velmor::Core::TCommand<CVST3Plug> mLatencyCheck;
    Velmor::Core::TCommand<CVST3Plug> mDelivery;
    std::unique_ptr<Velmor::Audio::Plugin::CAudioPluginInternalsBase> mInternals;
    std::unique_ptr<CVST3Buses> mBuses;
    double mRequestedSampleRate = 0.0;
    Velmor::Audio::DSP::CProcessSetup mRequestedSetup;
    Velmor::Audio::DSP::CProcessSetup mAppliedSetup;
    double mAppliedSampleRate = 44100.0;
    Detail::CMIDIInputBuffer mMIDIBuffer;
    Velmor::Audio::MIDI::CMIDIEvent mScratchEvent;
    bool mActive = false;
    bool mProcessing = false;
};

} // namespace VelmorExt::VST3Plugin
