/*
 * Runs the VST2 host against fixture plug-ins, a hostile fixture and plug-ins installed on the
 * system, and at the end one VST3 plug-in for the allocation check. A typical test loads an
 * adapter, sets it up, sends an impulse or a state through it, and compares the output with
 * counters that the fixture library exports. Those counters belong to the loaded library rather
 * than to one plug-in instance, so tests clear the ones they need just before the step they
 * measure. The fixture multiplies its input by parameter 0 and delays it by 7 samples, which is
 * why so many checks look at sample 7.
 */
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/Setup/ITransportInfo.h"
#include "Velmor/Audio/MIDI/CBufferMIDITarget.h"
#include "Velmor/Audio/Plugin/Editor/IPluginEditor.h"
#include "Velmor/Audio/PluginHost/FileBytes.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginAdapter.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/VSTHost/FXPresetFormat.h"

#include "BlockStreams.h"
#include "Fixtures/FixtureVST2Counters.h"
#include "Support/CMemoryDataStream.h"
#include "Support/CTemporaryFolder.h"
#include "ParamEvents.h"
#include "Support/AllocationCounter.h"
#include "Support/SchedulingFakes.h"

#include "Platform/VST2/AEffect.h"
#include "Platform/VST2/Opcodes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <tuple>

namespace Velmor::Audio::VSTHost
{
namespace
{

using Testing::CBlockStreams;
using Testing::MakeContext;
using TempFolder = ::Velmor::Testing::CTemporaryFolder;
using MemoryStream = ::Velmor::Testing::CMemoryDataStream;

const std::string kFolder = HOST_FIXTURE_VST2_FOLDER;
const std::string kParams = kFolder + "/FixtureParams.so";
const std::string kChunks = kFolder + "/FixtureChunks.so";
const std::string kShell = kFolder + "/FixtureShell.so";
const std::string kHostile = kFolder + "/FixtureHostile.so";
constexpr const char* kFreeverb = "/usr/lib/vst/MaFreeverb-vst.so";
constexpr const char* kDragonfly = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
constexpr const char* kAmsynth = "/usr/lib/vst/amsynth_vst.so";

// The caller owns the result, which is null when the host refuses the file or the file has no
// plug-in with this id. Id 0 stands for the plug-in of a plain file.
std::unique_ptr<CVSTPluginAdapter> Load(const std::string& path, int id = 0)
{
    return std::unique_ptr<CVSTPluginAdapter>(CVSTPluginAdapter::Create(path.c_str(), id));
}

// RTLD_NOLOAD finds the library just when it is already in the process, so a test loads the
// plug-in before it calls this. The dlclose gives back the reference taken here and leaves the
// adapter's own in place.
SFixtureVST2Counters& Counters(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto counters = reinterpret_cast<FixtureVST2CountersFunction>(dlsym(handle, "VelmorFixtureVST2Counters"));
    dlclose(handle);
    return *counters();
}

// Runs the plug-in at 48000 Hz. Load opens it at the default 44100 Hz and 512 samples, so the
// first Prepare after Load makes the adapter open a new instance; counters read from then on
// belong to that one.
void Prepare(CVSTPluginAdapter& adapter, int blockSize, int inputs = 1, int outputs = 1)
{
    DSP::CProcessSetup setup;
    setup.maxBlockSize = blockSize;
    setup.inputChannelsCount = inputs;
    setup.outputChannelsCount = outputs;
    adapter.GetProcessor().Setup(setup, 48000.0);
}

// Sends one channel with 1.0 at sample 0 and silence after it, and returns output channel 0. With
// the fixture's gain at 0.5 the result is 0.5 at index 7 and 0 elsewhere. The streams live in this
// call, so the output is returned as a copy.
std::vector<float> Impulse(CVSTPluginAdapter& adapter, int samples, const DSP::ITransportInfo* transport = nullptr)
{
    CBlockStreams in(1, samples), out(1, samples);
    in[0][0] = 1.0f;
    DSP::CProcessContext context = MakeContext(&in, &out, samples);
    context.transportInfo = transport;
    adapter.GetProcessor().Process(context);
    return out[0];
}

// ValueToText hands over an array made with new[], which the caller must free. Null is turned into
// a visible word so that a missing text shows up as a failed comparison, not a crash.
std::string TextOf(const DataModel::Objects::IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText()->ValueToText(text, value);
    std::string result = text != nullptr ? text : "(null)";
    delete[] text;
    return result;
}

// Writes, gestures and the plug-in's own edits reach listeners the same way, through the host
// callback; equal values send nothing.
TEST(VSTHostParams, WritesAndPluginEditsAreTold)
{
    auto adapter = Load(kParams);
    ASSERT_NE(adapter, nullptr);
    Containers::IVector<ICaptureParam>& params = adapter->GetProcessor().GetParams();
    ASSERT_EQ(params.GetCount(), 2);
    ICaptureParam& gain = params.GetItem(0);
    ::Velmor::Testing::CParamEvents events(gain);
    gain.SetValue(0.5); // what the plug-in holds
    EXPECT_EQ(events.changed.runs, 0);
    gain.SetValue(0.3);
    EXPECT_EQ(events.changed.runs, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(gain.GetValue()), 0.3f);
    // As a double this is about 0.300000012 and differs from the 0.3 written above. The plug-in
    // holds floats, so the comparison has to be made as float or this write would raise a second
    // change.
    gain.SetValue(static_cast<float>(0.3)); // equal as a float
    EXPECT_EQ(events.changed.runs, 1);

    gain.BeginCapture();
    // Captures do not nest: the second begin raises no event, and the first end below already
    // finishes the gesture.
    gain.BeginCapture();
    EXPECT_EQ(events.begun.runs, 1);
    EXPECT_TRUE(gain.IsCapturing());
    gain.EndCapture();
    gain.EndCapture();
    EXPECT_EQ(events.ended.runs, 1);
    EXPECT_FALSE(gain.IsCapturing());

    // The fixture exports a function that makes it edit its own parameter, as a user turning a
    // knob in its window would. The handle can be closed before the call because the adapter still
    // holds the library.
    void* handle = dlopen(kParams.c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto edit = reinterpret_cast<FixtureVST2EditFunction>(dlsym(handle, "VelmorFixtureVST2Edit"));
    dlclose(handle);
    // One edit by the plug-in raises begin, change and end once each, so the three counts go from
    // 1 to 2.
    edit(0, 0.75f);
    EXPECT_EQ(events.begun.runs, 2);
    EXPECT_EQ(events.changed.runs, 2);
    EXPECT_EQ(events.ended.runs, 2);
    EXPECT_EQ(gain.GetValue(), 0.75);
}

TEST(VSTHostParams, DescribeAndShowValues)
{
    auto adapter = Load(kParams);
    ASSERT_NE(adapter, nullptr);
    Containers::IVector<ICaptureParam>& params = adapter->GetProcessor().GetParams();
    const DataModel::Objects::IConstParamInfo& gain = params.GetItem(0).GetInfo();
    EXPECT_STREQ(gain.GetName(), "Gain");
    EXPECT_STREQ(gain.GetUnit(), "x");
    EXPECT_STREQ(gain.GetComment(), "");
    EXPECT_EQ(gain.GetType(), DataModel::Objects::EParamType::Real);
    EXPECT_EQ(gain.GetMinValue(), 0.0);
    EXPECT_EQ(gain.GetMaxValue(), 1.0);
    EXPECT_DOUBLE_EQ(gain.GetPositionMapper()->ValueToPosition(0.25), 0.25);
    // The plug-in can describe the value it holds now, here 0.5, which it shows with three
    // decimals. For 0.25 the host formats the number itself, with two.
    const std::pair<double, std::string> rows[] = {{0.5, "0.500"}, {0.25, "0.25"}};
    for (const auto& [value, expected] : rows)
        EXPECT_EQ(TextOf(gain, value), expected) << value; // the plug-in's text only for its value
    // The second parameter's display is empty even for the value it holds, so the host's own
    // two-decimal text takes its place.
    EXPECT_EQ(TextOf(params.GetItem(1).GetInfo(), 0.0), "0.00"); // an empty display
    double value = 0.0;
    ASSERT_TRUE(gain.GetValueToText()->TextToValue("0.8", value));
    EXPECT_DOUBLE_EQ(value, 0.8);
}

TEST(VSTHost, AnswersTheHostIdentity)
{
    // While it opens, the setup it is created for, else the defaults.
    const std::tuple<double, int, long, long> opens[] = {
        {0.0, 0, 44100, 512}, {48000.0, 256, 48000, 256}, {96000.0, 128, 96000, 128}, {-1.0, 64, 44100, 512}};
    // A rate and block count as a pair: with the rate at -1.0 the given block of 64 is dropped
    // too, and the plug-in hears 44100 and 512. The counters are read while the adapter is alive,
    // as Counters needs the library loaded.
    for (auto [rate, block, heardRate, heardBlock] : opens)
    {
        std::unique_ptr<CVSTPluginAdapter> opened(CVSTPluginAdapter::Create(kParams.c_str(), 0, nullptr, rate, block));
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(Counters(kParams).sampleRateDuringOpen, heardRate) << rate;
        EXPECT_EQ(Counters(kParams).blockSizeDuringOpen, heardBlock) << rate;
    }
    auto adapter = Load(kParams);
    ASSERT_NE(adapter, nullptr);
    const SFixtureVST2Counters& counters = Counters(kParams);
    EXPECT_EQ(counters.versionDuringEntry, 2400);
    EXPECT_EQ(counters.vendorVersion, 1000);
    EXPECT_STREQ(counters.vendor, "Tarnwick Audio");
    EXPECT_STREQ(counters.product, "Tarnwick's VST Host");

    EXPECT_STREQ(adapter->GetProductInfo().GetName(), "Fixture VST2");
    EXPECT_STREQ(adapter->GetProductInfo().GetVendor(), "Velmor Fixtures");
    EXPECT_EQ(adapter->GetProductInfo().GetCategory(), 0);
    EXPECT_EQ(adapter->GetProcessor().GetParamsCount(), 2);
    EXPECT_STREQ(adapter->GetVSTProcessor().GetParamName(0), "Gain");
    EXPECT_EQ(adapter->GetProcessor().GetLatencySamples(), 7);
    EXPECT_EQ(adapter->GetProcessor().GetTailSamples(), -1); // answered 0: unknown
    ASSERT_EQ(adapter->GetPresets().GetCount(), 4);
    EXPECT_STREQ(adapter->GetPresets().GetItem(2).GetName(), "Program 3");
    EXPECT_NE(adapter->GetProcessor().GetBypassChangedEvent(), nullptr);

    // Capability names are compared with their case, so "sizewindow" is answered 0 and
    // "sizeWindow" 1. A null effect is accepted here, as a plug-in may call the host before its
    // entry function has returned a record. The last call asks for a string without giving a
    // buffer and must be answered 0, not written to.
    EXPECT_EQ(HostCallback(nullptr, Platform::VST2::audioMasterCanDo, 0, 0, const_cast<char*>("sizewindow"), 0), 0);
    EXPECT_EQ(HostCallback(nullptr, Platform::VST2::audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow"), 0), 1);
    EXPECT_EQ(HostCallback(nullptr, Platform::VST2::audioMasterGetVendorString, 0, 0, nullptr, 0), 0);
}

TEST(VSTHost, CategoriesFromThePlugin)
{
    // Each row holds the plug-in's category, its flags and the index expected. Category 99, which
    // is not in the list, ends at 14 like category 10, so an unknown answer still maps to a valid
    // index.
    const std::tuple<int, int, int> rows[] = {{6, 0, 9},   {2, 0, 1},   {1, 256, 1}, {99, 0, 14},
                                              {0, 0, 13},  {11, 0, 12}, {10, 0, 14}};
    for (auto [category, flags, expected] : rows)
        EXPECT_EQ(GetCategoryIndex(category, flags), expected) << category;
}

TEST(VSTHost, ListsPlainAndShellFiles)
{
    // A plain file is listed as a single entry with id 0, the same id that Load takes by default.
    // A shell lists its sub-plug-ins with their own ids, and a file that cannot be opened gives an
    // empty list.
    const auto plain = CVSTPluginAdapter::ListPlugins(kParams.c_str());
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].first, 0);
    EXPECT_EQ(plain[0].second, "Fixture VST2");
    const auto shell = CVSTPluginAdapter::ListPlugins(kShell.c_str());
    ASSERT_EQ(shell.size(), 2u);
    EXPECT_EQ(shell[1].second, "Shell B");
    EXPECT_EQ(shell[1].first, Platform::VST2::MakeFourCC('F', 's', 'a', '2'));
    EXPECT_TRUE(CVSTPluginAdapter::ListPlugins((kFolder + "/missing.so").c_str()).empty());

    // The id from the list selects the sub-plug-in, which then reports it as its unique id. An id
    // the shell does not have gives null instead of some other sub-plug-in.
    auto sub = Load(kShell, shell[1].first);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetUniqueID(), shell[1].first);
    EXPECT_EQ(Load(kShell, 1234), nullptr);
}

TEST(VSTHost, SlicesBlocksToTheAnnouncedSize)
{
    struct Row
    {
        int blockSize; // -1: no setup
        int announced, calls;
    };
    // 3000 samples at 512 make five full slices of 2560 and one of 440, so six calls. At 1024 they
    // make two full slices of 2048 and one of 952, so three. A block size of 0 means that none was
    // given, and 1024 is used.
    for (const Row& row : {Row{512, 512, 6}, Row{0, 1024, 3}, Row{-1, 1024, 3}})
    {
        SCOPED_TRACE(row.blockSize);
        auto adapter = Load(kParams);
        ASSERT_NE(adapter, nullptr);
        SFixtureVST2Counters& counters = Counters(kParams);
        if (row.blockSize >= 0)
            Prepare(*adapter, row.blockSize);
        else
            counters.announcedBlock = 1024; // what audioMasterGetBlockSize answers before a setup
        EXPECT_EQ(counters.announcedBlock, row.announced);
        counters.processCalls = 0;
        // The fixture counts calls longer than the block it was told. A plug-in may size its
        // buffers by that number, so one longer call could write past them.
        counters.blocksBeyondAnnounced = 0;
        const std::vector<float> out = Impulse(*adapter, 3000);
        EXPECT_EQ(counters.processCalls, row.calls);
        EXPECT_EQ(counters.blocksBeyondAnnounced, 0);
        // The position and height of the impulse do not depend on the slicing. A slice that
        // started at the wrong offset would move the peak or repeat it.
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(out[static_cast<size_t>(i)], i == 7 ? 0.5f : 0.0f) << i;
    }
}


TEST(VSTHost, TimeInfoForPluginsThatAskTheStandardQuestion)
{
    namespace VST2 = Platform::VST2;
    auto adapter = Load(kParams);
    ASSERT_NE(adapter, nullptr);
    EXPECT_TRUE(adapter->GetVSTProcessor().WantsTimeInfo()); // it answers "receiveVstTimeInfo"
    Prepare(*adapter, 256);
    SFixtureVST2Counters& counters = Counters(kParams);
    // This transport starts without a tempo or a time signature, but it has a position and a bar
    // start.
    Testing::CTransport transport;
    transport.quarters = 3.5;
    transport.barStart = 3.0;
    Impulse(*adapter, 256, &transport);
    // With no tempo known the plug-in still reads a usable 100, but the flag that marks the tempo
    // as valid stays clear. A plug-in that ignores the flags then does not divide by zero.
    EXPECT_EQ(counters.tempo, 100.0);
    EXPECT_EQ(counters.timeFlags & VST2::kVstTempoValid, 0);
    EXPECT_EQ(counters.timeFlags & VST2::kVstTimeSigValid, 0);
    EXPECT_NE(counters.timeFlags & VST2::kVstTransportChanged, 0); // playback started
    // The second block comes with tempo and signature, so their flags must appear while the
    // position stays at 3.5.
    transport.tempo = 90.0;
    transport.numerator = 6;
    transport.denominator = 8;
    Impulse(*adapter, 256, &transport);
    EXPECT_EQ(counters.tempo, 90.0);
    EXPECT_EQ(counters.ppq, 3.5);
    // The flags are compared as a whole, so an extra one fails as well. kVstTransportChanged is
    // absent because the transport was already playing in the block before.
    const int expected = VST2::kVstTransportPlaying | VST2::kVstNanosValid | VST2::kVstPpqPosValid |
                         VST2::kVstTempoValid | VST2::kVstBarsValid | VST2::kVstTimeSigValid;
    EXPECT_EQ(counters.timeFlags, expected);
}

TEST(VSTHost, SetupSendsTheSpeakerArrangements)
{
    auto adapter = Load(kParams);
    ASSERT_NE(adapter, nullptr);
    SFixtureVST2Counters& counters = Counters(kParams);
    Prepare(*adapter, 128, 2, 2); // limited to the plug-in's one channel each
    EXPECT_EQ(counters.speakerInputs, 1);
    EXPECT_EQ(counters.speakerInputType, Platform::VST2::kSpeakerArrMono);
    // No inputs is a request of its own: the plug-in is sent the empty arrangement, and the
    // current configuration lists no input.
    Prepare(*adapter, 128, 0, 1);
    EXPECT_EQ(counters.speakerInputs, 0);
    EXPECT_EQ(counters.speakerInputType, Platform::VST2::kSpeakerArrEmpty);
    EXPECT_EQ(adapter->GetProcessor().GetCurrentIOConfiguration().GetInputs().GetCount(), 0);
}

TEST(VSTHost, BypassDelaysTheDryInput)
{
    auto adapter = Load(kParams);
    ASSERT_NE(adapter, nullptr);
    Prepare(*adapter, 64);
    // Set after Prepare, so the delay line for the dry signal can already be sized for the
    // plug-in's 7 samples of latency.
    adapter->GetProcessor().SetBypass(true);
    SFixtureVST2Counters& counters = Counters(kParams);
    counters.processCalls = 0;
    const std::vector<float> out = Impulse(*adapter, 64);
    // While bypassed the host does not call the plug-in; it delays the input itself. The impulse
    // comes out at full height, 1.0 and not 0.5, at sample 7, so switching bypass does not shift
    // the signal in time.
    EXPECT_EQ(counters.processCalls, 0);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(out[static_cast<size_t>(i)], i == 7 ? 1.0f : 0.0f) << i;
}

TEST(VSTHost, StateRoundTripsAndRefusesOtherPlugins)
{
    for (const std::string& path : {kParams, kChunks})
    {
        SCOPED_TRACE(path);
        auto source = Load(path);
        ASSERT_NE(source, nullptr);
        // Program 0 gets 0.75 and program 1, which is current when the state is written, gets
        // 0.25. The two values show later whether the state carried one program or all of them.
        source->GetProcessor().SetParamValue(0, 0.75);
        source->GetPresets().GetItem(1).Load();
        source->GetProcessor().SetParamValue(0, 0.25);
        MemoryStream stream;
        ASSERT_TRUE(source->SerializeTo(stream));
        // A plug-in that offers chunks is saved as a chunk; the other one has no such entry in its
        // state.
        EXPECT_EQ(stream.Has("chunk"), path == kChunks);

        auto target = Load(path);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->DeSerializeFrom(stream));
        // The restored value also has to survive this setup, which opens the plug-in anew at 48000
        // Hz, before the impulse shows 0.25 at sample 7.
        Prepare(*target, 64);
        EXPECT_FLOAT_EQ(Impulse(*target, 64)[7], 0.25f);
        EXPECT_EQ(target->GetPresets().GetItem(0).Load(), false); // the fixture answers 0
        // The switch to program 0 took place although Load returned false. A chunk holds the
        // values of the other programs too, so 0.75 comes back; a state of plain values covers the
        // current program, and program 0 keeps the fixture's 0.5.
        EXPECT_FLOAT_EQ(target->GetProcessor().GetParamValue(0), path == kChunks ? 0.75f : 0.5f);

        // Another plug-in's state changes nothing, its bypass included.
        MemoryStream foreign;
        // The keys are well formed and just the id is wrong. The id therefore has to be checked
        // before anything is applied, or the bypass written here would already be in force when
        // the state is refused.
        foreign.WriteInt("version", 2);
        foreign.WriteBool("bypassed", true);
        foreign.WriteInt("uniqueID", 42);
        foreign.WriteDouble("p0", 0.1);
        EXPECT_FALSE(target->DeSerializeFrom(foreign));
        EXPECT_FALSE(target->GetProcessor().IsBypassed());
    }
}

TEST(FXPresetFormat, ReadsAndRefusesByTheBytesLeft)
{
    // The fixed part of a program record is 56 bytes: seven 4-byte fields and a name of 28.
    // Without parameters nothing follows it.
    SFXPreset empty;
    empty.programs.resize(1);
    EXPECT_EQ(WriteFXPreset(empty).size(), 56u); // no parameters, no chunk

    SFXPreset bank;
    bank.bank = true;
    bank.fxID = 7;
    // The programs have one, two and three parameters, so a reader that used one count for the
    // whole bank would lose its place in the file.
    for (int p = 0; p < 3; ++p)
        bank.programs.push_back({"P" + std::to_string(p), std::vector<float>(static_cast<size_t>(p + 1), 0.5f)});
    const std::vector<char> bytes = WriteFXPreset(bank);
    EXPECT_EQ(std::string(bytes.data(), 4), "CcnK");
    EXPECT_EQ(std::string(bytes.data() + 8, 4), "FxBk");
    SFXPreset read;
    ASSERT_TRUE(ReadFXPreset(bytes.data(), bytes.size(), read));
    ASSERT_EQ(read.programs.size(), 3u);
    EXPECT_EQ(read.programs[2].params.size(), 3u); // each record by its own count

    std::vector<char> reversed = bytes;
    // Bytes 8 to 11 hold the kind, "FxBk", which becomes "kBxF" here. The reader takes the kind in
    // either byte order.
    std::reverse(reversed.begin() + 8, reversed.begin() + 12);
    EXPECT_TRUE(ReadFXPreset(reversed.data(), reversed.size(), read));

    // A row either shortens the file to cut bytes or, when cut is 0, overwrites the byte at the
    // given position; the other fields are then unused.
    struct Row
    {
        const char* what;
        std::size_t at;
        char value;
        std::size_t cut;
    };
    // Numbers are stored with the high byte first, so offsets 15 and 27 are the low bytes of the
    // version and of the count. The bank header takes 156 bytes, which puts the first program's
    // parameter count at 156 + 27. With 50 parameters that program would need 200 bytes after its
    // 56-byte header, while the 348-byte file has 136 left.
    const Row rows[] = {
        {"cut inside the last program", 0, 0, bytes.size() - 1},
        {"shorter than the header", 0, 0, 20},
        {"version 2", 15, 2, 0},
        {"a program count beyond the file", 27, 100, 0},
        {"a parameter count beyond the bytes left", 156 + 27, 50, 0},
        {"unknown kind", 8, 'Q', 0},
    };
    for (const Row& row : rows)
    {
        // Each row starts from an intact copy, so a refusal comes from that row's damage alone.
        std::vector<char> damaged = bytes;
        if (row.cut != 0)
            damaged.resize(row.cut);
        else
            damaged[row.at] = row.value;
        EXPECT_FALSE(ReadFXPreset(damaged.data(), damaged.size(), read)) << row.what;
    }
    SFXPreset chunk;
    chunk.opaque = true;
    chunk.chunk = {1, 2, 3};
    std::vector<char> shortChunk = WriteFXPreset(chunk);
    // The record still announces three bytes of chunk, but two are left.
    shortChunk.pop_back();
    EXPECT_FALSE(ReadFXPreset(shortChunk.data(), shortChunk.size(), read));
    // Forty bytes end inside the 56-byte header, so the reader must check the length before it
    // reads the fields behind it.
    std::vector<char> forty(shortChunk.begin(), shortChunk.begin() + 40);
    EXPECT_FALSE(ReadFXPreset(forty.data(), forty.size(), read));
}

TEST(VSTPresetFile, ProgramsAndBanksRoundTrip)
{
    TempFolder folder;
    for (const std::string& path : {kParams, kChunks})
    {
        SCOPED_TRACE(path);
        auto source = Load(path);
        ASSERT_NE(source, nullptr);
        source->GetPresets().GetItem(2).Load();
        // The value is written after the program is selected and is not stored anywhere else, so
        // both files must take it from the plug-in's present state.
        source->GetProcessor().SetParamValue(0, 0.125);
        const std::string program = folder / "program.fxp";
        const std::string bankPath = folder / "bank.fxb";
        // The same saver writes both kinds, and the file's extension decides: .fxp gives the
        // current program, .fxb the whole bank.
        ASSERT_TRUE(source->GetPresetFileSaver().Save(program.c_str()));
        ASSERT_TRUE(source->GetPresetFileSaver().Save(bankPath.c_str()));
        // The bank's switching keeps the current program and its unsaved value.
        EXPECT_EQ(source->GetProcessor().GetParamValue(0), 0.125);

        std::vector<char> bytes;
        ASSERT_TRUE(PluginHost::ReadFileBytes(program.c_str(), 1 << 20, bytes));
        // The kind at byte 8 tells a program of plain values from one stored as a chunk; the bank
        // below has two kinds in the same way.
        EXPECT_EQ(std::string(bytes.data() + 8, 4), path == kChunks ? "FPCh" : "FxCk");
        if (path == kParams)
        {
            // A 56-byte header and two parameters of four bytes each, 64 bytes in all.
            EXPECT_EQ(bytes.size(), 56u + 4 * 2);
        }
        ASSERT_TRUE(PluginHost::ReadFileBytes(bankPath.c_str(), 1 << 20, bytes));
        EXPECT_EQ(std::string(bytes.data() + 8, 4), path == kChunks ? "FBCh" : "FxBk");

        for (const std::string& file : {program, bankPath})
        {
            auto target = Load(path);
            ASSERT_NE(target, nullptr);
            // Program 2 is made current, as it was in the source. It is the program whose record
            // in the bank holds 0.125.
            target->GetPresets().GetItem(2).Load();
            ASSERT_TRUE(target->GetPresetFileLoader().Load(file.c_str())) << file;
            EXPECT_EQ(target->GetProcessor().GetParamValue(0), 0.125f) << file;
        }
        // The other fixture has a different id. Values from a foreign plug-in could mean anything
        // to it, so the file is refused.
        auto other = Load(path == kChunks ? kParams : kChunks);
        ASSERT_NE(other, nullptr);
        EXPECT_FALSE(other->GetPresetFileLoader().Load(program.c_str())); // another plug-in's file
    }
}

TEST(VSTPresetFile, AFailedSaveKeepsTheOldFile)
{
    TempFolder folder;
    auto adapter = Load(kParams);
    ASSERT_NE(adapter, nullptr);
    const std::string path = folder / "keep.fxp";
    std::ofstream(path) << "old";
    // A folder in the way of the rename: nothing replaces, nothing is left behind.
    const std::string blocked = folder.MakeFolder("blocked.fxp");
    EXPECT_FALSE(adapter->GetPresetFileSaver().Save(blocked.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    // Folders are not counted, so keep.fxp is the single regular file. A temporary file left over
    // from the failed save would make it two.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

// The hostile fixture, set as a test wants it before it creates the plug-in; the settings and the
// counters start from zero and the settings go back to zero at the end.
class CHostile
{
public:
    // Loads the library itself, before an adapter exists, and holds it to the end. That keeps the
    // settings in memory while plug-ins are created, closed or opened anew. An object of this
    // class is declared before the adapters that use it, so they are gone before the settings are
    // cleared.
    CHostile() : mHandle(dlopen(kHostile.c_str(), RTLD_NOW))
    {
        auto settings = reinterpret_cast<FixtureVST2HostileFunction>(dlsym(mHandle, "VelmorFixtureVST2Hostile"));
        auto counters = reinterpret_cast<FixtureVST2CountersFunction>(dlsym(mHandle, "VelmorFixtureVST2Counters"));
        mSettings = settings();
        mCounters = counters();
        *mSettings = {};
        *mCounters = {};
    }
    CHostile(const CHostile&) = delete;
    CHostile& operator=(const CHostile&) = delete;
    ~CHostile()
    {
        *mSettings = {};
        dlclose(mHandle);
    }
    // Lets a test write hostile->editor = true. A setting that the plug-in reads while it is
    // created must be written before Load.
    SFixtureVST2Hostile* operator->() { return mSettings; }
    SFixtureVST2Hostile& Settings() { return *mSettings; }
    SFixtureVST2Counters& Counters() { return *mCounters; }

private:
    void* mHandle;
    SFixtureVST2Hostile* mSettings = nullptr;
    SFixtureVST2Counters* mCounters = nullptr;
};

// The editor through the plug-in's calls to the host: its rectangle is polled at each idle until
// the plug-in resizes its window itself or asks whether the host lets it.
TEST(VSTHost, TheEditorPollsItsSizeUntilThePluginReportsIt)
{
    // sizeWindow picks what the fixture does with its window. In the last case it merely asks
    // whether the host supports resizing; that already ends the polling, but the size stays the
    // rectangle's 300 x 200.
    struct
    {
        const char* name;
        int sizeWindow;
        Core::C2DSize size;
        bool polling;
    } const cases[] = {
        {"silent", 0, {300, 200}, true},
        {"audioMasterSizeWindow", 1, {400, 300}, false},
        {"asks for sizeWindow", 2, {300, 200}, false},
    };
    for (const auto& c : cases)
    {
        CHostile hostile;
        hostile->editor = true;
        hostile->editorSizeWindow = c.sizeWindow;
        auto adapter = Load(kHostile);
        ASSERT_NE(adapter, nullptr) << c.name;
        ASSERT_NE(adapter->GetVSTEditor(), nullptr) << c.name;
        Plugin::IPluginEditor* editor = adapter->GetEditor();
        // The general interface and the VST one must give the same object, or polling and size
        // would be kept in two places.
        ASSERT_EQ(editor, adapter->GetVSTEditor()) << c.name;
        void* const parent = reinterpret_cast<void*>(0x3e00001);
        EXPECT_TRUE(editor->Open(parent)) << c.name;
        EXPECT_EQ(hostile.Counters().editParent, parent) << c.name;
        EXPECT_EQ(editor->GetSize(), c.size) << c.name;
        EXPECT_EQ(adapter->GetVSTEditor()->IsPollingSize(), c.polling) << c.name;
        // Opening asks for the rectangle as well, so the count is noted here and the check looks
        // at what one Idle adds: 1 while polling, 0 otherwise.
        const int rects = hostile.Counters().editRects;
        editor->Idle();
        EXPECT_EQ(hostile.Counters().editIdles, 1) << c.name;
        EXPECT_EQ(hostile.Counters().editRects, rects + (c.polling ? 1 : 0)) << c.name;
        editor->Close();
        // A closed editor has no size, so nothing is left over from the window that was just
        // closed.
        EXPECT_EQ(editor->GetSize(), Core::C2DSize()) << c.name;
    }
    // Without the flag there is no editor.
    CHostile hostile;
    auto adapter = Load(kHostile);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetEditor(), nullptr);
}

// Counts far beyond any real plug-in would take minutes and gigabytes to honour; a plug-in that
// cannot process in place would be called at address 0. Each is refused with a message naming it;
// large but real counts are hosted.
TEST(VSTHost, RefusesPluginsItCannotHost)
{
    struct Row
    {
        const char* what;
        // A plain function pointer is enough as the lambdas capture nothing. Each one changes the
        // settings of a fresh CHostile, so a row does not inherit the numbers of the one before.
        void (*set)(SFixtureVST2Hostile&);
        const char* message; // null: hosted
    };
    const Row rows[] = {
        {"parameters", [](SFixtureVST2Hostile& h) { h.numParams = 1000000000; }, "1000000000 parameters"},
        {"programs", [](SFixtureVST2Hostile& h) { h.numPrograms = 1000000000; }, "1000000000 programs"},
        {"inputs", [](SFixtureVST2Hostile& h) { h.numInputs = 1000000; }, "1000000 inputs"},
        {"outputs", [](SFixtureVST2Hostile& h) { h.numOutputs = 1000000; }, "1000000 outputs"},
        {"latency", [](SFixtureVST2Hostile& h) { h.initialDelay = 1000000000; }, "1000000000 samples of latency"},
        {"no processReplacing", [](SFixtureVST2Hostile& h) { h.noReplacing = true; }, "processReplacing"},
        {"many parameters", [](SFixtureVST2Hostile& h) { h.numParams = 5000; }, nullptr},
        {"many channels", [](SFixtureVST2Hostile& h) { h.numInputs = h.numOutputs = 64; }, nullptr},
        {"two seconds of latency", [](SFixtureVST2Hostile& h) { h.initialDelay = 96000; }, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        CHostile hostile;
        row.set(hostile.Settings());
        std::string error;
        // The message has to name the number that was refused, so that a user can tell which limit
        // the plug-in went past.
        std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::Create(kHostile.c_str(), 0, &error));
        if (row.message != nullptr)
        {
            EXPECT_EQ(adapter, nullptr);
            EXPECT_NE(error.find(row.message), std::string::npos) << error;
            continue;
        }
        ASSERT_NE(adapter, nullptr) << error;
        // A hosted row must also run, not just load. The reported latency does not move the sound
        // outside bypass: even with 96000 samples, two seconds at 48000 Hz, the impulse is at
        // sample 7.
        Prepare(*adapter, 64);
        EXPECT_EQ(Impulse(*adapter, 64)[7], 0.5f);
    }
}

// Inputs a plug-in reports once running are taken up to the bound; past it, the block is silent
// rather than handed channel arrays shorter than the plug-in reads.
TEST(VSTHost, InputsGrownWhileRunning)
{
    // Eight inputs are taken up and the block is processed; a million is past the bound, and the
    // plug-in is not called.
    for (auto [inputs, processed] : {std::pair{8, true}, std::pair{1000000, false}})
    {
        SCOPED_TRACE(inputs);
        CHostile hostile;
        // The fixture changes its input count when it is resumed, so the check made while it was
        // created has already passed with the smaller number.
        hostile->inputsOnResume = inputs;
        auto adapter = Load(kHostile);
        ASSERT_NE(adapter, nullptr);
        Prepare(*adapter, 64);
        CBlockStreams in(1, 64), out(1, 64);
        in[0][0] = 1.0f;
        // Stands for what an earlier block left in the buffer. In the refused case it must become
        // 0, so the host has to write silence and not just skip the call.
        out[0][7] = 2.0f;
        adapter->GetProcessor().Process(MakeContext(&in, &out, 64));
        EXPECT_EQ(hostile.Counters().processCalls, processed ? 1 : 0);
        EXPECT_EQ(out[0][7], processed ? 0.5f : 0.0f);
    }
}

// The default channel counts (-1) are the plug-in's own, not none.
TEST(VSTHost, SetupTakesThePluginsChannelsByDefault)
{
    auto adapter = Load(kParams);
    ASSERT_NE(adapter, nullptr);
    SFixtureVST2Counters& counters = Counters(kParams);
    // Requested inputs and outputs, then what is expected. The fixture has one channel each way,
    // so -1 becomes 1 while 0 stays 0; the two sides are decided separately.
    const std::tuple<int, int, int, int> rows[] = {{-1, -1, 1, 1}, {-1, 0, 1, 0}, {0, -1, 0, 1}};
    for (auto [inputs, outputs, expectedInputs, expectedOutputs] : rows)
    {
        SCOPED_TRACE(testing::Message() << inputs << " x " << outputs);
        Prepare(*adapter, 128, inputs, outputs);
        EXPECT_EQ(counters.speakerInputs, expectedInputs);
        EXPECT_EQ(counters.speakerOutputs, expectedOutputs);
        const DSP::IIOConfiguration& current = adapter->GetProcessor().GetCurrentIOConfiguration();
        EXPECT_EQ(current.GetInputs().GetCount(), expectedInputs);
        EXPECT_EQ(current.GetOutputs().GetCount(), expectedOutputs);
    }
}

// A three-byte note-on for key 60 with velocity 100. The time is in samples from the start of the
// processed block, not of a slice.
MIDI::CMIDIEvent NoteAt(double time)
{
    MIDI::CMIDIEvent event;
    event.SetSize(3);
    const std::uint8_t message[] = {0x90, 60, 100};
    std::copy(message, message + 3, event.GetData());
    event.SetTime(time);
    return event;
}

// A call longer than the announced block goes out in slices: each event before the slice it falls
// in, its time counted from that slice's start; nothing is allocated for it.
TEST(VSTHost, MIDIGoesWithTheSliceItFallsIn)
{
    struct Row
    {
        int blockSize;
        std::vector<std::pair<int, int>> expected; // (process calls before it, deltaFrames)
    };
    // At 64 samples the slices start at 0, 64, 128 and 192. Time 64 is the first sample of the
    // second slice, so one call comes before it and its delta is 0. Time 200 falls in the fourth:
    // three calls before it and 200 - 192 = 8. At 512 the 256 samples are one slice and the times
    // stay as they are.
    const Row rows[] = {
        {64, {{0, 10}, {1, 0}, {3, 8}, {3, 63}}},
        {512, {{0, 10}, {0, 64}, {0, 200}, {0, 255}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.blockSize);
        auto adapter = Load(kParams);
        ASSERT_NE(adapter, nullptr);
        Prepare(*adapter, row.blockSize);
        MIDI::CBufferMIDITarget notes(8);
        // The events are queued before the allocation counter starts, so the count covers Process
        // alone.
        for (double time : {10.0, 64.0, 200.0, 255.0})
            notes.ReceiveEvent(NoteAt(time));
        CBlockStreams in(1, 256), out(1, 256);
        DSP::CProcessContext context = MakeContext(&in, &out, 256);
        context.midiEvents = &notes.GetEvents();
        SFixtureVST2Counters& counters = Counters(kParams);
        // Cleared after Prepare, so that the pairs below are counted from this block's first call.
        counters.processCalls = 0;
        counters.eventsCount = 0;
        ::Velmor::Testing::CAllocationCounter allocations;
        adapter->GetProcessor().Process(context);
        EXPECT_EQ(allocations.GetCount(), 0);
        std::vector<std::pair<int, int>> seen;
        for (int i = 0; i < counters.eventsCount; ++i)
            seen.emplace_back(counters.eventBeforeCall[i], counters.eventDelta[i]);
        EXPECT_EQ(seen, row.expected);
    }
}

// Every string the plug-in fills gets the whole 256 bytes: program names for the presets, the
// state and the preset files, a shell's names, and the host cuts them where they belong.
TEST(VSTHost, LongStringsStayInTheirBuffers)
{
    TempFolder folder;
    // 255 characters and the closing zero fill the 256 bytes exactly; one byte less in a buffer
    // would be overrun.
    const std::string longName(255, 'L');
    {
        // The enclosing braces end this object before the next CHostile is made. If the two
        // overlapped, the destructor of the first would clear the settings of the second.
        CHostile hostile;
        hostile->longNames = true;
        auto adapter = Load(kHostile);
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(adapter->GetPresets().GetItem(1).GetName(), longName);
        MemoryStream stream;
        ASSERT_TRUE(adapter->SerializeTo(stream));
        char* name = nullptr;
        ASSERT_TRUE(stream.ReadString("programName", name));
        EXPECT_EQ(std::string(name), longName);
        // ReadString hands over an array made with new[], so the text is copied for the comparison
        // and then freed here.
        delete[] name;
        const std::string file = folder / "long.fxp";
        ASSERT_TRUE(adapter->GetPresetFileSaver().Save(file.c_str()));
        std::vector<char> bytes;
        ASSERT_TRUE(PluginHost::ReadFileBytes(file.c_str(), 1 << 20, bytes));
        SFXPreset preset;
        ASSERT_TRUE(ReadFXPreset(bytes.data(), bytes.size(), preset));
        // The name field in the file has 28 bytes with its closing zero, so 27 characters remain
        // of the 255.
        EXPECT_EQ(preset.programs.front().name, longName.substr(0, 27));
    }
    CHostile hostile;
    hostile->longNames = true;
    hostile->shell = true;
    const auto plugins = CVSTPluginAdapter::ListPlugins(kHostile.c_str());
    ASSERT_EQ(plugins.size(), 2u);
    EXPECT_EQ(plugins[1].second, longName);
}

// Open, the plug-in heard 44100 Hz and 512 samples; it is told what it will be run at before it
// runs, and later setups change them only while it is suspended.
TEST(VSTHost, ThePluginLearnsTheRateAndBlockItRunsAt)
{
    auto adapter = Load(kParams);
    ASSERT_NE(adapter, nullptr);
    SFixtureVST2Counters& counters = Counters(kParams);
    counters.resumed = false; // as this instance is
    EXPECT_EQ(counters.toldSampleRate, adapter->GetVSTProcessor().GetSampleRate());
    EXPECT_EQ(counters.announcedBlock, adapter->GetVSTProcessor().GetMaxBlockSize());
    counters.blocksBeyondAnnounced = 0;
    // There has been no Setup yet. The 3000 samples must still be cut to the block size that the
    // plug-in was last told.
    Impulse(*adapter, 3000);
    EXPECT_EQ(counters.blocksBeyondAnnounced, 0);

    counters.settingsWhileResumed = 0;
    // Both pairs differ from what the plug-in runs at, so the rate and the block size have to be
    // sent again. They go out before the plug-in is resumed; settingsWhileResumed would count one
    // that came too late.
    for (auto [rate, block] : {std::pair{48000.0, 256}, std::pair{96000.0, 128}})
    {
        DSP::CProcessSetup setup;
        setup.maxBlockSize = block;
        adapter->GetProcessor().Setup(setup, rate);
        EXPECT_EQ(counters.toldSampleRate, rate);
        EXPECT_EQ(counters.announcedBlock, block);
        EXPECT_TRUE(counters.resumed);
    }
    EXPECT_EQ(counters.settingsWhileResumed, 0);
    adapter.reset();
    EXPECT_FALSE(counters.resumed); // suspended before it is closed
}

// A setup at another rate or block size than the plug-in was opened with opens a new instance at
// it; the processor, parameters, presets and editor stay, and so do every program's values and
// names, the current program and an open editor. The same setup again opens nothing.
TEST(VSTHost, ASetupAtAnotherRateOpensThePluginAnewWithWhatItHeld)
{
    for (bool chunks : {false, true})
    {
        SCOPED_TRACE(chunks ? "chunks" : "values");
        CHostile hostile;
        hostile->chunks = chunks;
        hostile->editor = true;
        auto adapter = Load(kHostile);
        ASSERT_NE(adapter, nullptr);
        SFixtureVST2Counters& counters = hostile.Counters();
        Plugin::IAudioProcessor& processor = adapter->GetProcessor();
        ICaptureParam& gain = processor.GetParams().GetItem(0);
        ::Velmor::Testing::CParamEvents events(gain);
        // Program 3 gets 0.125 and is left again; program 1 gets 0.25 and 0.75 and stays current.
        // A transfer that took just the current program would lose the 0.125 that is checked after
        // the loop.
        adapter->GetPresets().GetItem(3).Load();
        processor.SetParamValue(0, 0.125);
        adapter->GetPresets().GetItem(1).Load();
        processor.SetParamValue(0, 0.25);
        processor.SetParamValue(1, 0.75);
        processor.SetBypass(true);
        // Its address serves as a window handle that is compared and not used as a window.
        int parent = 0;
        ASSERT_TRUE(adapter->GetVSTEditor()->Open(&parent));

        struct Step
        {
            double rate;
            int block;
            bool reopens;
        };
        // The second step repeats the first and must open nothing. The last one changes the block
        // alone, which is enough for a new instance.
        for (const Step& step :
             {Step{48000.0, 256, true}, Step{48000.0, 256, false}, Step{96000.0, 256, true}, Step{96000.0, 128, true}})
        {
            SCOPED_TRACE(step.rate);
            // The fixture writes this when it opens. Set to 0 first, it shows whether an instance
            // was opened in this step and at which rate.
            counters.sampleRateDuringOpen = 0;
            DSP::CProcessSetup setup;
            setup.maxBlockSize = step.block;
            processor.Setup(setup, step.rate);
            // What the new instance heard while it opened.
            EXPECT_EQ(counters.sampleRateDuringOpen, step.reopens ? static_cast<long>(step.rate) : 0);
            if (step.reopens)
            {
                EXPECT_EQ(counters.blockSizeDuringOpen, step.block);
            }
            EXPECT_EQ(counters.toldSampleRate, step.rate);
            EXPECT_EQ(counters.announcedBlock, step.block);
            EXPECT_TRUE(counters.resumed);
            // The address is compared, not the value: code that holds a reference to the parameter
            // or listens to it must not be left with a dead object when the plug-in is replaced.
            EXPECT_EQ(&processor.GetParams().GetItem(0), &gain);
            EXPECT_FLOAT_EQ(static_cast<float>(gain.GetValue()), 0.25f);
            EXPECT_FLOAT_EQ(static_cast<float>(processor.GetParamValue(1)), 0.75f);
            EXPECT_TRUE(processor.IsBypassed());
            EXPECT_STREQ(adapter->GetPresets().GetItem(1).GetName(), "Program 2");
            EXPECT_TRUE(adapter->GetVSTEditor()->IsOpen());
            // The editor is opened again in the window it had, so the new instance is given the
            // same parent pointer.
            EXPECT_EQ(counters.editParent, &parent);
        }
        EXPECT_EQ(events.changed.runs, 0); // the values the new instance takes are no edits
        // Program 3 was not current during the setups, so its 0.125 shows that the stored values
        // of the other programs were carried over as well.
        adapter->GetPresets().GetItem(3).Load();
        EXPECT_FLOAT_EQ(static_cast<float>(processor.GetParamValue(0)), 0.125f);
        // In bypass the impulse would come out at 1.0. With bypass off the plug-in itself is heard
        // with the gain of program 3.
        processor.SetBypass(false);
        EXPECT_EQ(Impulse(*adapter, 256)[7], 0.125f);
    }
}

// A setup that differs only where the plug-in was told nothing else opens nothing anew.
TEST(VSTHost, TheSetupAPluginWasOpenedWithOpensNothingAnew)
{
    struct Row
    {
        double createdRate; // 0: created without a setup
        int createdBlock;
        double rate;
        int block; // 0: none given, blocks of 1024
        bool reopened;
    };
    // Created without a setup the plug-in opens at 44100 and 512, so the first row changes
    // nothing. In the third row a block of 0 means 1024, which differs from 512 and opens it anew;
    // in the fourth it equals the 1024 given at creation, and nothing is opened.
    const Row rows[] = {
        {0.0, 0, 44100.0, 512, false},      {0.0, 0, 48000.0, 512, true},        {0.0, 0, 44100.0, 0, true},
        {48000.0, 1024, 48000.0, 0, false}, {48000.0, 256, 48000.0, 256, false}, {48000.0, 256, 48000.0, 512, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.createdRate << " " << row.rate << " " << row.block);
        std::unique_ptr<CVSTPluginAdapter> adapter(
            CVSTPluginAdapter::Create(kParams.c_str(), 0, nullptr, row.createdRate, row.createdBlock));
        ASSERT_NE(adapter, nullptr);
        SFixtureVST2Counters& counters = Counters(kParams);
        // Stays 0 unless a new instance opens during the Setup below, which is what the comparison
        // with reopened relies on.
        counters.sampleRateDuringOpen = 0;
        DSP::CProcessSetup setup;
        setup.maxBlockSize = row.block;
        adapter->GetProcessor().Setup(setup, row.rate);
        EXPECT_EQ(counters.sampleRateDuringOpen != 0, row.reopened);
        EXPECT_EQ(Impulse(*adapter, 64)[7], 0.5f);
    }
}

// A host of the test's own, as small as the interface allows: it answers the rate and block size
// it runs at from the entry call on, then opens the plug-in, tells them, resumes and renders.
class CIndependentHost
{
public:
    using Channels = std::vector<std::vector<float>>;

    // Returns one vector of block * blocks samples for each output channel, or an empty list when
    // the library, its entry function or the plug-in cannot be had. The caller must check for
    // empty before it compares.
    static Channels Render(const char* path, double rate, int block, int blocks)
    {
        namespace VST2 = Platform::VST2;
        // Set before the library is loaded, because the plug-in can ask for both as early as its
        // entry call. The callback gets no pointer to a host object, which is why they are static.
        sRate = rate;
        sBlock = block;
        Channels rendered;
        void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        auto entry = handle != nullptr ? reinterpret_cast<VST2::PluginEntryProc>(dlsym(handle, "main")) : nullptr;
        VST2::AEffect* effect = entry != nullptr ? entry(&Callback) : nullptr;
        if (effect != nullptr)
        {
            auto dispatch = [effect](VST2::VstInt32 opcode, VST2::VstIntPtr value = 0, float opt = 0.0f) {
                return effect->dispatcher(effect, opcode, 0, value, nullptr, opt);
            };
            // The order is part of the protocol: open, tell the rate and the block size, then
            // switch on. Both are told while the plug-in is off, since it may set up its buffers
            // when it is switched on.
            dispatch(VST2::effOpen);
            dispatch(VST2::effSetSampleRate, 0, static_cast<float>(rate));
            dispatch(VST2::effSetBlockSize, block);
            dispatch(VST2::effMainsChanged, 1);
            // The channel buffers get their final size here and are not resized later, so the
            // pointers taken from them below stay good for the whole run.
            Channels in(static_cast<size_t>(effect->numInputs), std::vector<float>(static_cast<size_t>(block)));
            Channels out(static_cast<size_t>(effect->numOutputs), std::vector<float>(static_cast<size_t>(block)));
            rendered.assign(out.size(), {});
            std::vector<float*> inputs, outputs;
            for (auto& channel : in)
                inputs.push_back(channel.data());
            for (auto& channel : out)
                outputs.push_back(channel.data());
            for (int b = 0; b < blocks; ++b)
            {
                for (size_t c = 0; c < in.size(); ++c)
                    Fill(in[c], static_cast<int>(c), b * block, rate);
                effect->processReplacing(effect, inputs.data(), outputs.data(), block);
                for (size_t c = 0; c < out.size(); ++c)
                    rendered[c].insert(rendered[c].end(), out[c].begin(), out[c].end());
            }
            // The plug-in is switched off before it is closed, and the library is unloaded after
            // that, as effClose still runs its code.
            dispatch(VST2::effMainsChanged, 0);
            dispatch(VST2::effClose);
        }
        if (handle != nullptr)
            dlclose(handle);
        return rendered;
    }

    /** The input both hosts render: a tone and its octave, another phase on each channel. */
    static void Fill(std::vector<float>& channel, int index, int start, double rate)
    {
        // The time comes from the absolute sample number and not from a running sum, so two hosts
        // that ask for the same start get the same floats.
        for (size_t k = 0; k < channel.size(); ++k)
        {
            const double t = static_cast<double>(start + static_cast<int>(k)) / rate;
            channel[k] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 440.0 * t + index) +
                                            0.2 * std::sin(2.0 * M_PI * 880.0 * t));
        }
    }

private:
    // A static function, as the plug-in calls it through a plain pointer. Questions it does not
    // know are answered 0, which plug-ins read as not supported.
    static Platform::VST2::VstIntPtr Callback(Platform::VST2::AEffect*, Platform::VST2::VstInt32 opcode,
                                              Platform::VST2::VstInt32, Platform::VST2::VstIntPtr, void*, float)
    {
        namespace VST2 = Platform::VST2;
        switch (opcode)
        {
        case VST2::audioMasterVersion: return VST2::kVstVersion;
        case VST2::audioMasterGetSampleRate: return static_cast<VST2::VstIntPtr>(sRate);
        case VST2::audioMasterGetBlockSize: return sBlock;
        default: return 0;
        }
    }

    static inline double sRate = 44100.0;
    static inline int sBlock = 512;
};

// Debian's plug-ins that size their state when they open sound as in the independent host at every
// rate, whichever way their slot got its setup: given before the plug-in loads, as a slot does that
// knows it; given after (a slot restored before its first setup); or changed later.
TEST(VSTHost, DebiansPluginsSoundAsInAnIndependentHostAtEveryRate)
{
    constexpr int kBlock = 256;
    constexpr int kBlocks = 48;
    enum class ERoad
    {
        OpenedAtTheSetup,
        SetUpAfterOpening,
        SetUpAgain,
        ThroughASlot,
    };
    for (const char* path : {"/usr/lib/vst/MaPitchshift-vst.so", "/usr/lib/vst/ZamHeadX2-vst.so"})
    {
        // Kept loaded to the end: ZamHeadX2's convolver leaves its FFT plans to its libraries'
        // process-wide state, which unloading would strand.
        dlopen(path, RTLD_NOW | RTLD_NODELETE);
        for (double rate : {44100.0, 48000.0, 96000.0})
        {
            // Rendered once for a rate and then compared with all four roads: 48 blocks of 256, so
            // 12288 samples a channel.
            const CIndependentHost::Channels expected = CIndependentHost::Render(path, rate, kBlock, kBlocks);
            ASSERT_FALSE(expected.empty()) << path << " (scripts/install-deps.sh installs it)";
            for (ERoad road :
                 {ERoad::OpenedAtTheSetup, ERoad::SetUpAfterOpening, ERoad::SetUpAgain, ERoad::ThroughASlot})
            {
                SCOPED_TRACE(testing::Message() << path << " at " << rate << ", road " << static_cast<int>(road));
                std::unique_ptr<CVSTPluginAdapter> owned;
                // Declared outside the branch because the slot owns the plug-in that processor
                // points into; inside it, the pointer would dangle as soon as the branch ended.
                CVSTPluginPropertyValue slot;
                DSP::CProcessSetup setup;
                setup.maxBlockSize = kBlock;
                Plugin::IAudioProcessor* processor = nullptr;
                if (road == ERoad::ThroughASlot)
                {
                    // The slot learns the rate and the block size before LoadPlugin, so the
                    // plug-in can open at them and no Setup call is needed on this road.
                    slot.Init(DSP::CAudioInitSetup{rate, kBlock, -1, -1, 0, 0});
                    ASSERT_TRUE(slot.LoadPlugin(path, "0"));
                    processor = &slot.GetPlugin()->GetProcessor();
                }
                else
                {
                    const bool known = road == ERoad::OpenedAtTheSetup;
                    // 0.0 and 0 mean that no setup is known, so the plug-in opens at 44100 and
                    // 512. The later Setup with blocks of 256 then differs at all three rates,
                    // 44100 included.
                    owned.reset(CVSTPluginAdapter::Create(path, 0, nullptr, known ? rate : 0.0, known ? kBlock : 0));
                    ASSERT_NE(owned, nullptr);
                    processor = &owned->GetProcessor();
                    if (road == ERoad::SetUpAgain)
                    {
                        DSP::CProcessSetup other;
                        other.maxBlockSize = 2 * kBlock;
                        // Picks a rate other than the one under test: 44100 and 96000 go through
                        // 48000, and 48000 goes through 96000. The block is 512 instead of 256, so
                        // the plug-in has run with both values wrong before the real setup.
                        processor->Setup(other, rate == 48000.0 ? 96000.0 : 48000.0);
                    }
                    processor->Setup(setup, rate);
                }
                const int channels = static_cast<int>(expected.size());
                // Compared before the loops, as they index expected and out with the same channel
                // number.
                ASSERT_EQ(processor->GetProcessInfo().GetOutputs().GetCount(), channels);
                const int inputs = processor->GetProcessInfo().GetInputs().GetCount();
                double signal = 0.0, error = 0.0;
                for (int b = 0; b < kBlocks; ++b)
                {
                    Testing::CBlockStreams in(inputs, kBlock), out(channels, kBlock);
                    for (int c = 0; c < inputs; ++c)
                        CIndependentHost::Fill(in[c], c, b * kBlock, rate);
                    processor->Process(MakeContext(&in, &out, kBlock));
                    for (int c = 0; c < channels; ++c)
                        for (int k = 0; k < kBlock; ++k)
                        {
                            // The reference is one long run, so sample k of block b lies at b *
                            // 256 + k; sample 5 of block 2 is number 517.
                            const double want = expected[static_cast<size_t>(c)][static_cast<size_t>(b * kBlock + k)];
                            signal += want * want;
                            error += (want - out[c][static_cast<size_t>(k)]) * (want - out[c][static_cast<size_t>(k)]);
                        }
                }
                // Two silent outputs would also be equal, so the reference must contain some
                // signal.
                ASSERT_GT(signal, 0.0);
                // The match has to be exact, sample for sample. The level in decibels is worked
                // out just when the check fails, when error is above 0 and its logarithm is
                // finite.
                EXPECT_EQ(error, 0.0) << "differs by " << 10.0 * std::log10(error / signal) << " dB";
            }
        }
    }
}

// A plug-in that reloads a program's stored values when it is selected keeps the restored chunk.
TEST(VSTHost, ChunkStateOutlivesTheProgramSelection)
{
    CHostile hostile;
    hostile->chunks = true;
    // Makes the fixture bring back a program's stored values whenever the program is selected, so
    // the order of the steps in a restore matters.
    hostile->reloadOnSetProgram = true;
    auto source = Load(kHostile);
    ASSERT_NE(source, nullptr);
    source->GetPresets().GetItem(1).Load();
    source->GetProcessor().SetParamValue(0, 0.25);
    MemoryStream stream;
    ASSERT_TRUE(source->SerializeTo(stream));
    ASSERT_TRUE(stream.Has("chunk"));

    auto target = Load(kHostile);
    ASSERT_NE(target, nullptr);
    // The chunk has to go in after the program is selected. The other way round, the selection
    // would replace the restored 0.25 with the program's stored value.
    ASSERT_TRUE(target->DeSerializeFrom(stream));
    EXPECT_EQ(target->GetProcessor().GetParamValue(0), 0.25f);
}

// A chunk that leaves a parameter out, restored after the program's selection brought back the
// program's stored values: every parameter still ends as the source had it, and the state reads
// back the same.
TEST(VSTHost, ParametersAChunkLeavesOutComeBackFromTheState)
{
    CHostile hostile;
    hostile->chunks = true;
    hostile->reloadOnSetProgram = true;
    // The last parameter is missing from the chunk, so its 0.75 can come back just from the values
    // that the state keeps beside the chunk.
    hostile->chunkLeavesLastParam = true;
    auto source = Load(kHostile);
    ASSERT_NE(source, nullptr);
    source->GetPresets().GetItem(1).Load();
    Plugin::IAudioProcessor& from = source->GetProcessor();
    const int last = from.GetParamsCount() - 1;
    from.SetParamValue(0, 0.25);
    from.SetParamValue(last, 0.75);
    MemoryStream stream;
    ASSERT_TRUE(source->SerializeTo(stream));

    auto target = Load(kHostile);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->DeSerializeFrom(stream));
    // Runs up to and including last. The parameters that the chunk does hold are checked too, as
    // writing the missing one must not disturb them.
    for (int i = 0; i <= last; ++i)
        EXPECT_EQ(target->GetProcessor().GetParamValue(i), from.GetParamValue(i)) << i;
    // Saved from the restored plug-in and loaded into a third one, so a value that was shown
    // correctly but not really held by the plug-in would be lost here.
    MemoryStream again;
    ASSERT_TRUE(target->SerializeTo(again));
    auto third = Load(kHostile);
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(third->DeSerializeFrom(again));
    EXPECT_EQ(third->GetProcessor().GetParamValue(last), 0.75f);
}

// Debian's plug-ins whose state is a chunk: restored into another instance, every parameter is
// the source's, with values that differ from the programs' own.
TEST(VSTHost, DebiansChunkPluginsComeBackWithTheSourcesParameters)
{
    for (const char* path : {kAmsynth, kDragonfly})
    {
        SCOPED_TRACE(path);
        auto source = Load(path);
        ASSERT_NE(source, nullptr);
        Plugin::IAudioProcessor& from = source->GetProcessor();
        ASSERT_GT(from.GetParamsCount(), 1);
        // The two values are set by hand, so a target that stayed at its own defaults would be
        // noticed.
        from.SetParamValue(0, 0.0);
        from.SetParamValue(1, 0.3);
        MemoryStream stream;
        ASSERT_TRUE(source->SerializeTo(stream));
        auto target = Load(path);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->DeSerializeFrom(stream));
        // All parameters are compared, not just the two that were written, because a chunk can
        // carry one over wrongly without touching the others.
        for (int i = 0; i < from.GetParamsCount(); ++i)
            EXPECT_FLOAT_EQ(static_cast<float>(target->GetProcessor().GetParamValue(i)),
                            static_cast<float>(from.GetParamValue(i)))
                << i;
    }
}

// Writes a preset record to a file in the folder and returns its path. The stream is a temporary
// that closes at the end of its statement, so the file is complete before a loader opens it.
// Binary mode keeps the bytes as they are.
std::string WritePreset(const TempFolder& folder, const char* name, const SFXPreset& preset)
{
    const std::string path = folder / name;
    const std::vector<char> bytes = WriteFXPreset(preset);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A bank of more programs than the plug-in has selects none past its own.
TEST(VSTPresetFile, ABankLoadsNoMoreProgramsThanThePluginHas)
{
    TempFolder folder;
    SFXPreset bank;
    bank.bank = true;
    // The fixture's own id. With another one the loader would refuse the file and the program
    // count would not be tested.
    bank.fxID = Platform::VST2::MakeFourCC('F', 'x', 'g', '1');
    // Program p holds 0.25 + 0.01 * p, so each has a value of its own: program 0 gives 0.25 and
    // program 3 gives 0.28.
    for (int p = 0; p < 50; ++p)
        bank.programs.push_back({"P" + std::to_string(p), {0.25f + 0.01f * static_cast<float>(p), 0.0f}});
    const std::string path = WritePreset(folder, "fifty.fxb", bank);
    auto adapter = Load(kParams);
    ASSERT_NE(adapter, nullptr);
    SFixtureVST2Counters& counters = Counters(kParams);
    // The fixture counts selections outside its four programs. The bank has fifty, so a loader
    // that went by the file's count would add to it.
    counters.outOfRangePrograms = 0;
    ASSERT_TRUE(adapter->GetPresetFileLoader().Load(path.c_str()));
    EXPECT_EQ(counters.outOfRangePrograms, 0);
    // The first and the last of the plug-in's own programs must hold their values from the file,
    // so the surplus has not kept the rest from loading.
    for (int p : {3, 0})
    {
        adapter->GetPresets().GetItem(p).Load();
        EXPECT_FLOAT_EQ(static_cast<float>(adapter->GetProcessor().GetParamValue(0)), 0.25f + 0.01f * p) << p;
    }
}

// Values from preset files take the path of the model's writes and of states: NaN is dropped,
// anything else kept inside 0...1.
TEST(VSTPresetFile, ValuesFromFilesAreCheckedAsOtherWrites)
{
    TempFolder folder;
    const double inf = std::numeric_limits<double>::infinity();
    // NaN leaves the 0.6 that is written before each load. The infinities and the values just
    // outside go to the nearer end of the range, and 0.25 passes unchanged.
    const std::pair<double, float> rows[] = {{std::nan(""), 0.6f}, {inf, 1.0f}, {-inf, 0.0f},
                                             {1.5, 1.0f},         {-0.5, 0.0f}, {0.25, 0.25f}};
    auto adapter = Load(kParams);
    ASSERT_NE(adapter, nullptr);
    SFixtureVST2Counters& counters = Counters(kParams);
    for (auto [value, expected] : rows)
    {
        SCOPED_TRACE(value);
        SFXPreset program;
        program.fxID = Platform::VST2::MakeFourCC('F', 'x', 'g', '1');
        program.programs.push_back({"Odd", {static_cast<float>(value), 0.5f}});
        const std::string path = WritePreset(folder, "odd.fxp", program);
        // The same value as a saved state would carry it: as a double under "p0", where the preset
        // file holds a float.
        MemoryStream state;
        state.WriteInt("version", 2);
        state.WriteBool("bypassed", false);
        state.WriteInt("uniqueID", program.fxID);
        state.WriteDouble("p0", value);
        state.WriteDouble("p1", 0.5);
        for (bool fromFile : {true, false})
        {
            SCOPED_TRACE(fromFile ? "file" : "state");
            // Put back for each of the two ways, so that a dropped NaN is told from a value left
            // by the run before.
            adapter->GetProcessor().SetParamValue(0, 0.6);
            counters.outOfRangeValues = 0;
            if (fromFile)
                ASSERT_TRUE(adapter->GetPresetFileLoader().Load(path.c_str()));
            else
                adapter->DeSerializeFrom(state);
            // The plug-in itself must not have been sent a value outside 0...1. Checking the
            // parameter alone would miss one that was corrected after it had been sent.
            EXPECT_EQ(counters.outOfRangeValues, 0);
            EXPECT_EQ(adapter->GetProcessor().GetParamValue(0), expected);
        }
    }
}

// Debian's plug-ins through the whole path: state through the slot and preset files.
TEST(VSTHost, HostsDebiansPlugins)
{
    TempFolder folder;
    for (const char* path : {kFreeverb, kDragonfly})
    {
        SCOPED_TRACE(path);
        auto source = Load(path);
        ASSERT_NE(source, nullptr);
        Plugin::IAudioProcessor& processor = source->GetProcessor();
        processor.SetParamValue(1, 0.3);
        MemoryStream stream;
        ASSERT_TRUE(source->SerializeTo(stream));
        auto target = Load(path);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->DeSerializeFrom(stream));
        EXPECT_FLOAT_EQ(target->GetProcessor().GetParamValue(1), 0.3f);

        // The target still holds 0.3 from the state, so reading 0.6 afterwards shows that the
        // preset file was applied.
        processor.SetParamValue(1, 0.6);
        const std::string file = folder / "preset.fxp";
        ASSERT_TRUE(source->GetPresetFileSaver().Save(file.c_str()));
        ASSERT_TRUE(target->GetPresetFileLoader().Load(file.c_str()));
        EXPECT_FLOAT_EQ(target->GetProcessor().GetParamValue(1), 0.6f);

        DSP::CProcessSetup setup;
        // The 2048 samples below are four times this size, so a real plug-in goes through the
        // slicing too.
        setup.maxBlockSize = 512;
        target->GetProcessor().Setup(setup, 48000.0);
        const int channels = target->GetProcessor().GetProcessInfo().GetOutputs().GetCount();
        CBlockStreams in(channels, 2048), out(channels, 2048);
        in[0][0] = 1.0f;
        target->GetProcessor().Process(MakeContext(&in, &out, 2048));
        double energy = 0.0;
        for (int c = 0; c < channels; ++c)
            for (float sample : out[c])
            {
                // A single NaN or infinity would make the energy sum meaningless, so each sample
                // is checked before it is added.
                ASSERT_TRUE(std::isfinite(sample));
                energy += double(sample) * sample;
            }
        EXPECT_GT(energy, 0.0);
    }
}

} // namespace
} // namespace Velmor::Audio::VSTHost

#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginAdapter.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3PresetFormat.h"
#include "Support/AllocationCounter.h"

namespace Velmor::Audio::VSTHost
{
namespace
{

// Blocks within the prepared size allocate nothing in either processor, bypassed or not,
// with parameter changes and transport.
TEST(HostedProcessors, ProcessingAllocatesNothing)
{
    // A class id is 16 bytes, written as 32 hexadecimal digits in the text below.
    char classId[16];
    ASSERT_TRUE(VST3Host::ClassIdFromString("11A2B3C4D5E6F708192A3B4C5D6E7F80", classId));
    // Both formats are used through the common plug-in interface, so one loop runs the same steps
    // on each.
    std::unique_ptr<Plugin::IAudioPlugin> plugins[] = {
        std::unique_ptr<Plugin::IAudioPlugin>(VST3Host::CVST3PluginAdapter::Create(HOST_FIXTURE_VST3, classId)),
        Load(kParams)};
    Testing::CTransport transport;
    transport.tempo = 120.0;
    for (auto& plugin : plugins)
    {
        ASSERT_NE(plugin, nullptr);
        DSP::CProcessSetup setup;
        setup.maxBlockSize = 256;
        plugin->GetProcessor().Setup(setup, 48000.0);
        CBlockStreams in(1, 256), out(1, 256);
        DSP::CProcessContext context = MakeContext(&in, &out, 256);
        context.transportInfo = &transport;
        // Notes, a controller and a program change in; whatever the plug-in sends comes out.
        MIDI::CBufferMIDITarget midiIn(8), midiOut(64);
        // A note-on, controller 7 at 90, a program change and the matching note-off. The program
        // change needs two bytes and is filled up with 0, so that all four fit the same array and
        // size.
        const std::uint8_t messages[][3] = {{0x90, 60, 100}, {0xB0, 7, 90}, {0xC0, 1, 0}, {0x80, 60, 0}};
        for (int m = 0; m < 4; ++m)
        {
            MIDI::CMIDIEvent event;
            event.SetSize(3);
            std::copy(messages[m], messages[m] + 3, event.GetData());
            // Times 0, 50, 100 and 150, all inside the block of 256.
            event.SetTime(m * 50);
            midiIn.ReceiveEvent(event);
        }
        context.midiEvents = &midiIn.GetEvents();
        context.midiTarget = &midiOut;
        // One block goes through before the counter starts, so work that is done once at the first
        // block is not counted against the ones that follow.
        plugin->GetProcessor().Process(context);
        ::Velmor::Testing::CAllocationCounter counter;
        for (int block = 0; block < 8; ++block)
        {
            // Bypass is on in blocks 3 and 7, so the count covers both states as well as the
            // switch in each direction.
            plugin->GetProcessor().SetBypass(block % 4 == 3);
            // Moves from 0.0 to 0.7 over the eight blocks, so that there is a parameter change to
            // pass on while allocations are counted.
            plugin->GetProcessor().SetParamValue(0, 0.1 * block);
            plugin->GetProcessor().Process(context);
            // Emptied after each block, so that what the plug-in sends does not add up over the
            // eight blocks in a buffer made for 64.
            midiOut.Clear();
        }
        EXPECT_EQ(counter.GetCount(), 0) << plugin->GetProductInfo().GetName();
    }
}

} // namespace
} // namespace Velmor::Audio::VSTHost
