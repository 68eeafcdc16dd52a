// Two small VST3 plug-ins for the hosting tests, on our own declarations: "Fixture Gain", a
// component with a separate controller joined through IConnectionPoint, and "Fixture Single",
// one object that is component and controller. Both: mono, the input delayed by 7 samples times
// the "Gain" parameter (normalized, default 0.5); the state is that value as 8 bytes. Beside
// "Gain" the controllers list "Program" (a program change of three steps), "Mode" (one step) and
// "Meter" (read only, not automatable), which the processing ignores. An event bus each way:
// controller 7 is mapped to "Gain", a program change reaches "Program" (one root unit with a
// list of three programs), and every note on comes back an octave up at its offset. "Fixture
// Gain" takes mono only; "Fixture Single" also stereo on either side (it processes channel 0).
#include "FixtureCounters.h"

#include "Platform/VST3/CPluginFactory.h"
#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IBStream.h"
#include "Platform/VST3/IComponentHandler.h"
#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IConnectionPoint.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IEventList.h"
#include "Platform/VST3/IMidiMapping.h"
#include "Platform/VST3/IUnitInfo.h"
#include "Platform/VST3/IParamValueQueue.h"
#include "Platform/VST3/IParameterChanges.h"
#include "Platform/VST3/SpeakerArrangements.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Velmor::Platform::VST3;

namespace
{

// Shared by all instances in the loaded bundle and not reset by any code here; a test that wants
// counts of its own has to clear them or compare with earlier values.
SFixtureCounters gCounters{};
IComponentHandler* gLastHandler = nullptr; // not counted: the tests edit only while it lives

constexpr InterfaceId kGainClass = MakeInterfaceId(0x11A2B3C4, 0xD5E6F708, 0x192A3B4C, 0x5D6E7F80);
constexpr InterfaceId kControllerClass = MakeInterfaceId(0x21A2B3C4, 0xD5E6F708, 0x192A3B4C, 0x5D6E7F80);
constexpr InterfaceId kSingleClass = MakeInterfaceId(0x31A2B3C4, 0xD5E6F708, 0x192A3B4C, 0x5D6E7F80);
// Both the latency reported to the host and the length of the history ring; the two have to agree
// for the host's compensation to match the real delay.
constexpr int kLatency = 7;

// Zeroes all 128 units and copies at most 127, so the result is terminated even for a longer text.
// The step through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
// 0x00E9, not 0xFFE9.
void CopyName(String128 target, const char* text)
{
    std::fill(target, target + 128, char16{0});
    for (int i = 0; i < 127 && text[i] != '\0'; ++i)
        target[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
}

// Leaves gain as it was when the stream is null, fails or ends early, so a broken state cannot
// half overwrite it.
tresult ReadGain(IBStream* state, double& gain)
{
    double value = 0;
    int32 read = 0;
    if (state == nullptr || state->read(&value, sizeof(value), &read) != kResultOk || read != sizeof(value))
        return kResultFalse;
    // A stored 1.5 becomes 1.0, which keeps the normalized range whatever the stream held.
    gain = std::clamp(value, 0.0, 1.0);
    return kResultOk;
}

// A short write counts as failure, because ReadGain would refuse the truncated value later. The
// bytes are the double as it lies in memory, so the state is read back with the same byte order.
tresult WriteGain(IBStream* state, double gain)
{
    int32 written = 0;
    if (state == nullptr || state->write(&gain, sizeof(gain), &written) != kResultOk || written != sizeof(gain))
        return kResultFalse;
    return kResultOk;
}

// One row per parameter. The host knows a parameter by id but lists it by index, and the two
// differ here (index 1 has id 10), so code that mixes them up is noticed.
struct SFixtureParam
{
    ParamID id;
    const char* title;
    int32 stepCount;
    double defaultValue;
    int32 flags;
    double plainRange; // plain = normalized * plainRange
};

// "Gain" must stay first: its units are chosen by index 0, and its id 0 is tested directly
// elsewhere. "Program" with two steps has three positions, so normalized 0.5 is plain 1, the
// second program.
constexpr SFixtureParam kParams[] = {
    {0, "Gain", 0, 0.5, ParameterInfo::kCanAutomate, 2.0},
    {10, "Program", 2, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsProgramChange | ParameterInfo::kIsList, 2.0},
    {20, "Mode", 1, 0.0, ParameterInfo::kCanAutomate, 1.0},
    {30, "Meter", 0, 0.0, ParameterInfo::kIsReadOnly, 1.0},
};
// Has to match the number of rows above; it bounds the lookups and sizes the controller's value
// array.
constexpr int kParamCount = 4;

int ParamIndex(ParamID id)
{
    for (int i = 0; i < kParamCount; ++i)
        if (kParams[i].id == id)
            return i;
    return -1;
}

/** The controller side: the parameters above; the value of "Gain" follows the component state. */
class CControllerPart : public IEditController, public IMidiMapping, public IUnitInfo
{
public:
    // The channel is ignored, so controller 7 reaches "Gain" from any of them; id is written only
    // on success.
    tresult getMidiControllerAssignment(int32 busIndex, int16, CtrlNumber number, ParamID& id) override
    {
        if (busIndex != 0 || number != 7)
            return kResultFalse;
        id = 0;
        return kResultTrue;
    }

    int32 getUnitCount() override { return 1; }
    tresult getUnitInfo(int32 index, UnitInfo& info) override
    {
        if (index != 0)
            return kInvalidArgument;
        info = UnitInfo{};
        info.id = kRootUnitId;
        info.parentUnitId = kNoParentUnitId;
        CopyName(info.name, "Root");
        // Ties the root unit to the list that getProgramListInfo describes under the same id 1.
        info.programListId = 1;
        return kResultOk;
    }
    int32 getProgramListCount() override { return 1; }
    tresult getProgramListInfo(int32 index, ProgramListInfo& info) override
    {
        if (index != 0)
            return kInvalidArgument;
        info = ProgramListInfo{};
        info.id = 1;
        CopyName(info.name, "Programs");
        info.programCount = 3;
        return kResultOk;
    }
    tresult getProgramName(ProgramListID list, int32 program, String128 name) override
    {
        // Three entries, in step with the programCount of 3 and with the upper limit of 2 checked
        // below.
        static const char* kNames[] = {"Clean", "Warm", "Hot"};
        if (list != 1 || program < 0 || program > 2)
            return kInvalidArgument;
        CopyName(name, kNames[program]);
        return kResultOk;
    }
    tresult getProgramInfo(ProgramListID, int32, CString, String128) override { return kResultFalse; }
    tresult hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
    tresult getProgramPitchName(ProgramListID, int32, int16, String128) override { return kResultFalse; }
    UnitID getSelectedUnit() override { return kRootUnitId; }
    tresult selectUnit(UnitID) override { return kResultOk; }
    // Only the single event bus belongs to the unit; audio buses get no answer, and unit is then
    // left unwritten.
    tresult getUnitByBus(MediaType type, BusDirection, int32 bus, int32, UnitID& unit) override
    {
        if (type != kEvent || bus != 0)
            return kResultFalse;
        unit = kRootUnitId;
        return kResultOk;
    }
    tresult setUnitProgramData(int32, int32, IBStream*) override { return kResultFalse; }

    int32 getParameterCount() override { return kParamCount; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index < 0 || index >= kParamCount)
            return kInvalidArgument;
        const SFixtureParam& param = kParams[index];
        info = ParameterInfo{};
        info.id = param.id;
        CopyName(info.title, param.title);
        CopyName(info.units, index == 0 ? "x" : "");
        info.stepCount = param.stepCount;
        info.defaultNormalizedValue = param.defaultValue;
        info.flags = param.flags;
        return kResultOk;
    }
    // Shows the plain value with two decimals and no unit: "Gain" at 0.5 gives "1.00", since its
    // range is 2.
    tresult getParamStringByValue(ParamID id, ParamValue value, String128 string) override
    {
        const int index = ParamIndex(id);
        if (index < 0)
            return kResultFalse;
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f", value * kParams[index].plainRange);
        CopyName(string, text);
        return kResultOk;
    }
    // The inverse of getParamStringByValue: "1.5" for "Gain" gives 1.5 / 2 = 0.75, and "3" is
    // clamped to 1. Text is narrowed to at most 63 characters first, which leaves the terminator
    // that strtod needs.
    tresult getParamValueByString(ParamID id, TChar* string, ParamValue& value) override
    {
        const int index = ParamIndex(id);
        char text[64] = {};
        for (int i = 0; i < 63 && string[i] != 0; ++i)
            text[i] = static_cast<char>(string[i]);
        char* end = nullptr;
        const double plain = std::strtod(text, &end);
        // Refuses an empty text, where strtod does not advance, and any trailing characters, so
        // "1.5x" fails although "x" is the unit shown for "Gain".
        if (index < 0 || end == text || *end != '\0')
            return kResultFalse;
        value = std::clamp(plain / kParams[index].plainRange, 0.0, 1.0);
        return kResultOk;
    }
    ParamValue normalizedParamToPlain(ParamID id, ParamValue value) override
    {
        const int index = ParamIndex(id);
        return index < 0 ? 0.0 : value * kParams[index].plainRange;
    }
    ParamValue plainParamToNormalized(ParamID id, ParamValue plain) override
    {
        const int index = ParamIndex(id);
        return index < 0 ? 0.0 : std::clamp(plain / kParams[index].plainRange, 0.0, 1.0);
    }
    // "Gain" lives in mControllerGain instead of mValues, so that setComponentState can write it
    // directly; an unknown id reads as 0.
    ParamValue getParamNormalized(ParamID id) override
    {
        if (id == 0)
            return mControllerGain;
        const int index = ParamIndex(id);
        return index < 0 ? 0.0 : mValues[index];
    }
    // Changes the controller's copy only. The processing gets its gain from setState or from the
    // parameter changes of a process call, so a host has to send the value there as well.
    tresult setParamNormalized(ParamID id, ParamValue value) override
    {
        const int index = ParamIndex(id);
        if (index < 0)
            return kResultFalse;
        (id == 0 ? mControllerGain : mValues[index]) = value;
        // The echo goes out after the value is stored, so a handler that reads the parameter back
        // inside performEdit sees the new one.
        if (gCounters.echoEdits != 0 && mHandler != nullptr)
            mHandler->performEdit(id, value);
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* handler) override
    {
        // The new handler is held before the old one is let go; in the other order, setting the
        // same handler again could destroy it in between.
        if (handler != nullptr)
            handler->addRef();
        if (mHandler != nullptr)
            mHandler->release();
        mHandler = handler;
        gLastHandler = handler;
        return kResultOk;
    }
    IPlugView* createView(FIDString) override { return nullptr; }
    tresult setComponentState(IBStream* state) override { return ReadGain(state, mControllerGain); }

protected:
    /** The handler goes with terminate, as the SDK's controllers let it go. */
    void DropHandler()
    {
        // Another controller may have been given its handler later; the global pointer is then
        // left alone and VelmorFixtureEdit keeps working for that one.
        if (gLastHandler == mHandler)
            gLastHandler = nullptr;
        if (mHandler != nullptr)
            mHandler->release();
        mHandler = nullptr;
    }

    double mControllerGain = 0.5;
    // Zeros equal the table's defaults for every parameter but "Gain", whose own member starts at
    // 0.5. Slot 0 is not used, as id 0 is diverted to that member.
    double mValues[kParamCount] = {};
    IComponentHandler* mHandler = nullptr;
};

/** What both fixture objects share: a reference count, the answer of a query, and counts of
    initialize, terminate and connect; a second initialize is refused, as the SDK's bases do. */
class CLifeCount
{
protected:
    uint32 AddReference() { return ++mRefs; }
    // Takes the concrete type because the base has no virtual destructor: deleting through T runs
    // the right one. The count is copied first, since the object may be gone by the return.
    template <class T>
    static uint32 ReleaseReference(T* self)
    {
        const uint32 count = --self->mRefs;
        if (count == 0)
            delete self;
        return count;
    }
    // Writes the pointer even on failure, so a caller never keeps a stale one, and adds the
    // reference that a successful query owes its caller.
    template <class T>
    static tresult Answer(T* self, void* answer, void** obj)
    {
        *obj = answer;
        if (answer == nullptr)
            return kNoInterface;
        self->addRef();
        return kResultOk;
    }
    // Keeps no pointer to the other side, so there is no reference to give back; disconnect does
    // not lower the count.
    static tresult CountConnect(IConnectionPoint* other)
    {
        if (other == nullptr)
            return kInvalidArgument;
        ++gCounters.connections;
        return kResultOk;
    }

    tresult CountInitialize()
    {
        // Counted before the refusal, so a double initialize is visible as two calls. After a
        // terminate, initialize succeeds again.
        ++gCounters.initializeCalls;
        if (mInitialized)
            return kResultFalse;
        mInitialized = true;
        return kResultOk;
    }
    tresult CountTerminate()
    {
        ++gCounters.terminateCalls;
        mInitialized = false;
        return kResultOk;
    }

private:
    // Starts at 1: the creator already owns a reference, and one release without further addRef
    // calls deletes the object.
    std::atomic<uint32> mRefs{1};
    bool mInitialized = false;
};

// One class serves both plug-ins. It always contains the controller side, but mSingle decides in
// queryInterface whether a host can reach it, and getControllerClassId names the separate
// controller only when it cannot.
class CFixtureComponent final : public IComponent, public IAudioProcessor, public IConnectionPoint, public CControllerPart,
                          public CLifeCount
{
public:
    explicit CFixtureComponent(bool single) : mSingle(single) {}

    tresult queryInterface(const TUID iid, void** obj) override
    {
        void* answer = nullptr;
        // FUnknown is a base of several of the interfaces, so it is always answered through
        // IComponent: a host that compares identities must get the same pointer each time.
        if (IsSameId(iid, FUnknown::iid) || IsSameId(iid, IPluginBase::iid) || IsSameId(iid, IComponent::iid))
            answer = static_cast<IComponent*>(this);
        else if (IsSameId(iid, IAudioProcessor::iid))
            answer = static_cast<IAudioProcessor*>(this);
        else if (IsSameId(iid, IConnectionPoint::iid) && !mSingle)
            answer = static_cast<IConnectionPoint*>(this);
        else if (IsSameId(iid, IEditController::iid) && mSingle)
            answer = static_cast<IEditController*>(this);
        else if (IsSameId(iid, IMidiMapping::iid) && mSingle)
            answer = static_cast<IMidiMapping*>(this);
        else if (IsSameId(iid, IUnitInfo::iid) && mSingle)
            answer = static_cast<IUnitInfo*>(this);
        return Answer(this, answer, obj);
    }
    uint32 addRef() override { return AddReference(); }
    uint32 release() override { return ReleaseReference(this); }
    tresult initialize(FUnknown*) override { return CountInitialize(); }
    tresult terminate() override
    {
        DropHandler();
        return CountTerminate();
    }

    // Failure tells the host to ask this same object for IEditController instead; the plug-in with
    // a separate controller gives that class id.
    tresult getControllerClassId(TUID classId) override
    {
        if (mSingle)
            return kResultFalse;
        std::memcpy(classId, kControllerClass.data(), sizeof(TUID));
        return kResultOk;
    }
    tresult setIoMode(IoMode) override { return kResultOk; }
    int32 getBusCount(MediaType type, BusDirection) override { return type == kAudio || type == kEvent ? 1 : 0; }
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override
    {
        if ((type != kAudio && type != kEvent) || index != 0)
            return kResultFalse;
        bus = BusInfo{};
        bus.mediaType = type;
        bus.direction = dir;
        // Each speaker is one bit of the arrangement, so counting bits gives the channels: 1 for
        // mono, 2 for stereo. For the event bus the number stands for 16 MIDI channels.
        bus.channelCount = type == kAudio ? std::popcount(dir == kInput ? mArrangements[0] : mArrangements[1]) : 16;
        CopyName(bus.name, "Main");
        bus.flags = BusInfo::kDefaultActive;
        return kResultOk;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(MediaType, BusDirection, int32, TBool) override { return kResultOk; }
    tresult setActive(TBool state) override
    {
        // Activation starts from silence, with nothing left over from an earlier run. The position
        // may stay where it is, as a ring full of zeros reads alike from every slot.
        if (state != 0)
            std::fill(mHistory, mHistory + kLatency, 0.0f);
        return kResultOk;
    }
    // Sets the gain used for processing and not the controller's copy, which follows through
    // setComponentState; a host restoring a state calls both.
    tresult setState(IBStream* state) override { return ReadGain(state, mGain); }
    tresult getState(IBStream* state) override { return WriteGain(state, mGain); }

    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override
    {
        const auto accepted = [this](SpeakerArrangement arrangement) {
            return arrangement == SpeakerArr::kMono || (mSingle && arrangement == SpeakerArr::kStereo);
        };
        // The bus counts are tested first, so the arrays are not read when a side has no bus. A
        // refusal keeps the former arrangements, which getBusArrangement goes on reporting.
        if (numIns != 1 || numOuts != 1 || !accepted(inputs[0]) || !accepted(outputs[0]))
            return kResultFalse;
        mArrangements[0] = inputs[0];
        mArrangements[1] = outputs[0];
        gCounters.lastArrangements[0] = inputs[0];
        gCounters.lastArrangements[1] = outputs[0];
        return kResultOk;
    }
    tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override
    {
        if (index != 0)
            return kResultFalse;
        arr = dir == kInput ? mArrangements[0] : mArrangements[1];
        return kResultOk;
    }
    tresult canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
    uint32 getLatencySamples() override { return kLatency; }
    tresult setupProcessing(ProcessSetup& setup) override
    {
        // Stored only for comparison in process; with several instances alive, the latest setup
        // sets the limit for all of them.
        gCounters.announcedMaxBlock = setup.maxSamplesPerBlock;
        return kResultOk;
    }
    tresult setProcessing(TBool state) override
    {
        ++(state != 0 ? gCounters.processingStarts : gCounters.processingStops);
        return kResultOk;
    }
    // Parameter changes and notes are handled before the audio and also in calls without samples,
    // since a host may use an empty call just to deliver changes. Only after that does a call
    // without samples or buses return early.
    tresult process(ProcessData& data) override
    {
        ++gCounters.processCalls;
        gCounters.largestBlock = std::max(gCounters.largestBlock, data.numSamples);
        if (data.numSamples > gCounters.announcedMaxBlock)
            ++gCounters.blocksBeyondAnnounced;
        // Looks at the queue count only; changes in an empty call are still applied by the loop
        // that follows.
        if (data.numSamples == 0 && data.inputParameterChanges != nullptr &&
            data.inputParameterChanges->getParameterCount() > 0)
            ++gCounters.emptyCallsWithChanges;
        if (data.inputParameterChanges != nullptr)
            for (int32 i = 0; i < data.inputParameterChanges->getParameterCount(); ++i)
            {
                IParamValueQueue* queue = data.inputParameterChanges->getParameterData(i);
                int32 offset = 0;
                ParamValue value = 0;
                // Only the last point of a queue is taken and its offset is ignored, so the new
                // gain holds for the whole block, even when the point lies near its end.
                if (queue == nullptr || queue->getPointCount() <= 0 ||
                    queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk)
                    continue;
                if (queue->getParameterId() == 0)
                    mGain = value;
                else if (queue->getParameterId() == 10)
                    gCounters.programPoint = value;
            }
        for (int32 i = 0; data.inputEvents != nullptr && i < data.inputEvents->getEventCount(); ++i)
        {
            Event event{};
            if (data.inputEvents->getEvent(i, event) != kResultOk || event.type != Event::kNoteOnEvent)
                continue;
            // The arrays hold the first 16 notes while the counter keeps running, so a larger
            // notesReceived says how many came without a record.
            if (gCounters.notesReceived < 16)
            {
                gCounters.noteOffsets[gCounters.notesReceived] = event.sampleOffset;
                gCounters.noteBlockSizes[gCounters.notesReceived] = data.numSamples;
            }
            ++gCounters.notesReceived;
            // Changes the local copy alone: pitch 60 goes out as 72, with the sample offset it
            // came with.
            event.noteOn.pitch = static_cast<int16>(event.noteOn.pitch + 12);
            if (data.outputEvents != nullptr)
                data.outputEvents->addEvent(event);
        }
        // Empty calls are left out, so each entry belongs to a block with audio; recording stops
        // once the 64 slots are filled.
        if (data.numSamples > 0 && data.processContext != nullptr && gCounters.timesRecorded < 64)
        {
            const int k = gCounters.timesRecorded++;
            gCounters.musicPositions[k] = data.processContext->projectTimeMusic;
            gCounters.samplePositions[k] = data.processContext->projectTimeSamples;
            gCounters.barStarts[k] = data.processContext->barPositionMusic;
        }
        if (data.numSamples <= 0 || data.numInputs < 1 || data.numOutputs < 1)
            return kResultOk;
        const float* in = data.inputs[0].channelBuffers32[0];
        float* out = data.outputs[0].channelBuffers32[0];
        for (int32 n = 0; n < data.numSamples; ++n)
        {
            // Taken before out[n] is written, because a host may pass the same buffer for input
            // and output.
            const float x = in[n];
            // The slot is read before it is overwritten, so it holds the sample from seven steps
            // ago: with gain 0.5, an input of 1.0 at sample 0 comes out as 0.5 at sample 7.
            // Position and history carry over between blocks.
            out[n] = static_cast<float>(mGain) * mHistory[mPosition];
            mHistory[mPosition] = x;
            mPosition = (mPosition + 1) % kLatency;
        }
        return kResultOk;
    }
    uint32 getTailSamples() override { return 0; }

    tresult connect(IConnectionPoint* other) override { return CountConnect(other); }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage*) override { return kResultOk; }

    tresult setComponentState(IBStream* state) override { return ReadGain(state, mControllerGain); }

private:
    // The destructor is private so that only release can end the object; CLifeCount needs the
    // friendship for its delete.
    friend class CLifeCount;
    ~CFixtureComponent() = default;

    bool mSingle;
    SpeakerArrangement mArrangements[2] = {SpeakerArr::kMono, SpeakerArr::kMono};
    double mGain = 0.5;
    float mHistory[kLatency] = {};
    int mPosition = 0;
};

// The separate controller of "Fixture Gain". Its value of "Gain" comes from setComponentState,
// while its own state is just a four-byte marker.
class CFixtureController final : public CControllerPart, public IConnectionPoint, public CLifeCount
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        void* answer = nullptr;
        if (IsSameId(iid, FUnknown::iid) || IsSameId(iid, IPluginBase::iid) || IsSameId(iid, IEditController::iid))
            answer = static_cast<IEditController*>(this);
        else if (IsSameId(iid, IConnectionPoint::iid))
            answer = static_cast<IConnectionPoint*>(this);
        else if (IsSameId(iid, IMidiMapping::iid))
            answer = static_cast<IMidiMapping*>(this);
        else if (IsSameId(iid, IUnitInfo::iid))
            answer = static_cast<IUnitInfo*>(this);
        return Answer(this, answer, obj);
    }
    uint32 addRef() override { return AddReference(); }
    uint32 release() override { return ReleaseReference(this); }
    tresult initialize(FUnknown*) override { return CountInitialize(); }
    tresult terminate() override
    {
        DropHandler();
        return CountTerminate();
    }
    tresult setState(IBStream* state) override
    {
        char marker[4] = {};
        int32 read = 0;
        // Only the length is checked, not the letters: four bytes of any content are accepted,
        // fewer are refused.
        return state != nullptr && state->read(marker, 4, &read) == kResultOk && read == 4 ? kResultOk : kResultFalse;
    }
    tresult getState(IBStream* state) override
    {
        char marker[4] = {'C', 'T', 'R', 'L'};
        int32 written = 0;
        return state != nullptr && state->write(marker, 4, &written) == kResultOk ? kResultOk : kResultFalse;
    }
    tresult connect(IConnectionPoint* other) override { return CountConnect(other); }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage*) override { return kResultOk; }

private:
    friend class CLifeCount;
    ~CFixtureController() = default;
};

// The cast picks one of the several FUnknown bases, without which the conversion would be
// ambiguous. The caller receives the reference the object was born with.
FUnknown* CreateGain(void*)
{
    return static_cast<IComponent*>(new CFixtureComponent(false));
}
FUnknown* CreateSingle(void*)
{
    return static_cast<IComponent*>(new CFixtureComponent(true));
}
FUnknown* CreateController(void*)
{
    return static_cast<IEditController*>(new CFixtureController);
}

// Clearing the whole struct first and copying at most size minus one leaves every text terminated,
// and lets one variable describe several classes without remains of the last.
void Describe(PClassInfo2& info, const InterfaceId& cid, const char* category, const char* name)
{
    info = PClassInfo2{};
    std::memcpy(info.cid, cid.data(), sizeof(TUID));
    info.cardinality = kManyInstances;
    std::strncpy(info.category, category, sizeof(info.category) - 1);
    std::strncpy(info.name, name, sizeof(info.name) - 1);
    std::strncpy(info.subCategories, "Fx|Delay", sizeof(info.subCategories) - 1);
    std::strncpy(info.vendor, "Velmor Fixtures", sizeof(info.vendor) - 1);
    std::strncpy(info.version, "2.1.0", sizeof(info.version) - 1);
    std::strncpy(info.sdkVersion, "VST 3.7", sizeof(info.sdkVersion) - 1);
}

} // namespace

extern "C" {

// C linkage keeps the name unmangled, so a test can look it up in the loaded bundle. The pointer
// refers to the live counters, not to a snapshot.
__attribute__((visibility("default"))) SFixtureCounters* VelmorFixtureCounters()
{
    return &gCounters;
}

// Does nothing without a handler. The value goes to the host alone: the controller's stored
// parameter is not changed, and neither id nor range is checked.
__attribute__((visibility("default"))) void VelmorFixtureEdit(unsigned id, double normalized)
{
    if (gLastHandler == nullptr)
        return;
    gLastHandler->beginEdit(id);
    gLastHandler->performEdit(id, normalized);
    gLastHandler->endEdit(id);
}

__attribute__((visibility("default"))) bool ModuleEntry(void*)
{
    return true;
}

__attribute__((visibility("default"))) bool ModuleExit()
{
    return true;
}

// Every call builds a new factory and registers all three classes; the controller's class id must
// be the one getControllerClassId hands out, or a host could not create it.
__attribute__((visibility("default"))) IPluginFactory* GetPluginFactory()
{
    PFactoryInfo factoryInfo{};
    std::strncpy(factoryInfo.vendor, "Velmor Fixtures", sizeof(factoryInfo.vendor) - 1);
    auto* factory = new CPluginFactory(factoryInfo);
    PClassInfo2 info;
    Describe(info, kGainClass, "Audio Module Class", "Fixture Gain");
    factory->RegisterClass(info, &CreateGain);
    Describe(info, kControllerClass, "Component Controller Class", "Fixture Gain Controller");
    factory->RegisterClass(info, &CreateController);
    Describe(info, kSingleClass, "Audio Module Class", "Fixture Single");
    factory->RegisterClass(info, &CreateSingle);
    return factory;
}
}
