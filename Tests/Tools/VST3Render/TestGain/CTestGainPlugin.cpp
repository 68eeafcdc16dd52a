/*
 * Implements a mono test effect in which one object answers as component, processor and
 * controller. Parameter values live in one normalized array, which state loading,
 * setParamNormalized and the parameter queues in process all write, and which process and the
 * getters read. Audio runs through a ring buffer that setActive allocates and clears, so
 * activation has to come before process for sound to come out. Most of the remaining interface
 * methods give fixed answers.
 */
#include "TestGain/CTestGainPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/VST3/IBStream.h"
#include "Platform/VST3/IParamValueQueue.h"
#include "Platform/VST3/IParameterChanges.h"
#include "Platform/VST3/SpeakerArrangements.h"

namespace Velmor::Testing
{

using namespace Platform::VST3;

namespace
{

constexpr double kMinGainDb = -40.0;
constexpr double kMaxGainDb = 20.0;

// Widens plain text one byte at a time into a 128-unit name field. Longer text is cut to 127
// characters, and the zero fill guarantees the terminator. The cast through unsigned char keeps
// bytes above 127 from sign-extending.
void CopyName(String128 target, const char* text)
{
    std::fill(target, target + 128, char16{0});
    for (int i = 0; i < 127 && text[i] != '\0'; ++i)
        target[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
}

} // namespace

// Hands out the object with its initial count of 1, so the caller owns that reference and ends it
// with release().
FUnknown* CTestGainPlugin::Create(void*)
{
    auto* plugin = new CTestGainPlugin;
    // The array starts at zero, which for the gain means -40 dB. Unity gain has to be stored
    // explicitly: (0 + 40) / 60, about 0.667. The echo stays at 0, which is off.
    plugin->mValues[kGainId] = plugin->plainParamToNormalized(kGainId, 0.0);
    return static_cast<IComponent*>(plugin);
}

tresult CTestGainPlugin::queryInterface(const TUID interfaceId, void** obj)
{
    // Each interface base has its own address within the object, so every answer needs the
    // matching cast before it becomes a void pointer. FUnknown is reachable through several bases;
    // it is always answered through IComponent, the same pointer Create returns, so that identity
    // comparisons hold.
    void* answer = nullptr;
    if (IsSameId(interfaceId, FUnknown::iid) || IsSameId(interfaceId, IPluginBase::iid) ||
        IsSameId(interfaceId, IComponent::iid))
        answer = static_cast<IComponent*>(this);
    else if (IsSameId(interfaceId, IAudioProcessor::iid))
        answer = static_cast<IAudioProcessor*>(this);
    else if (IsSameId(interfaceId, IEditController::iid))
        answer = static_cast<IEditController*>(this);
    *obj = answer;
    if (answer == nullptr)
        return kNoInterface;
    // A successful query gives the caller a reference of its own, to be balanced by release().
    addRef();
    return kResultOk;
}

uint32 CTestGainPlugin::addRef()
{
    return ++mRefCount;
}

uint32 CTestGainPlugin::release()
{
    // The count is kept in a local because the member no longer exists once the object has deleted
    // itself.
    const uint32 count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

tresult CTestGainPlugin::initialize(FUnknown*)
{
    return kResultOk;
}

tresult CTestGainPlugin::terminate()
{
    return kResultOk;
}

tresult CTestGainPlugin::getControllerClassId(TUID)
{
    return kResultFalse; // the component is its own controller
}

tresult CTestGainPlugin::setIoMode(IoMode)
{
    return kResultOk;
}

int32 CTestGainPlugin::getBusCount(MediaType type, BusDirection)
{
    // One audio bus in each direction and no event buses.
    return type == kAudio ? 1 : 0;
}

tresult CTestGainPlugin::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
    if (type != kAudio || index != 0)
        return kResultFalse;
    bus = BusInfo{};
    bus.mediaType = kAudio;
    bus.direction = dir;
    bus.channelCount = 1;
    CopyName(bus.name, "Main");
    bus.busType = kMain;
    bus.flags = BusInfo::kDefaultActive;
    return kResultOk;
}

tresult CTestGainPlugin::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult CTestGainPlugin::activateBus(MediaType, BusDirection, int32, TBool)
{
    return kResultOk;
}

tresult CTestGainPlugin::setActive(TBool state)
{
    // Only activation resets the history, so a new run starts from silence rather than the
    // previous run's echo. Allocating here also spares process from doing it.
    if (state != 0)
    {
        // The extra slot is for the current sample: 4 + 6 + 1 = 11 lets the oldest tap reach back
        // a full 10 samples.
        mHistory.assign(kLatency + kTail + 1, 0.0f);
        mHistoryPos = 0;
    }
    return kResultOk;
}

tresult CTestGainPlugin::ReadState(IBStream* state)
{
    // Reads into a local array first, so a failed or short read leaves the current values
    // untouched. The order is that of the parameter ids, gain then echo, as getState writes them.
    double values[kParamsCount] = {};
    int32 read = 0;
    if (state == nullptr || state->read(values, sizeof(values), &read) != kResultOk || read != sizeof(values))
        return kInvalidArgument;
    // Stored values outside the normalized range are pulled to its ends, so 1.5 loads as 1.0.
    for (int i = 0; i < kParamsCount; ++i)
        mValues[static_cast<std::size_t>(i)] = std::clamp(values[i], 0.0, 1.0);
    return kResultOk;
}

tresult CTestGainPlugin::setState(IBStream* state)
{
    return ReadState(state);
}

tresult CTestGainPlugin::getState(IBStream* state)
{
    int32 written = 0;
    if (state == nullptr || state->write(mValues.data(), sizeof(mValues), &written) != kResultOk ||
        written != sizeof(mValues))
        return kResultFalse;
    return kResultOk;
}

tresult CTestGainPlugin::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                            int32 numOuts)
{
    // The counts are tested first, so the arrays are not read unless each holds exactly one entry.
    const bool mono = numIns == 1 && numOuts == 1 && inputs[0] == SpeakerArr::kMono && outputs[0] == SpeakerArr::kMono;
    return mono ? kResultOk : kResultFalse;
}

tresult CTestGainPlugin::getBusArrangement(BusDirection, int32 index, SpeakerArrangement& arr)
{
    if (index != 0)
        return kResultFalse;
    arr = SpeakerArr::kMono;
    return kResultOk;
}

tresult CTestGainPlugin::canProcessSampleSize(int32 symbolicSampleSize)
{
    // process touches only the 32-bit channel buffers, so the 64-bit format must be refused here.
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32 CTestGainPlugin::getLatencySamples()
{
    return kLatency;
}

tresult CTestGainPlugin::setupProcessing(ProcessSetup&)
{
    return kResultOk;
}

tresult CTestGainPlugin::setProcessing(TBool)
{
    return kResultOk;
}

tresult CTestGainPlugin::process(ProcessData& data)
{
    // Changes are taken before the bus check below, so a call that carries parameters but no audio
    // still updates the values.
    if (IParameterChanges* changes = data.inputParameterChanges)
    {
        for (int32 i = 0; i < changes->getParameterCount(); ++i)
        {
            IParamValueQueue* queue = changes->getParameterData(i);
            int32 offset = 0;
            double value = 0.0;
            // Only the last point of each queue counts and its offset is ignored: the final value
            // applies to the whole block, with no ramp inside it.
            if (queue != nullptr && queue->getParameterId() < kParamsCount &&
                queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
                mValues[queue->getParameterId()] = value;
        }
    }
    if (data.numInputs < 1 || data.numOutputs < 1 || data.inputs[0].numChannels < 1 ||
        data.outputs[0].numChannels < 1 || mHistory.empty())
        return kResultOk;
    // Decibels to a linear factor: normalized 1.0 is 20 dB, a factor of 10, and 0.0 is -40 dB, a
    // factor of 0.01.
    const float gain = static_cast<float>(std::pow(10.0, normalizedParamToPlain(kGainId, mValues[kGainId]) / 20.0));
    const float echo = static_cast<float>(mValues[kEchoId]);
    const float* in = data.inputs[0].channelBuffers32[0];
    float* out = data.outputs[0].channelBuffers32[0];
    const int size = static_cast<int>(mHistory.size());
    for (int32 n = 0; n < data.numSamples; ++n)
    {
        // The input is stored before the output is written, so both may share one buffer.
        mHistory[static_cast<std::size_t>(mHistoryPos)] = in[n];
        // Adding the size keeps the left side of the remainder from going negative. At position 0
        // the taps are (0 + 11 - 4) % 11 = 7 and (0 + 11 - 10) % 11 = 1. A single impulse at
        // sample 0 therefore comes out at sample 4 and, scaled by the echo, again at sample 10.
        const float delayed = mHistory[static_cast<std::size_t>((mHistoryPos + size - kLatency) % size)];
        const float echoed = mHistory[static_cast<std::size_t>((mHistoryPos + size - kLatency - kTail) % size)];
        out[n] = gain * (delayed + echo * echoed);
        mHistoryPos = (mHistoryPos + 1) % size;
    }
    // Delayed sound can still come out while the input is silent, so the output is never flagged
    // as silent.
    data.outputs[0].silenceFlags = 0;
    return kResultOk;
}

uint32 CTestGainPlugin::getTailSamples()
{
    // Counted beyond the latency, which is reported separately: the last trace of an input sample
    // leaves 4 + 6 = 10 samples after it came in.
    return kTail;
}

tresult CTestGainPlugin::setComponentState(IBStream* state)
{
    // Uses the same format and the same array as setState, since component and controller are one
    // object.
    return ReadState(state);
}

int32 CTestGainPlugin::getParameterCount()
{
    return kParamsCount;
}

tresult CTestGainPlugin::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    if (paramIndex < 0 || paramIndex >= kParamsCount)
        return kInvalidArgument;
    info = ParameterInfo{};
    // Index and id are the same number here, which getParameterInfo relies on to tell the two
    // parameters apart.
    info.id = static_cast<ParamID>(paramIndex);
    info.flags = ParameterInfo::kCanAutomate;
    if (info.id == kGainId)
    {
        CopyName(info.title, "Gain");
        CopyName(info.shortTitle, "Gain");
        CopyName(info.units, "dB");
        info.defaultNormalizedValue = plainParamToNormalized(kGainId, 0.0);
    }
    else
    {
        CopyName(info.title, "Echo");
        CopyName(info.shortTitle, "Echo");
    }
    return kResultOk;
}

tresult CTestGainPlugin::getParamStringByValue(ParamID, ParamValue, String128)
{
    return kNotImplemented;
}

tresult CTestGainPlugin::getParamValueByString(ParamID, TChar*, ParamValue&)
{
    return kNotImplemented;
}

ParamValue CTestGainPlugin::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    // The gain is linear in decibels over a 60 dB span, so 0.5 becomes -40 + 30 = -10 dB. The echo
    // is the same number in both forms.
    return id == kGainId ? kMinGainDb + valueNormalized * (kMaxGainDb - kMinGainDb) : valueNormalized;
}

ParamValue CTestGainPlugin::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    return id == kGainId ? (plainValue - kMinGainDb) / (kMaxGainDb - kMinGainDb) : plainValue;
}

ParamValue CTestGainPlugin::getParamNormalized(ParamID id)
{
    return id < kParamsCount ? mValues[id] : 0.0;
}

tresult CTestGainPlugin::setParamNormalized(ParamID id, ParamValue value)
{
    if (id >= kParamsCount)
        return kInvalidArgument;
    // This is the array process reads, so the value takes effect in the next block without a
    // parameter queue.
    mValues[id] = value;
    return kResultOk;
}

tresult CTestGainPlugin::setComponentHandler(IComponentHandler*)
{
    return kResultOk;
}

IPlugView* CTestGainPlugin::createView(FIDString)
{
    return nullptr;
}

} // namespace Velmor::Testing
