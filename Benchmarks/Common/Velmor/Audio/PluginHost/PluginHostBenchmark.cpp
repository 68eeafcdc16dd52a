// The hosting engine's cost over the plug-ins it drives: each measure beside the same work done by
// calling the plug-in directly, in the same run; ratios after the report.
#include "Platform/X11/CX11Backend.h"
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Audio/DSP/Streams/CAudioStream.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/Plugin/Editor/IPluginEditor.h"
#include "Velmor/Audio/PluginHost/SlotUI/CPluginEditorWindow.h"
#include "Velmor/Audio/PluginHost/ImpulseCapture.h"
#include "Velmor/Audio/PluginHost/PluginFolders.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginAdapter.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3PresetFormat.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginAdapter.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include "Platform/VST2/AEffect.h"
#include "Platform/VST2/Opcodes.h"
#include "Platform/VST3/IPluginFactory.h"
#include "Platform/VST3Hosting/BlockObjects.h"
#include "Platform/VST3Hosting/HostObjects.h"
#include "Support/OwnDisplay.h"
#include "Support/RatioReporter.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Velmor;
using namespace Velmor::Audio;
namespace VST3 = Velmor::Platform::VST3;
namespace VST2 = Velmor::Platform::VST2;
using VelmorBench::AddRatio;

namespace
{

constexpr double kRate = 48000.0;
const char* const kFreeverb = "/usr/lib/vst/MaFreeverb-vst.so";

/** Mono buffers with stream views, filled with a sine. */
class CMonoBlock
{
public:
    // The sine advances 0.05 radians a sample, which at 48000 Hz is about 382 Hz, with a peak of
    // 0.5. A period is some 126 samples, so a block of 64 carries about half of one. The same
    // block is fed in again at each call.
    explicit CMonoBlock(int samples) : mIn(static_cast<size_t>(samples)), mOut(static_cast<size_t>(samples))
    {
        for (int i = 0; i < samples; ++i)
            mIn[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(0.05 * i));
        // The views point into the two vectors, which are never resized, so the pointers stay good
        // for the object's whole life.
        mViews[0].SetView(mIn.data(), samples, 0, 1, false);
        mViews[1].SetView(mOut.data(), samples, 0, 1, false);
        // The context points at members of this very object. A copy of a CMonoBlock would still
        // point at the streams of the one it was copied from, so pass it by reference.
        mContext.inputs = &mInputs;
        mContext.outputs = &mOutputs;
        mContext.samplesCount = samples;
    }
    const DSP::CProcessContext& Context() const noexcept { return mContext; }
    float* In() noexcept { return mIn.data(); }
    float* Out() noexcept { return mOut.data(); }

private:
    std::vector<float> mIn, mOut;
    DSP::CAudioStream mViews[2];
    DSP::CAudioStreams mInputs{1, &mViews[0]};
    DSP::CAudioStreams mOutputs{1, &mViews[1]};
    DSP::CProcessContext mContext;
};

// The id of the first plug-in the bundle lists, or an empty string if it lists none. The callers
// hand it on and deal with the failure there.
std::string KordraxClass()
{
    const auto plugins = VST3Host::CVST3PluginAdapter::ListPlugins(KORDRAX_BUNDLE);
    return plugins.empty() ? std::string() : plugins.front().first;
}

// Answers an adapter that is already set up for the block size and rate, or null if the class id
// cannot be read or the adapter cannot be created. The caller owns it.
std::unique_ptr<VST3Host::CVST3PluginAdapter> LoadKordrax(int block)
{
    char classId[16];
    if (!VST3Host::ClassIdFromString(KordraxClass(), classId))
        return nullptr;
    std::unique_ptr<VST3Host::CVST3PluginAdapter> adapter(VST3Host::CVST3PluginAdapter::Create(KORDRAX_BUNDLE, classId));
    if (adapter != nullptr)
    {
        // Mono in and out, as the reference: buses beyond stay inactive.
        DSP::CProcessSetup setup;
        setup.maxBlockSize = block;
        setup.inputChannelsCount = 1;
        setup.outputChannelsCount = 1;
        adapter->GetProcessor().Setup(setup, kRate);
    }
    return adapter;
}

/** The bundle's own component and processor driven with nothing in between: the reference. */
class CDirectKordrax
{
public:
    // Takes the plug-in through the start-up a VST3 host performs. mProcessor stays null if a step
    // before it fails, which is what IsReady() tells, so a half-made object must not be processed.
    explicit CDirectKordrax(int block) : mBlock(block)
    {
        void* handle = dlopen(KORDRAX_BUNDLE "/Contents/x86_64-linux/Kordrax.so", RTLD_NOW | RTLD_LOCAL);
        auto getFactory = handle != nullptr ? reinterpret_cast<VST3::IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"))
                                            : nullptr;
        char classId[16];
        VST3::IPluginFactory* factory = getFactory != nullptr ? getFactory() : nullptr;
        void* obj = nullptr;
        // The tests run from left to right: the class id is read only once there is a factory, and
        // the instance is created only with an id that was read.
        if (factory == nullptr || !VST3Host::ClassIdFromString(KordraxClass(), classId) ||
            factory->createInstance(classId, VST3::IComponent::iid.data(), &obj) != VST3::kResultOk)
            return;
        // Kept at once, because obj is used again as the output of the queries below.
        mComponent = static_cast<VST3::IComponent*>(obj);
        // The component holds a reference count of its own, so the factory can go as soon as the
        // instance exists.
        factory->release();
        mComponent->initialize(&mHost);
        mComponent->queryInterface(VST3::IAudioProcessor::iid.data(), &obj);
        mProcessor = static_cast<VST3::IAudioProcessor*>(obj);
        // VST3 wants the processing setup and the bus arrangements made while the component is
        // inactive. So both come before setActive, and setProcessing comes last.
        VST3::ProcessSetup setup{VST3::kRealtime, VST3::kSample32, block, kRate};
        mProcessor->setupProcessing(setup);
        // A speaker arrangement has one bit for each speaker. The single bit set here therefore
        // means one channel, and numChannels of both buses below has to agree with it.
        VST3::SpeakerArrangement mono = 1ull << 19;
        mProcessor->setBusArrangements(&mono, 1, &mono, 1);
        mComponent->setActive(1);
        mProcessor->setProcessing(1);
        // A bus takes an array of channel pointers. The arrays are members, as mData keeps
        // pointing at them for every later call of process.
        mInPointers[0] = mBlockData.In();
        mOutPointers[0] = mBlockData.Out();
        mInBus.numChannels = 1;
        mInBus.channelBuffers32 = mInPointers;
        mOutBus.numChannels = 1;
        mOutBus.channelBuffers32 = mOutPointers;
        mData.numSamples = block;
        mData.numInputs = 1;
        mData.numOutputs = 1;
        mData.inputs = &mInBus;
        mData.outputs = &mOutBus;
        mData.processContext = &mTransport;
        mTransport.sampleRate = kRate;
        // The same lists the hosting processor hands over, so the plug-in does the same work.
        if (mComponent->queryInterface(VST3::IEditController::iid.data(), &obj) == VST3::kResultOk && obj != nullptr)
        {
            auto* controller = static_cast<VST3::IEditController*>(obj);
            // The ids come from the controller, which the component answers for only if it is both
            // in one object. With a separate controller the list stays unprepared but is handed
            // over all the same. Preparing it here keeps that work out of the measured calls.
            mOutputChanges.Prepare(Platform::VST3Hosting::GetParameterIds(*controller), 16);
            // Gives back the reference that queryInterface added; the controller is not needed
            // after its ids are read.
            controller->release();
        }
        mData.outputParameterChanges = &mOutputChanges;
        mData.inputEvents = &mInputEvents;
        mData.outputEvents = &mOutputEvents;
    }
    // Undoes the start in reverse: processing off, component inactive, processor released, then
    // terminate and the last release. The host object given to initialize is a member, so it still
    // exists while the plug-in shuts down.
    ~CDirectKordrax()
    {
        if (mProcessor != nullptr)
        {
            mProcessor->setProcessing(0);
            mComponent->setActive(0);
            mProcessor->release();
        }
        if (mComponent != nullptr)
        {
            mComponent->terminate();
            mComponent->release();
        }
    }
    bool IsReady() const noexcept { return mProcessor != nullptr; }
    // The plug-in adds to the output lists while it processes, so both are emptied first;
    // otherwise the changes and events of earlier blocks would pile up in them. The clearing is
    // part of the measured time.
    void Process() noexcept
    {
        mOutputChanges.Clear();
        mOutputEvents.Clear();
        mProcessor->process(mData);
    }
    // Only for an object whose IsReady() is true, as the pointer is not tested here.
    VST3::IComponent& Component() noexcept { return *mComponent; }

private:
    // Must stay ahead of mBlockData, whose initializer reads it: members are initialized in the
    // order of their declaration.
    int mBlock;
    CMonoBlock mBlockData{mBlock};
    Platform::VST3Hosting::CHostApplication mHost{"bench"};
    VST3::IComponent* mComponent = nullptr;
    VST3::IAudioProcessor* mProcessor = nullptr;
    float* mInPointers[1] = {};
    float* mOutPointers[1] = {};
    VST3::AudioBusBuffers mInBus{};
    VST3::AudioBusBuffers mOutBus{};
    VST3::ProcessContext mTransport{};
    Platform::VST3Hosting::CParameterChanges mOutputChanges;
    Platform::VST3Hosting::CEventList mInputEvents{2048};
    Platform::VST3Hosting::CEventList mOutputEvents{2048};
    VST3::ProcessData mData;
};

// Runs a benchmark five times and reports each run besides the aggregates, so a stray run can be
// seen next to the mean and median.
void Repeated(benchmark::internal::Benchmark* bench)
{
    bench->Repetitions(5)->ReportAggregatesOnly(false);
}

// Loading and setup happen once, outside the loop, so only the adapter's Process call on a ready
// block is timed.
void BM_VST3Processor_Kordrax(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    auto adapter = LoadKordrax(block);
    if (adapter == nullptr)
    {
        state.SkipWithError("the product's bundle does not load");
        return;
    }
    CMonoBlock data(block);
    for (auto _ : state)
    {
        adapter->GetProcessor().Process(data.Context());
        benchmark::DoNotOptimize(data.Out()[0]);
    }
}
// The arguments become part of the names, as in BM_VST3Processor_Kordrax/64, and the ratios at the
// end of the file look for them in that form.
BENCHMARK(BM_VST3Processor_Kordrax)->Arg(64)->Arg(256)->Apply(Repeated);

// Drives the same bundle, block sizes and input signal as the measure above, so the difference is
// what the hosting layer adds.
void BM_Ref_KordraxProcessDirect(benchmark::State& state)
{
    CDirectKordrax direct(static_cast<int>(state.range(0)));
    if (!direct.IsReady())
    {
        state.SkipWithError("the product's bundle does not load");
        return;
    }
    for (auto _ : state)
        direct.Process();
}
BENCHMARK(BM_Ref_KordraxProcessDirect)->Arg(64)->Arg(256)->Apply(Repeated);

void BM_VSTProcessor_MaFreeverb(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    std::unique_ptr<VSTHost::CVSTPluginAdapter> adapter(VSTHost::CVSTPluginAdapter::Create(kFreeverb, 0));
    if (adapter == nullptr)
    {
        state.SkipWithError("MaFreeverb is not installed");
        return;
    }
    // Mono in and out, the same as the reference, which hands over one channel each way.
    DSP::CProcessSetup setup;
    setup.maxBlockSize = block;
    setup.inputChannelsCount = 1;
    setup.outputChannelsCount = 1;
    adapter->GetProcessor().Setup(setup, kRate);
    CMonoBlock data(block);
    for (auto _ : state)
    {
        adapter->GetProcessor().Process(data.Context());
        benchmark::DoNotOptimize(data.Out()[0]);
    }
}
BENCHMARK(BM_VSTProcessor_MaFreeverb)->Arg(64)->Arg(256)->Apply(Repeated);

// A host callback that knows nothing but its version. Plug-ins commonly ask for that while they
// are being created and may refuse to start on 0; all other requests get 0.
VST2::VstIntPtr QuietHost(VST2::AEffect*, VST2::VstInt32 opcode, VST2::VstInt32, VST2::VstIntPtr, void*, float)
{
    return opcode == VST2::audioMasterVersion ? VST2::kVstVersion : 0;
}

/** MaFreeverb opened and resumed with nothing in between: the reference. */
class CDirectFreeverb
{
public:
    explicit CDirectFreeverb(int block) : mBlock(block), mData(block)
    {
        mHandle = dlopen(kFreeverb, RTLD_NOW | RTLD_LOCAL);
        // The entry point is looked up under the name "main". A missing library or symbol leaves
        // mEffect null, and IsReady() then answers false.
        auto entry = mHandle != nullptr ? reinterpret_cast<VST2::PluginEntryProc>(dlsym(mHandle, "main")) : nullptr;
        mEffect = entry != nullptr ? entry(&QuietHost) : nullptr;
        if (mEffect == nullptr)
            return;
        // The rate and block size are set between opening the plug-in and switching it on, because
        // a VST 2 plug-in expects them to change only while it is suspended. The effMainsChanged
        // with 1 resumes it.
        Dispatch(VST2::effOpen, 0, 0.0f);
        Dispatch(VST2::effSetSampleRate, 0, static_cast<float>(kRate));
        Dispatch(VST2::effSetBlockSize, block, 0.0f);
        Dispatch(VST2::effMainsChanged, 1, 0.0f);
        mIn[0] = mData.In();
        mOut[0] = mData.Out();
    }
    // Suspends the plug-in before closing it. The effClose makes the plug-in free its own effect,
    // so mEffect must not be touched afterwards, and the library is unloaded last because the
    // plug-in's code lives in it.
    ~CDirectFreeverb()
    {
        if (mEffect != nullptr)
        {
            Dispatch(VST2::effMainsChanged, 0, 0.0f);
            Dispatch(VST2::effClose, 0, 0.0f);
        }
        if (mHandle != nullptr)
            dlclose(mHandle);
    }
    bool IsReady() const noexcept { return mEffect != nullptr; }
    void Process() noexcept
    {
        // Overwrites the output instead of adding to it, so the buffer does not build up over the
        // calls.
        mEffect->processReplacing(mEffect, mIn, mOut, mBlock);
        benchmark::DoNotOptimize(mOut[0][0]);
    }

private:
    // Always passes index 0 and no data pointer, so it suits only opcodes that need neither.
    void Dispatch(VST2::VstInt32 opcode, VST2::VstIntPtr value, float opt)
    {
        mEffect->dispatcher(mEffect, opcode, 0, value, nullptr, opt);
    }

    int mBlock;
    CMonoBlock mData;
    void* mHandle = nullptr;
    VST2::AEffect* mEffect = nullptr;
    float* mIn[1] = {};
    float* mOut[1] = {};
};

void BM_Ref_MaFreeverbProcessReplacing(benchmark::State& state)
{
    CDirectFreeverb direct(static_cast<int>(state.range(0)));
    if (!direct.IsReady())
    {
        state.SkipWithError("MaFreeverb is not installed");
        return;
    }
    for (auto _ : state)
        direct.Process();
}
BENCHMARK(BM_Ref_MaFreeverbProcessReplacing)->Arg(64)->Arg(256)->Apply(Repeated);

void BM_SlotValue_KordraxSaveRestore(benchmark::State& state)
{
    // Names the folder that holds the bundle, reached through the bundle's own path and "/..", as
    // a VST3 plug-in folder before anything is loaded or restored.
    PluginHost::SetPluginFolders(PluginHost::EPluginFormat::VST3, {std::string(KORDRAX_BUNDLE) + "/.."});
    VST3Host::CVST3PluginPropertyValue value;
    if (!value.LoadPlugin(KORDRAX_BUNDLE, KordraxClass()))
    {
        state.SkipWithError("the product's bundle does not load");
        return;
    }
    for (auto _ : state)
    {
        // A new store for each round: the save starts from empty, and the restore reads exactly
        // what this round saved.
        Serialization::CMemDataObject stored;
        value.SerializeTo(stored);
        value.DeSerializeFrom(stored);
    }
}
BENCHMARK(BM_SlotValue_KordraxSaveRestore)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

void BM_Ref_KordraxGetSetState(benchmark::State& state)
{
    // The block size has no part in this measure, as only the state is read and written; the
    // object just needs one to start.
    CDirectKordrax direct(256);
    if (!direct.IsReady())
    {
        state.SkipWithError("the product's bundle does not load");
        return;
    }
    for (auto _ : state)
    {
        Platform::VST3Hosting::CMemoryStream stream;
        direct.Component().getState(&stream);
        VST3::int64 position = 0;
        // After getState the stream stands at the end of what was written. Without going back to
        // the start, setState would find nothing to read.
        stream.seek(0, VST3::IBStream::kIBSeekSet, &position);
        direct.Component().setState(&stream);
    }
}
BENCHMARK(BM_Ref_KordraxGetSetState)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

void BM_Capture_MaFreeverb(benchmark::State& state)
{
    std::unique_ptr<VSTHost::CVSTPluginAdapter> adapter(VSTHost::CVSTPluginAdapter::Create(kFreeverb, 0));
    if (adapter == nullptr)
    {
        state.SkipWithError("MaFreeverb is not installed");
        return;
    }
    DSP::CProcessSetup setup;
    // The same 512 as the block size given to the capture below, which must not exceed what the
    // processor was set up for.
    setup.maxBlockSize = 512;
    adapter->GetProcessor().Setup(setup, kRate);
    long long blocks = 0;
    for (auto _ : state)
    {
        auto capture = PluginHost::CaptureImpulseResponse(adapter->GetProcessor(), 512, kRate);
        // Whole blocks in the response of the latest iteration, or 0 if the capture gave none. It
        // is shown as a counter beside the time, since the time depends on how long the response
        // is.
        blocks = capture != nullptr ? capture->GetSamplesCount() / 512 : 0;
    }
    state.counters["captured blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_Capture_MaFreeverb)->Unit(benchmark::kMillisecond)->Apply(Repeated);

/** The blocks a capture of MaFreeverb processes (one second of pre-roll, the response and one
    second of silence), processed directly. */
void BM_Ref_MaFreeverbCaptureBlocks(benchmark::State& state)
{
    std::unique_ptr<VSTHost::CVSTPluginAdapter> adapter(VSTHost::CVSTPluginAdapter::Create(kFreeverb, 0));
    if (adapter == nullptr)
    {
        state.SkipWithError("MaFreeverb is not installed");
        return;
    }
    DSP::CProcessSetup setup;
    setup.maxBlockSize = 512;
    adapter->GetProcessor().Setup(setup, kRate);
    // One capture is made ahead of the loop, only to learn how long the response is.
    const auto capture = PluginHost::CaptureImpulseResponse(adapter->GetProcessor(), 512, kRate);
    // A second is 48000 / 512 = 93.75 blocks, rounded to 94, and it counts twice. The response
    // adds its whole blocks and one more for a remainder that the division drops. With 96000
    // samples that is 188 + 187 + 1 = 376 blocks.
    const long long blocks = 2 * static_cast<long long>(kRate / 512 + 0.5) + capture->GetSamplesCount() / 512 + 1;
    // A second, separate instance, so the measured calls do not pass through the adapter that made
    // the capture.
    CDirectFreeverb direct(512);
    for (auto _ : state)
        for (long long b = 0; b < blocks; ++b)
            direct.Process();
}
BENCHMARK(BM_Ref_MaFreeverbCaptureBlocks)->Unit(benchmark::kMillisecond)->Apply(Repeated);

/** The display for the editor measures: our backend and GUI loop (which the hosted views' run
    loops register with), and a connection of its own for the bare windows of the references. */
class CEditorDisplay
{
public:
    // Sets mScreen as its very last step, so IsReady() is true only if each connection and the
    // window before it worked out.
    CEditorDisplay()
    {
        // A server that sees its last client go resets and refuses connections meanwhile: one
        // connection stays for the whole run, as every measure closes all of its own.
        static xcb_connection_t* const keepAlive = std::getenv("DISPLAY") != nullptr ? xcb_connect(nullptr, nullptr) : nullptr;
        if (keepAlive == nullptr || !mBackend.Connect())
            return;
        // Lets the loop dispatch the backend's events when its connection has something to read.
        // The handler captures this, so the object must stay where it was made.
        mLoop.AddDescriptor(mBackend.GetDescriptor(), [this] { mBackend.DispatchEvents(); });
        // The product's own window stays while editor windows come and go, and the display's
        // connection with it.
        mSkinWindow.SetSize({1, 1});
        if (!mSkinWindow.Create())
            return;
        int screenNumber = 0;
        mBare = xcb_connect(nullptr, &screenNumber);
        // xcb_connect answers a connection object even when it fails, so the error has to be asked
        // for. Such a connection must still be disconnected, which the destructor does.
        if (xcb_connection_has_error(mBare) != 0)
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(mBare));
        // XCB offers the screens only as an iterator, so the one the display name chose is reached
        // by stepping: number 1 takes one step. The test of rem stops the walk at the last screen.
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        mScreen = screens.data;
    }
    ~CEditorDisplay()
    {
        if (mBare != nullptr)
            xcb_disconnect(mBare);
        mLoop.RemoveDescriptor(mBackend.GetDescriptor());
    }
    bool IsReady() const { return mScreen != nullptr; }
    Platform::X11::CX11Backend& Backend() { return mBackend; }
    /** Lets whatever the opening posted run, as the product's loop would between two openings. */
    void Settle() { mLoop.RunPending(); }
    // Waits until the server has dealt with all that was sent on this connection. The server
    // handles a connection's requests in order, so the answer to this small question comes only
    // after them. The reply is allocated by XCB and has to be freed here.
    static void Sync(xcb_connection_t* connection)
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    /** A mapped top-level window with nothing of ours in it. */
    xcb_window_t CreateBareWindow(Core::C2DSize size)
    {
        const xcb_window_t window = xcb_generate_id(mBare);
        // X refuses a window with a width or height of 0, so both are raised to at least 1.
        xcb_create_window(mBare, XCB_COPY_FROM_PARENT, window, mScreen->root, 0, 0,
                          static_cast<std::uint16_t>(std::max(1, size.width)), static_cast<std::uint16_t>(std::max(1, size.height)),
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, mScreen->root_visual, 0, nullptr);
        xcb_map_window(mBare, window);
        // Made before the plug-in, on a connection of its own, looks for it.
        Sync(mBare);
        return window;
    }
    // Waits for the server too, so that the work of destroying the window falls into the iteration
    // that caused it.
    void DestroyBareWindow(xcb_window_t window)
    {
        xcb_destroy_window(mBare, window);
        Sync(mBare);
    }

private:
    // First of the members because the loop takes its clock and the window is made on it; both are
    // therefore destroyed before it.
    Platform::X11::CX11Backend mBackend;
    GUI::Private::CGUIRunLoop mLoop{&mBackend.GetClock()};
    GUI::CWindow mSkinWindow{mBackend};
    xcb_connection_t* mBare = nullptr;
    xcb_screen_t* mScreen = nullptr;
};

/** One opening and closing of the editor in our editor window (made, opened, closed, destroyed). */
void OpenInEditorWindow(benchmark::State& state, CEditorDisplay& display, Plugin::IPluginEditor& editor,
                        const DSP::IConstFilterProductInfo& info)
{
    PluginHost::CPluginEditorWindow window(display.Backend(), nullptr);
    window.Show(true);
    for (auto _ : state)
    {
        // The same window object serves all iterations: Destroy() ends one opening and the next
        // attach starts from there.
        if (!window.AttachEditor(&editor, &info, 0))
        {
            state.SkipWithError("the editor did not open in the editor window");
            break;
        }
        // Waits on the backend's own connection, so the server's part of the opening is timed and
        // does not run over into the closing.
        CEditorDisplay::Sync(display.Backend().GetConnection());
        window.Destroy();
        display.Settle();
    }
    (void)window.AttachEditor(nullptr, nullptr, 0);
}

/** The reference: the same editor opened and closed on a bare X window made and destroyed the same. */
void OpenOnBareWindow(benchmark::State& state, CEditorDisplay& display, Plugin::IPluginEditor& editor,
                      Core::C2DSize size)
{
    for (auto _ : state)
    {
        const xcb_window_t window = display.CreateBareWindow(size);
        // An X11 window is a number, not an address. The id itself travels in the pointer, widened
        // first to the pointer's size.
        if (!editor.Open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window))))
        {
            state.SkipWithError("the editor did not open on a bare window");
            display.DestroyBareWindow(window);
            break;
        }
        // The editor closes while its parent still exists. X destroys child windows with their
        // parent, so the other order would take the editor's window away from under it.
        editor.Close();
        display.DestroyBareWindow(window);
        display.Settle();
    }
}

enum class EEditorHost
{
    kEditorWindow,
    kBareWindow,
};

/** Opens the editor once on a bare window, so that both measures start warm, and answers the
    size it took there. */
Core::C2DSize WarmUp(CEditorDisplay& display, Plugin::IPluginEditor& editor)
{
    // A starting size, which is also the answer if the editor does not open.
    Core::C2DSize size(400, 300);
    const xcb_window_t window = display.CreateBareWindow(size);
    if (editor.Open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window))))
        size = editor.GetSize();
    editor.Close();
    display.DestroyBareWindow(window);
    display.Settle();
    return size;
}

// Warms up first for both hosts, outside the timed loops, so neither bears the cost of the very
// first opening. The size learned there is needed only by the bare window, which is made as large
// as the editor.
void RunEditor(benchmark::State& state, CEditorDisplay& display, EEditorHost host, Plugin::IPluginEditor& editor,
               const DSP::IConstFilterProductInfo& info)
{
    const Core::C2DSize size = WarmUp(display, editor);
    if (host == EEditorHost::kEditorWindow)
        OpenInEditorWindow(state, display, editor, info);
    else
        OpenOnBareWindow(state, display, editor, size);
}

void RunKordraxEditor(benchmark::State& state, EEditorHost host)
{
    // A home of its own: no settings of the machine choose another skin or ask anything.
    char home[] = "/tmp/velmor-bench-home-XXXXXX";
    // mkdtemp writes the name it chose over the X's, which is why home is an array and not a
    // pointer to a literal. If it fails, the environment stays as it was.
    if (mkdtemp(home) != nullptr)
    {
        setenv("HOME", home, 1);
        // Where it is set, XDG_CONFIG_HOME takes precedence over the folder under HOME, so
        // changing HOME alone would not be enough. Both are changed before the bundle is loaded,
        // as the plug-in shares this process's environment.
        unsetenv("XDG_CONFIG_HOME");
    }
    CEditorDisplay display;
    if (!display.IsReady())
    {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    // Made after the display and so destroyed before it: the plug-in and its editor go while the
    // backend and loop still exist.
    auto adapter = LoadKordrax(256);
    // Obtained from the adapter and not freed here, so it is not to be used once the adapter is
    // gone.
    Plugin::IPluginEditor* editor = adapter != nullptr ? adapter->GetEditor() : nullptr;
    if (editor == nullptr)
    {
        state.SkipWithError("the product's bundle offers no editor");
        return;
    }
    RunEditor(state, display, host, *editor, adapter->GetProductInfo());
}

// The same course for a VST 2 plug-in, but with the user's environment left as it is.
void RunDragonflyEditor(benchmark::State& state, EEditorHost host)
{
    CEditorDisplay display;
    if (!display.IsReady())
    {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    std::unique_ptr<VSTHost::CVSTPluginAdapter> adapter(
        VSTHost::CVSTPluginAdapter::Create("/usr/lib/lxvst/DragonflyRoomReverb-vst.so", 0));
    Plugin::IPluginEditor* editor = adapter != nullptr ? adapter->GetEditor() : nullptr;
    if (editor == nullptr)
    {
        state.SkipWithError("Dragonfly Room Reverb is not installed");
        return;
    }
    RunEditor(state, display, host, *editor, adapter->GetProductInfo());
}

void BM_EditorWindow_KordraxVST3(benchmark::State& state)
{
    RunKordraxEditor(state, EEditorHost::kEditorWindow);
}
BENCHMARK(BM_EditorWindow_KordraxVST3)->Unit(benchmark::kMillisecond)->Apply(Repeated);

void BM_Ref_KordraxViewOnBareWindow(benchmark::State& state)
{
    RunKordraxEditor(state, EEditorHost::kBareWindow);
}
BENCHMARK(BM_Ref_KordraxViewOnBareWindow)->Unit(benchmark::kMillisecond)->Apply(Repeated);

void BM_EditorWindow_DragonflyVST2(benchmark::State& state)
{
    RunDragonflyEditor(state, EEditorHost::kEditorWindow);
}
BENCHMARK(BM_EditorWindow_DragonflyVST2)->Unit(benchmark::kMillisecond)->Apply(Repeated);

void BM_Ref_DragonflyEditOpenOnBareWindow(benchmark::State& state)
{
    RunDragonflyEditor(state, EEditorHost::kBareWindow);
}
BENCHMARK(BM_Ref_DragonflyEditOpenOnBareWindow)->Unit(benchmark::kMillisecond)->Apply(Repeated);

// Joined with && so that one initializer registers all the ratios in order; an AddRatio that
// answered false would keep those after it from being registered. The names must match the
// registered benchmarks, with the argument where there is one.
const bool gRatios =
    AddRatio("VST3 processor over the bundle / its process directly, block 64", "BM_VST3Processor_Kordrax/64",
             "BM_Ref_KordraxProcessDirect/64") &&
    AddRatio("VST3 processor over the bundle / its process directly, block 256", "BM_VST3Processor_Kordrax/256",
             "BM_Ref_KordraxProcessDirect/256") &&
    AddRatio("VST 2 processor over MaFreeverb / processReplacing, block 64", "BM_VSTProcessor_MaFreeverb/64",
             "BM_Ref_MaFreeverbProcessReplacing/64") &&
    AddRatio("VST 2 processor over MaFreeverb / processReplacing, block 256", "BM_VSTProcessor_MaFreeverb/256",
             "BM_Ref_MaFreeverbProcessReplacing/256") &&
    AddRatio("slot value save + restore / getState + setState", "BM_SlotValue_KordraxSaveRestore",
             "BM_Ref_KordraxGetSetState") &&
    AddRatio("capture / the same blocks processed directly", "BM_Capture_MaFreeverb", "BM_Ref_MaFreeverbCaptureBlocks") &&
    AddRatio("product's VST3 view opened in the editor window / attached on a bare X window",
             "BM_EditorWindow_KordraxVST3", "BM_Ref_KordraxViewOnBareWindow") &&
    AddRatio("Dragonfly's VST 2 editor opened in the editor window / effEditOpen on a bare X window",
             "BM_EditorWindow_DragonflyVST2", "BM_Ref_DragonflyEditOpenOnBareWindow");

} // namespace

// The benchmarks and ratios have been registered by static initializers by the time this runs. The
// display is a named object so that it lasts until RunWithRatios returns; a temporary would be
// gone before the first editor opened.
int main(int argc, char** argv)
{
    // The editors open on a virtual X server of the program's own when it runs without a display.
    const VelmorBench::COwnDisplay display;
    return VelmorBench::RunWithRatios(argc, argv);
}
