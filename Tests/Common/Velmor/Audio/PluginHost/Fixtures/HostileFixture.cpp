// A VST3 module that misbehaves as the tests configure it (HostileCounts.h): one effect class,
// "Hostile", one object that is component, processor and controller, reporting counts of classes,
// parameters, units, program lists, programs, buses, channels and latency as large as asked, or
// a module entry that fails. Built a second time with FIXTURE_ENTRY_FAILS, whose entry fails
// until a test says otherwise.
#include "HostileCounts.h"

#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IBStream.h"
#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPluginFactory.h"
#include "Platform/VST3/IUnitInfo.h"
#include "Platform/VST3/SpeakerArrangements.h"

#include <algorithm>
#include <atomic>
#include <cstring>

using namespace Velmor::Platform::VST3;

namespace
{

// The failing build has to start out failing: the module's entry may run before a test has had a
// chance to reach the configuration.
SHostileConfig MakeConfig()
{
    SHostileConfig config{};
#if defined(FIXTURE_ENTRY_FAILS)
    config.entryFails = 1;
#endif
    return config;
}

SHostileConfig gConfig = MakeConfig();

constexpr InterfaceId kHostileClass = MakeInterfaceId(0x41A2B3C4, 0xD5E6F708, 0x192A3B4C, 0x5D6E7F80);

// Fills all 128 units, so the text is always terminated, cut to 127 characters if need be. The
// step through unsigned char keeps bytes above 127 from turning into negative values.
void CopyName(String128 target, const char* text)
{
    std::fill(target, target + 128, char16{0});
    for (int i = 0; i < 127 && text[i] != '\0'; ++i)
        target[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
}

// Zero stands for "not configured", so a count that goes through here cannot be made zero; a
// negative one passes through unchanged.
int32 Or(int32 configured, int32 otherwise)
{
    return configured != 0 ? configured : otherwise;
}

// All four interfaces share one reference count, and release deletes the object when it reaches
// zero. The private destructor keeps others from deleting it directly.
class CHostile final : public IComponent, public IAudioProcessor, public IEditController, public IUnitInfo
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        void* answer = nullptr;
        // FUnknown is a base of several of the interfaces, so the cast has to choose one. Always
        // taking the path through IComponent gives the object one identity, whichever interface
        // was asked.
        if (IsSameId(iid, FUnknown::iid) || IsSameId(iid, IPluginBase::iid) || IsSameId(iid, IComponent::iid))
            answer = static_cast<IComponent*>(this);
        else if (IsSameId(iid, IAudioProcessor::iid))
            answer = static_cast<IAudioProcessor*>(this);
        else if (IsSameId(iid, IEditController::iid))
            answer = static_cast<IEditController*>(this);
        else if (IsSameId(iid, IUnitInfo::iid))
            answer = static_cast<IUnitInfo*>(this);
        *obj = answer;
        if (answer == nullptr)
            return kNoInterface;
        // Only a successful answer carries a reference; a refused one leaves the count alone and
        // *obj null.
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return ++mRefs; }
    uint32 release() override
    {
        const uint32 count = --mRefs;
        if (count == 0)
            delete this;
        return count;
    }
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return kResultOk; }

    // Component
    tresult getControllerClassId(TUID) override { return kResultFalse; }
    tresult setIoMode(IoMode) override { return kResultOk; }
    int32 getBusCount(MediaType type, BusDirection) override
    {
        // Audio falls back to one bus in each direction, but event buses are taken as configured,
        // so by default there are none.
        return type == kAudio ? Or(gConfig.audioBuses, 1) : type == kEvent ? gConfig.eventBuses : 0;
    }
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override
    {
        // Counted before the range check, so refused indices count too and the total shows how far
        // a host walks through a huge bus count.
        ++gConfig.probeCalls;
        if (index < 0 || index >= getBusCount(type, dir))
            return kInvalidArgument;
        bus = BusInfo{};
        bus.mediaType = type;
        bus.direction = dir;
        bus.channelCount = type == kAudio ? Or(gConfig.channelCount, 1) : 16;
        CopyName(bus.name, "Bus");
        // Only the first bus of each kind and direction is active by default, however many are
        // reported.
        bus.flags = index == 0 ? static_cast<uint32>(BusInfo::kDefaultActive) : 0u;
        return kResultOk;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(MediaType, BusDirection, int32, TBool) override { return kResultOk; }
    tresult setActive(TBool) override { return kResultOk; }
    tresult setState(IBStream*) override { return kResultOk; }
    tresult getState(IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;
        int64 at = 0;
        // The byte is written whatever the seek answered. A large stateSeek thus asks the host's
        // stream to take one byte far beyond its end, and stateSeekAnswer shows whether it agreed
        // to go there.
        if (gConfig.stateSeek != 0)
            gConfig.stateSeekAnswer = state->seek(gConfig.stateSeek, IBStream::kIBSeekSet, &at);
        char byte = 'h';
        return state->write(&byte, 1, nullptr);
    }

    // Processor
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override
    {
        ++gConfig.probeCalls;
        // Accepted without being remembered: getBusArrangement goes on answering mono and
        // getBusInfo the configured channel count, so the host's request and the later reports can
        // disagree.
        if (gConfig.acceptEveryArrangement != 0)
            return kResultOk;
        // The counts are tested first, so the arrays are read only when each has its one element.
        return numIns == 1 && numOuts == 1 && inputs[0] == SpeakerArr::kMono && outputs[0] == SpeakerArr::kMono
                   ? kResultOk
                   : kResultFalse;
    }
    tresult getBusArrangement(BusDirection, int32 index, SpeakerArrangement& arrangement) override
    {
        ++gConfig.probeCalls;
        // The same limit for both directions, as getBusCount gives the same number for both.
        if (index < 0 || index >= Or(gConfig.audioBuses, 1))
            return kInvalidArgument;
        arrangement = SpeakerArr::kMono;
        return kResultOk;
    }
    tresult canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
    uint32 getLatencySamples() override { return gConfig.latency; }
    tresult setupProcessing(ProcessSetup&) override { return kResultOk; }
    tresult setProcessing(TBool) override { return kResultOk; }
    // Leaves the output buffers as the host handed them over.
    tresult process(ProcessData&) override { return kResultOk; }
    uint32 getTailSamples() override { return 0; }

    // Controller
    tresult setComponentState(IBStream*) override { return kResultOk; }
    int32 getParameterCount() override { return Or(gConfig.parameterCount, 1); }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        // The fallback of one applies here as well: unconfigured, index 0 is valid and index 1 is
        // not.
        if (index < 0 || index >= getParameterCount())
            return kInvalidArgument;
        info = ParameterInfo{};
        info.id = static_cast<ParamID>(index);
        CopyName(info.title, "Program");
        info.stepCount = 1;
        // Every parameter claims to be the program change, so with parameterCount at 1000 the host
        // finds a thousand candidates, told apart only by their id, which equals the index.
        info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsProgramChange;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID, ParamValue, String128) override { return kResultFalse; }
    tresult getParamValueByString(ParamID, TChar*, ParamValue&) override { return kResultFalse; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    ParamValue getParamNormalized(ParamID) override { return 0.0; }
    tresult setParamNormalized(ParamID, ParamValue) override { return kResultOk; }
    tresult setComponentHandler(IComponentHandler*) override { return kResultOk; }
    IPlugView* createView(FIDString) override { return nullptr; }

    // Units: every unit is the root unit with program list 1.
    int32 getUnitCount() override { return Or(gConfig.unitCount, 1); }
    // The index is not looked at, so all the units share one id, and a host that stores them by id
    // sees the same one again and again.
    tresult getUnitInfo(int32, UnitInfo& info) override
    {
        info = UnitInfo{};
        info.id = kRootUnitId;
        info.parentUnitId = kNoParentUnitId;
        CopyName(info.name, "Root");
        info.programListId = 1;
        return kResultOk;
    }
    int32 getProgramListCount() override { return Or(gConfig.programListCount, 1); }
    // Every list has id 1 too, the one each unit refers to, with two programs unless configured
    // otherwise.
    tresult getProgramListInfo(int32, ProgramListInfo& info) override
    {
        info = ProgramListInfo{};
        info.id = 1;
        CopyName(info.name, "Programs");
        info.programCount = Or(gConfig.programCount, 2);
        return kResultOk;
    }
    // Any list and any index get the same name, so each of the programs reported can be asked for,
    // however many there are.
    tresult getProgramName(ProgramListID, int32, String128 name) override
    {
        CopyName(name, "Program");
        return kResultOk;
    }
    tresult getProgramInfo(ProgramListID, int32, CString, String128) override { return kResultFalse; }
    tresult hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
    tresult getProgramPitchName(ProgramListID, int32, int16, String128) override { return kResultFalse; }
    UnitID getSelectedUnit() override { return kRootUnitId; }
    tresult selectUnit(UnitID) override { return kResultOk; }
    tresult getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&) override { return kResultFalse; }
    tresult setUnitProgramData(int32, int32, IBStream*) override { return kResultFalse; }

private:
    ~CHostile() = default;
    std::atomic<uint32> mRefs{1};
};

/** Answers as many classes as configured, each of them the one effect class. */
class CHostileFactory final : public IPluginFactory
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IsSameId(iid, FUnknown::iid) || IsSameId(iid, IPluginFactory::iid))
        {
            *obj = static_cast<IPluginFactory*>(this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++mRefs; }
    uint32 release() override
    {
        const uint32 count = --mRefs;
        if (count == 0)
            delete this;
        return count;
    }
    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        *info = PFactoryInfo{};
        // The structure was zeroed just before, so leaving out the last byte keeps the text
        // terminated.
        std::strncpy(info->vendor, "Velmor Fixtures", sizeof(info->vendor) - 1);
        return kResultOk;
    }
    int32 countClasses() override { return Or(gConfig.classCount, 1); }
    tresult getClassInfo(int32 index, PClassInfo* info) override
    {
        if (index < 0 || index >= countClasses())
            return kInvalidArgument;
        *info = PClassInfo{};
        // Each index gets the same id, so classCount adds duplicates and not new classes.
        std::memcpy(info->cid, kHostileClass.data(), sizeof(TUID));
        info->cardinality = kManyInstances;
        std::strncpy(info->category, kVstAudioEffectClass, sizeof(info->category) - 1);
        std::strncpy(info->name, "Hostile", sizeof(info->name) - 1);
        return kResultOk;
    }
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        *obj = nullptr;
        // The id arrives as a character pointer but is 16 raw bytes, which may include zeros, so
        // it is compared by size and not as a string.
        if (std::memcmp(cid, kHostileClass.data(), sizeof(TUID)) != 0)
            return kNoInterface;
        // The object starts with one reference of our own. If the interface exists, the query
        // raises it to two and the release leaves one for the caller; if not, the release takes it
        // to zero and deletes the object, with *obj still null.
        auto* object = new CHostile;
        const tresult answer = object->queryInterface(iid, obj);
        object->release();
        return answer;
    }

private:
    ~CHostileFactory() = default;
    std::atomic<uint32> mRefs{1};
};

} // namespace

extern "C" {

// The address of the live configuration, not a copy: a change takes effect at the next call that
// reads it, also for objects already made.
__attribute__((visibility("default"))) SHostileConfig* VelmorHostileConfig()
{
    return &gConfig;
}

__attribute__((visibility("default"))) bool ModuleEntry(void*)
{
    // Failed entries count as well, so a test can see whether the host tried again.
    ++gConfig.entryCalls;
    return gConfig.entryFails == 0;
}

__attribute__((visibility("default"))) bool ModuleExit()
{
    return true;
}

__attribute__((visibility("default"))) IPluginFactory* GetPluginFactory()
{
    // A new factory for each call, with one reference that passes to the caller; its release
    // deletes it.
    return new CHostileFactory;
}
}
