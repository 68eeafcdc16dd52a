// Host call sequences on the VST3 component and controller: any bytes are read as a script of
// what hosts do to one or two instances (create, set up, activate, process blocks with parameter
// points of any value and identifier, save and load states between instances with edited bytes,
// ask the controller, release the parts in any order). The DSP behind them checks that every value
// it is handed lies in its parameter's range; the output of finite input stays finite; the
// controller's values stay in 0 ... 1.
#include "Ext/VST3Plugin/CVST3Controller.h"
#include "Ext/VST3Plugin/CVST3Plug.h"
#include "Platform/VST3/IBStream.h"
#include "Platform/VST3/IParamValueQueue.h"
#include "Platform/VST3/IParameterChanges.h"
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Support/PluginRig.h"
#include "Support/TTestProcessor.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

using namespace Velmor::Platform::VST3;
namespace DSP = Velmor::Audio::DSP;
using VelmorExt::VST3Plugin::CVST3Controller;
using VelmorExt::VST3Plugin::CVST3Plug;

// The host's bytes go into one reader that every step draws from. Run takes a byte to pick an
// instance and an operation; the operation reads its own arguments, calls the plug-in and checks
// the answer where a rule exists. Both instances share the saved state and the audio buffers, so a
// state saved by one can be loaded by the other. Streams and parameter lists handed to the plug-in
// are plain objects on the harness's stack, while values that come through to the processor are
// checked at the far end, inside the DSP.
constexpr const char* kHarness = "VST3HostCalls";

/** Gain with a stepped and a switched parameter; fails the run when handed a value outside a
    parameter's range. */
class CRangeCheckedGain final : public Velmor::Testing::TTestProcessor<CRangeCheckedGain>
{
public:
    // The index of a parameter here is the index Take reads its value at: 0 sets the gain, 2 the
    // inversion. The stepped one at 1 is range-checked only and does not alter the sound.
    CRangeCheckedGain() : TTestProcessor("Maker", "Host calls", 1)
    {
        using namespace Velmor::DataModel::Objects;
        // The size comes first, since the assignments below need the three slots to exist.
        mInputParamsInfo.SetSize(3, false);
        mInputParamsInfo[0] = CParamInfo(EParamType::Real, "Gain", "dB", "", nullptr, -40.0, 40.0, 0.0);
        mInputParamsInfo[1] = CParamInfo(EParamType::Integer, "Oversample", "", "", nullptr, 0.0, 2.0, 0.0);
        mInputParamsInfo[2] = CParamInfo(EParamType::Boolean, "Invert", "", "", nullptr, 0.0, 1.0, 0.0);
    }
    // A copy starts from the gain and inversion its source has at that moment, not from the
    // defaults.
    CRangeCheckedGain(const CRangeCheckedGain&) = default;

protected:
    void OnInputParamsChange(const Velmor::Containers::IConstValueVector<double>& values) noexcept override
    {
        Take(values);
    }
    // A second way for values to arrive besides OnInputParamsChange, held to the same check.
    // Without variations the last values stay in force.
    void PreProcess(Velmor::Containers::IVector<DSP::IAudioStream>*, Velmor::Containers::IVector<DSP::IAudioStream>*,
                    int, const DSP::IConstFilterPropertiesVariations* variations) noexcept override
    {
        if (variations != nullptr)
            Take(variations->GetNext().GetParamsValues());
    }
    void OnProcess(const DSP::CProcessContext& context) noexcept override
    {
        // With no stream on either side there is nothing to scale, and nothing is written. Only
        // the first stream of each side is used.
        if (context.inputs == nullptr || context.outputs == nullptr || context.inputs->GetCount() == 0 ||
            context.outputs->GetCount() == 0)
            return;
        DSP::IAudioStream& in = context.inputs->GetItem(0);
        DSP::IAudioStream& out = context.outputs->GetItem(0);
        const float* source = in.GetData();
        float* target = out.GetDataForWriting();
        // Decibels to a factor: 20 dB gives 10, and the range's ends, -40 and 40 dB, give 0.01 and
        // 100. An in-range gain therefore cannot make a sample of ordinary size overflow a float.
        const double factor = std::pow(10.0, mGain / 20.0) * (mInvert ? -1.0 : 1.0);
        // Sample k of the output depends on sample k of the input alone, so the two may share one
        // buffer, as Process arranges for in-place blocks.
        for (int k = 0; k < context.samplesCount; ++k)
            target[k * out.GetStride()] = static_cast<float>(source[k * in.GetStride()] * factor);
    }

private:
    // Checks every value against its parameter's range before keeping the two that shape the
    // sound. Needs at least one value, as index 0 is read unconditionally.
    void Take(const Velmor::Containers::IConstValueVector<double>& values) noexcept
    {
        for (int i = 0; i < values.GetCount() && i < mInputParamsInfo.GetCount(); ++i)
        {
            const double v = values.GetValue(i);
            // Written as a negated "inside" test so that NaN, for which both comparisons are
            // false, fails too. Only the range counts: 1.5 for the stepped parameter would pass.
            if (!(v >= mInputParamsInfo[i].GetMinValue() && v <= mInputParamsInfo[i].GetMaxValue()))
                Velmor::Fuzz::Fail(kHarness, "the DSP was handed a value outside its parameter's range");
        }
        mGain = values.GetValue(0);
        // A list of fewer than three values means no inversion.
        mInvert = values.GetCount() > 2 && values.GetValue(2) > 0.5;
    }
    // In dB; 0 is a factor of 1 until the first values arrive.
    double mGain = 0.0;
    bool mInvert = false;
};

/** A host object living in the harness, not reference-counted. */
template <class Interface>
class THostObject : public Interface
{
public:
    // Offers no further interfaces, so the plug-in has to work with the one it was handed.
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The constant counts mean that release never destroys anything: the scope that declares the
    // object ends its life, whatever the plug-in calls.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
};

// The stream for states: writes append at the end and reads advance a separate position, so a new
// stream filled through its bytes is read from the start.
class CBytes final : public THostObject<IBStream>
{
public:
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        // The inner min keeps the subtraction from wrapping below zero. With 10 bytes, position 8
        // and a request for 4, n is 2; at the end it is 0 and the copy is skipped.
        const std::size_t n = std::min(bytes.size() - std::min(position, bytes.size()), static_cast<std::size_t>(numBytes));
        if (n > 0)
            std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32>(n);
        // A short or empty read is still a success; the caller learns of it from the count alone.
        return kResultOk;
    }
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        const auto* b = static_cast<const char*>(buffer);
        // The position plays no part here: data goes behind what is already stored.
        bytes.insert(bytes.end(), b, b + numBytes);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    // Without seeking, a plug-in has to manage with reading a state front to back.
    tresult seek(int64, int32, int64*) override { return kNotImplemented; }
    // Tells the read position, which writes leave alone: after writes only it is still 0.
    tresult tell(int64* pos) override
    {
        *pos = static_cast<int64>(position);
        return kResultOk;
    }
    std::vector<char> bytes;
    std::size_t position = 0;
};

// Points stay in the order they were added. Offsets are neither sorted nor checked, and two points
// may share one.
class CQueue final : public THostObject<IParamValueQueue>
{
public:
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return static_cast<int32>(points.size()); }
    tresult getPoint(int32 index, int32& offset, ParamValue& value) override
    {
        // A refused index leaves offset and value as the caller had them.
        if (index < 0 || index >= getPointCount())
            return kResultFalse;
        offset = points[static_cast<std::size_t>(index)].first;
        value = points[static_cast<std::size_t>(index)].second;
        return kResultOk;
    }
    tresult addPoint(int32 offset, ParamValue value, int32& index) override
    {
        // Taken before the point is appended, so it is the new point's own index.
        index = getPointCount();
        points.emplace_back(offset, value);
        return kResultOk;
    }
    ParamID id = 0;
    std::vector<std::pair<int32, ParamValue>> points;
};

class CChangeList final : public THostObject<IParameterChanges>
{
public:
    int32 getParameterCount() override { return static_cast<int32>(queues.size()); }
    IParamValueQueue* getParameterData(int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<std::size_t>(index)] : nullptr;
    }
    // Holds one queue per identifier: asking again returns the existing queue with its points. The
    // search runs before the limit is tested, so a known identifier is found even in a full list.
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override
    {
        for (std::size_t i = 0; i < queues.size(); ++i)
            if (queues[i].id == id)
                return index = static_cast<int32>(i), &queues[i];
        if (queues.size() >= 64) // a host's list has room for so many
            return nullptr;
        index = getParameterCount();
        // Growing the vector can move the queues, so a pointer returned earlier is good only until
        // a new identifier is added. Process finishes one queue's points before asking for the
        // next.
        queues.emplace_back().id = id;
        return &queues.back();
    }
    std::vector<CQueue> queues;
};

/** A point value as hosts and fuzzers send them, most of them out of 0 ... 1. */
double PointValue(Velmor::Fuzz::CByteReader& reader)
{
    static const double kSpecial[] = {0.0,
                                      1.0,
                                      0.5,
                                      -1.0,
                                      2.0,
                                      1e10,
                                      1e300,
                                      -1e300,
                                      1e-300,
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::denorm_min()};
    const std::uint8_t kind = reader.Byte();
    // Kinds 0 to 12 pick from the table, 13 to 127 give a value within 0 ... 1, and the rest take
    // a double of any bit pattern. Kind 11 is NaN; kind 60 followed by byte 51 is 0.2.
    if (kind < std::size(kSpecial))
        return kSpecial[kind];
    if (kind < 128)
        return reader.Byte() / 255.0;
    return reader.Value<double>();
}

// A slot for one plug-in. Either pointer may be null while the other part lives on; when both are
// null, Run creates a new plug-in in the slot.
struct SInstance
{
    CVST3Plug* component = nullptr;
    CVST3Controller* controller = nullptr; // the host's own reference
    // The longest block last announced through Setup. Drop and Create do not reset it, so a new
    // component may get blocks sized by its predecessor's setup.
    int32 maxBlock = 512;
};

class CHost
{
public:
    explicit CHost(Velmor::Fuzz::CByteReader& reader) : mReader(reader) {}
    // Gives back whatever references the script left. The controller goes first here; the other
    // order is tried by Drop.
    ~CHost()
    {
        for (SInstance& instance : mInstances)
        {
            if (instance.controller != nullptr)
                instance.controller->release();
            if (instance.component != nullptr)
            {
                instance.component->terminate();
                instance.component->release();
            }
        }
    }

    void Run()
    {
        int steps = 0;
        // At most 63 steps, creations included, which bounds the time a long input can take.
        while (!mReader.IsEmpty() && ++steps < 64)
        {
            const std::uint8_t op = mReader.Byte();
            // The lowest bit picks the instance and the bits above it the operation: byte 13 means
            // the second instance and, as 13 >> 1 is 6, Save.
            SInstance& instance = mInstances[op & 1u];
            // In an empty slot the operation bits are ignored: the byte is spent on creating the
            // plug-in.
            if (instance.component == nullptr && instance.controller == nullptr)
            {
                Create(instance);
                continue;
            }
            switch ((op >> 1) % 10)
            {
            case 0: Drop(instance, mReader.Bool()); break;
            case 1: Setup(instance); break;
            case 2:
                if (instance.component != nullptr)
                    instance.component->setActive(mReader.Bool() ? 1 : 0);
                break;
            case 3:
                if (instance.component != nullptr)
                    instance.component->setProcessing(mReader.Bool() ? 1 : 0);
                break;
            // Processing has two of the ten cases, as does asking the controller, so both come up
            // about twice as often as the others.
            case 4:
            case 5: Process(instance); break;
            case 6: Save(instance); break;
            case 7: Load(instance); break;
            case 8:
            case 9: AskController(instance); break;
            }
        }
    }

private:
    // Leaves the plug-in neither set up nor active; the script may process or load a state at
    // once. If the controller is not available its pointer stays null, which the other steps allow
    // for.
    void Create(SInstance& instance)
    {
        Velmor::Audio::Plugin::CAudioPluginCreationInfo info;
        info.filter = new CRangeCheckedGain;
        instance.component = new CVST3Plug(info, mConfig);
        void* obj = nullptr;
        // The void pointer goes back to the interface type it was asked for before the downcast.
        // Cast straight to the class, it could miss the offset of that base.
        if (instance.component->queryInterface(IEditController::iid.data(), &obj) == kResultOk)
            instance.controller = static_cast<CVST3Controller*>(static_cast<IEditController*>(obj));
    }
    /** Releases the component or the controller first: the other may live on. */
    void Drop(SInstance& instance, bool componentFirst)
    {
        // One call drops one part. If the preferred part is already gone, the other is dropped
        // instead.
        if (componentFirst && instance.component != nullptr)
        {
            instance.component->terminate();
            instance.component->release();
            // Set to null at once, since every other step and the destructor take a non-null
            // pointer for a live reference.
            instance.component = nullptr;
        }
        else if (instance.controller != nullptr)
        {
            instance.controller->release();
            instance.controller = nullptr;
        }
        else if (instance.component != nullptr)
        {
            instance.component->terminate();
            instance.component->release();
            instance.component = nullptr;
        }
        // Reached with a live controller only when the component has just gone, so this questions
        // a controller that has outlived its component.
        if (componentFirst && instance.controller != nullptr && mReader.Bool())
            AskController(instance);
    }
    void Setup(SInstance& instance)
    {
        static const double kRates[] = {8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0};
        if (instance.component == nullptr)
            return;
        // The low three bits choose the rate, bit 3 the sample size: 0x0B asks for 48000 Hz and
        // 64-bit samples. Process hands over 32-bit buffers whatever was chosen here.
        const std::uint8_t byte = mReader.Byte();
        // From 1 to 1021 samples, in steps of four.
        instance.maxBlock = 1 + (mReader.Byte() << 2);
        ProcessSetup setup{kRealtime, (byte & 8u) != 0 ? kSample64 : kSample32, instance.maxBlock, kRates[byte & 7u]};
        instance.component->setupProcessing(setup);
    }
    // Runs one block of sine through the component with up to five lists of parameter points, then
    // checks the answer, the samples and the reported changes. No earlier setup or activation is
    // required.
    void Process(SInstance& instance)
    {
        if (instance.component == nullptr)
            return;
        // Bit 0 takes the length from the next byte, 0 to 765 samples and so possibly an empty
        // block; bit 1 makes the output overwrite the input.
        const std::uint8_t shape = mReader.Byte();
        // Blocks longer than announced happen too.
        const int32 samples = (shape & 1u) != 0 ? mReader.Byte() * 3 : std::min<int32>(instance.maxBlock, 256);
        const bool inPlace = (shape & 2u) != 0;
        // Filled anew for every block, because an in-place block leaves its output here. The sine
        // stays within -1 ... 1, so a non-finite result cannot come from the input.
        mInput.assign(static_cast<std::size_t>(samples), 0.0f);
        for (int32 n = 0; n < samples; ++n)
            mInput[static_cast<std::size_t>(n)] = static_cast<float>(std::sin(0.05 * n));
        mOutput.assign(static_cast<std::size_t>(samples), 0.0f);
        CChangeList changes;
        const int queues = mReader.Byte() % 6;
        // With the controller released there is no count to ask for, so 3000 bounds the
        // identifiers instead.
        const int32 parameterCount = instance.controller != nullptr ? instance.controller->getParameterCount() : 3000;
        for (int q = 0; q < queues; ++q)
        {
            // Below 200 the identifier is 0 to 7, which makes the DSP's own parameters frequent.
            // From 200 to 249 it may run up to three past the parameter count, and from 250 it is
            // any value at all.
            const std::uint8_t which = mReader.Byte();
            const ParamID id = which < 200 ? static_cast<ParamID>(which % 8)
                               : which < 250 ? static_cast<ParamID>(mReader.Value<std::uint16_t>() % (parameterCount + 4))
                                             : mReader.Value<ParamID>();
            int32 index = 0;
            // Two rounds may draw the same identifier; the second then adds to the first one's
            // queue, and its offsets can run backwards.
            IParamValueQueue* queue = changes.addParameterData(id, index);
            const int points = 1 + mReader.Byte() % 4;
            // Scales a byte to the block, so the offset stays inside it: byte 128 in 256 samples
            // gives 128, and 255 in 765 gives 761. In an empty block it is 0.
            for (int p = 0; p < points && queue != nullptr; ++p)
                queue->addPoint(static_cast<int32>(mReader.Byte()) * std::max(1, samples) / 256, PointValue(mReader),
                                index);
        }
        float* in[] = {mInput.data()};
        float* out[] = {inPlace ? mInput.data() : mOutput.data()};
        AudioBusBuffers inBus;
        inBus.numChannels = 1;
        inBus.channelBuffers32 = in;
        AudioBusBuffers outBus;
        outBus.numChannels = 1;
        outBus.channelBuffers32 = out;
        CChangeList outputChanges;
        ProcessData data;
        data.numSamples = samples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = &outputChanges;
        // Success is demanded in every state, also for a component that is inactive or was never
        // set up.
        if (instance.component->process(data) != kResultOk)
            Velmor::Fuzz::Fail(kHarness, "process answered an error");
        for (int32 n = 0; n < samples; ++n)
            if (!std::isfinite(out[0][n]))
                Velmor::Fuzz::Fail(kHarness, "finite input gave a non-finite output sample");
        // The negated test refuses NaN as well. Offsets are not checked.
        for (const CQueue& queue : outputChanges.queues)
            for (const auto& [offset, value] : queue.points)
                if (!(value >= 0.0 && value <= 1.0))
                    Velmor::Fuzz::Fail(kHarness, "an output change outside 0 ... 1");
    }
    void Save(SInstance& instance)
    {
        if (instance.component == nullptr)
            return;
        CBytes stream;
        // A failed save keeps the previous state for later loads.
        if (instance.component->getState(&stream) == kResultOk)
            mSaved = stream.bytes;
    }
    /** Loads the last saved state, often edited: bytes overwritten, or a stored number replaced. */
    void Load(SInstance& instance)
    {
        if (instance.component == nullptr)
            return;
        CBytes stream;
        // Before the first save this is empty, so the component is also asked to load a state of
        // no bytes.
        stream.bytes = mSaved;
        const int edits = mReader.Byte() % 4;
        for (int e = 0; e < edits && !stream.bytes.empty(); ++e)
        {
            const std::size_t at = mReader.Value<std::uint16_t>() % stream.bytes.size();
            // A single overwritten byte may land anywhere, including in the length field, which
            // this branch does not put right.
            if (mReader.Bool())
                stream.bytes[at] = static_cast<char>(mReader.Byte());
            else
            {
                static const char* const kTexts[] = {"1e300", "-1e300", "nan", "inf", "-inf", "abc", "", "1e-300", "-0"};
                const char* text = kTexts[mReader.Byte() % std::size(kTexts)];
                // Looks from the chosen position on for the next attribute value. In a="5" from
                // position 0, quote is 1, from is 3 and to is 4, so just the 5 is replaced.
                const std::size_t quote = std::string(stream.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                      stream.bytes.end()).find("=\"");
                if (quote == std::string::npos)
                    continue;
                const std::size_t from = at + quote + 2;
                std::size_t to = from;
                // Without a closing quote the value runs to the end of the stream, and all of that
                // is replaced.
                while (to < stream.bytes.size() && stream.bytes[to] != '"')
                    ++to;
                stream.bytes.erase(stream.bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                   stream.bytes.begin() + static_cast<std::ptrdiff_t>(to));
                stream.bytes.insert(stream.bytes.begin() + static_cast<std::ptrdiff_t>(from), text, text + std::strlen(text));
                if (stream.bytes.size() >= 4) // keep the length field true to the text
                {
                    // The first four bytes count what follows them: a stream of 104 bytes stores
                    // 100. Without this, a text of another length would contradict the field and
                    // the new number might never be parsed.
                    const auto n = static_cast<int32>(stream.bytes.size() - 4);
                    std::memcpy(stream.bytes.data(), &n, 4);
                }
            }
        }
        (void)instance.component->setState(&stream);
    }
    // Asks one question about one identifier, known or not, and then reads that parameter's value
    // back. Does nothing once the controller is released.
    void AskController(SInstance& instance)
    {
        CVST3Controller* c = instance.controller;
        if (c == nullptr)
            return;
        const std::uint8_t which = mReader.Byte();
        const ParamID id = which < 200 ? static_cast<ParamID>(which % 8)
                                       : static_cast<ParamID>(mReader.Value<std::uint16_t>() % 2200);
        const double value = PointValue(mReader);
        switch (mReader.Byte() % 6)
        {
        case 0: c->setParamNormalized(id, value); break;
        case 1:
        {
            String128 text{};
            if (c->getParamStringByValue(id, value, text) == kResultOk)
            {
                ParamValue back = 0.0;
                // The text may be refused, and since it may be rounded, the value need not come
                // back equal; it only has to lie in range when accepted.
                if (c->getParamValueByString(id, text, back) == kResultOk && !(back >= 0.0 && back <= 1.0))
                    Velmor::Fuzz::Fail(kHarness, "a value text read back outside 0 ... 1");
            }
            break;
        }
        case 2:
            // Every identifier is asked, but a finite answer is required only for the DSP's own
            // three parameters, even when the value is NaN or infinite.
            if (!std::isfinite(c->normalizedParamToPlain(id, value)) && id < 3)
                Velmor::Fuzz::Fail(kHarness, "a plain value that is not finite");
            break;
        case 3:
        {
            ParameterInfo info{};
            (void)c->getParameterInfo(static_cast<int32>(mReader.Value<std::uint16_t>()) - 8, info);
            break;
        }
        case 4:
        {
            // These answers are not judged. The signed casts make negative indices, buses and
            // channels part of what is asked.
            String128 name{};
            UnitID unit = 0;
            ParamID mapped = 0;
            (void)c->getProgramName(CVST3Controller::kFactoryListId, static_cast<std::int8_t>(mReader.Byte()), name);
            (void)c->getUnitByBus(static_cast<MediaType>(mReader.Byte() % 3), static_cast<BusDirection>(mReader.Byte() % 3),
                                  static_cast<std::int8_t>(mReader.Byte()), static_cast<std::int8_t>(mReader.Byte()), unit);
            (void)c->getMidiControllerAssignment(static_cast<std::int8_t>(mReader.Byte()), static_cast<int16>(mReader.Byte()),
                                                 static_cast<CtrlNumber>(mReader.Byte()), mapped);
            break;
        }
        default: (void)c->plainParamToNormalized(id, value); break;
        }
        // Holds after every question, also for unknown identifiers and right after setting NaN or
        // infinity.
        const double view = c->getParamNormalized(id);
        if (!(view >= 0.0 && view <= 1.0))
            Velmor::Fuzz::Fail(kHarness, "the controller answered a value outside 0 ... 1");
    }

    Velmor::Fuzz::CByteReader& mReader;
    // Still alive when the destructor releases the plug-ins that were created with it.
    Velmor::Testing::CStaticSettings mConfig{Velmor::Testing::kUnreachableRoot, "fuzz", false};
    SInstance mInstances[2];
    // One state for both instances, which is what carries it from one to the other.
    std::vector<char> mSaved;
    std::vector<float> mInput;
    std::vector<float> mOutput;
};

} // namespace

VELMOR_FUZZ_TARGET(VST3HostCalls)
{
    // Declared before the host, which keeps a reference to it and is therefore destroyed first.
    Velmor::Fuzz::CByteReader reader(data, size);
    CHost host(reader);
    host.Run();
    return 0;
}
