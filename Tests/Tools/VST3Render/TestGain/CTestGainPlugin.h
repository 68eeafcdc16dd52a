/*
 * Declares a small reference-counted effect whose output can be worked out by hand: a fixed delay,
 * a gain and one echo. Create is the way to obtain an instance, and the release that drops the
 * count to zero destroys it. The processor and controller sides share one set of normalized
 * values, so a change made through either is seen by both. The delay line exists only after
 * setActive has switched the plug-in on.
 */
#pragma once

#include <array>
#include <atomic>
#include <vector>

#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IEditController.h"

namespace Velmor::Testing
{

/** A tiny mono plug-in for host tests, one object for component, processor and controller: the
    input delayed by kLatency samples, times "Gain" (dB), plus an echo kTail samples later
    ("Echo", a factor). State: the two normalized values as 16 bytes. */
class CTestGainPlugin final : public Platform::VST3::IComponent,
                              public Platform::VST3::IAudioProcessor,
                              public Platform::VST3::IEditController
{
public:
    static constexpr Platform::VST3::InterfaceId kClassId =
        Platform::VST3::MakeInterfaceId(0x6A1B2C3D, 0x4E5F4071, 0x8293A4B5, 0xC6D7E8F9);
    // Used both as the reported latency and as the real delay in process, so the two agree as long
    // as both read this constant.
    static constexpr int kLatency = 4;
    // Distance from the direct sound to its echo. Together with kLatency it sets the length of the
    // history.
    static constexpr int kTail = 6;
    // The ids double as indexes into mValues and as the order of the saved state, so they must
    // stay consecutive from 0. Renumbering them changes how existing state is read.
    static constexpr Platform::VST3::ParamID kGainId = 0;
    static constexpr Platform::VST3::ParamID kEchoId = 1;
    // Bounds every id check and sizes the saved state: 2 doubles, 16 bytes.
    static constexpr int kParamsCount = 2;

    // The context is ignored. The returned pointer carries one reference that belongs to the
    // caller.
    static Platform::VST3::FUnknown* Create(void* context);

    // FUnknown
    Platform::VST3::tresult queryInterface(const Platform::VST3::TUID interfaceId, void** obj) override;
    Platform::VST3::uint32 addRef() override;
    // Returns the count left; at 0 the object is already gone and must not be touched.
    Platform::VST3::uint32 release() override;

    // IPluginBase
    Platform::VST3::tresult initialize(Platform::VST3::FUnknown* context) override;
    Platform::VST3::tresult terminate() override;

    // IComponent
    Platform::VST3::tresult getControllerClassId(Platform::VST3::TUID classId) override;
    Platform::VST3::tresult setIoMode(Platform::VST3::IoMode mode) override;
    Platform::VST3::int32 getBusCount(Platform::VST3::MediaType type, Platform::VST3::BusDirection dir) override;
    Platform::VST3::tresult getBusInfo(Platform::VST3::MediaType type, Platform::VST3::BusDirection dir,
                                       Platform::VST3::int32 index, Platform::VST3::BusInfo& bus) override;
    Platform::VST3::tresult getRoutingInfo(Platform::VST3::RoutingInfo& inInfo,
                                           Platform::VST3::RoutingInfo& outInfo) override;
    Platform::VST3::tresult activateBus(Platform::VST3::MediaType type, Platform::VST3::BusDirection dir,
                                        Platform::VST3::int32 index, Platform::VST3::TBool state) override;
    // A nonzero state clears the delay line; zero leaves it as it is.
    Platform::VST3::tresult setActive(Platform::VST3::TBool state) override;
    // Fails with the values unchanged when the stream is null or holds fewer than 16 bytes.
    Platform::VST3::tresult setState(Platform::VST3::IBStream* state) override;
    Platform::VST3::tresult getState(Platform::VST3::IBStream* state) override;

    // IAudioProcessor
    Platform::VST3::tresult setBusArrangements(Platform::VST3::SpeakerArrangement* inputs, Platform::VST3::int32 numIns,
                                               Platform::VST3::SpeakerArrangement* outputs,
                                               Platform::VST3::int32 numOuts) override;
    // Mono for bus 0 in either direction; other indexes are refused.
    Platform::VST3::tresult getBusArrangement(Platform::VST3::BusDirection dir, Platform::VST3::int32 index,
                                              Platform::VST3::SpeakerArrangement& arr) override;
    Platform::VST3::tresult canProcessSampleSize(Platform::VST3::int32 symbolicSampleSize) override;
    Platform::VST3::uint32 getLatencySamples() override;
    Platform::VST3::tresult setupProcessing(Platform::VST3::ProcessSetup& setup) override;
    Platform::VST3::tresult setProcessing(Platform::VST3::TBool state) override;
    // Applies parameter changes first, then renders. Without an input, an output or a prior
    // activation it returns success and renders nothing.
    Platform::VST3::tresult process(Platform::VST3::ProcessData& data) override;
    Platform::VST3::uint32 getTailSamples() override;

    // IEditController
    Platform::VST3::tresult setComponentState(Platform::VST3::IBStream* state) override;
    Platform::VST3::int32 getParameterCount() override;
    Platform::VST3::tresult getParameterInfo(Platform::VST3::int32 paramIndex,
                                             Platform::VST3::ParameterInfo& info) override;
    Platform::VST3::tresult getParamStringByValue(Platform::VST3::ParamID id,
                                                  Platform::VST3::ParamValue valueNormalized,
                                                  Platform::VST3::String128 string) override;
    Platform::VST3::tresult getParamValueByString(Platform::VST3::ParamID id, Platform::VST3::TChar* string,
                                                  Platform::VST3::ParamValue& valueNormalized) override;
    // The gain maps 0..1 to -40..20 dB; the echo passes through unchanged.
    Platform::VST3::ParamValue normalizedParamToPlain(Platform::VST3::ParamID id,
                                                      Platform::VST3::ParamValue valueNormalized) override;
    // The inverse mapping: 20 dB gives 60 / 60 = 1.0.
    Platform::VST3::ParamValue plainParamToNormalized(Platform::VST3::ParamID id,
                                                      Platform::VST3::ParamValue plainValue) override;
    // An unknown id reads as 0.0, while setParamNormalized rejects it with an error.
    Platform::VST3::ParamValue getParamNormalized(Platform::VST3::ParamID id) override;
    Platform::VST3::tresult setParamNormalized(Platform::VST3::ParamID id, Platform::VST3::ParamValue value) override;
    Platform::VST3::tresult setComponentHandler(Platform::VST3::IComponentHandler* handler) override;
    Platform::VST3::IPlugView* createView(Platform::VST3::FIDString name) override;

private:
    // Constructor and destructor are private so that instances live on the heap and end through
    // release(); one on the stack would break its delete.
    CTestGainPlugin() = default;
    ~CTestGainPlugin() = default;
    // Shared by setState and setComponentState, which therefore accept the same 16 bytes.
    Platform::VST3::tresult ReadState(Platform::VST3::IBStream* state);

    // Starts at 1 for the reference Create hands out. It is atomic so that references may be taken
    // and dropped from different threads.
    std::atomic<Platform::VST3::uint32> mRefCount{1};
    std::array<double, kParamsCount> mValues{}; // normalized
    // A ring that also has a slot for the current sample, 11 in all. It is empty until the first
    // activation, which process checks for.
    std::vector<float> mHistory;                // the last kLatency + kTail input samples
    // The slot the next input sample goes into. It carries over between process calls, so the
    // delay runs on across block borders.
    int mHistoryPos = 0;
};

} // namespace Velmor::Testing
