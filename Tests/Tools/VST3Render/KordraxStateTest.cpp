#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPlugView.h"
#include "Platform/VST3/IPluginFactory.h"
#include "Platform/VST3Hosting/BlockObjects.h"
#include "Platform/VST3Hosting/HostObjects.h"
#include "Support/CTemporaryFolder.h"
#include "Support/HomeFolder.h"

#include "HostEditorFrame.h"
#include "HostedInstance.h"
#include "Support/TestDisplay.h"

// The states a host saves and restores, through the product's bundle: a copy of it whose package
// data holds the model file of each case, written before each instance is made.
namespace
{

using namespace Velmor::Platform::VST3;
using Velmor::Platform::VST3Hosting::CMemoryStream;
namespace fs = std::filesystem;

const unsigned char kKordraxClass[16] = {0x4B, 0x72, 0x64, 0x78, 0x3A, 0x91, 0x4E, 0x0C,
                                         0xA7, 0x52, 0x1D, 0xE8, 0x6F, 0x30, 0xB4, 0x15};
constexpr int32 kBlock = 256;
constexpr double kRate = 48000.0;

/** The bundle copied once for the whole program (its library linked, not copied), loaded with its
    user folders in a home of its own. */
class CBundleCopy
{
public:
    static CBundleCopy& Get()
    {
        static CBundleCopy copy;
        return copy;
    }
    IPluginFactory* (*getFactory)() = nullptr;

    /** The package's model file from now on: none when the text is empty. */
    void SetModel(const std::string& text)
    {
        fs::create_directories(mModel.parent_path());
        fs::remove(mModel);
        if (!text.empty())
            std::ofstream(mModel) << text;
    }
    void Exit()
    {
        if (auto exit = reinterpret_cast<bool (*)()>(dlsym(mHandle, "ModuleExit")); exit != nullptr && getFactory)
        {
            EXPECT_TRUE(exit());
        }
        getFactory = nullptr;
    }

private:
    CBundleCopy()
    {
        const fs::path bundle = fs::path(mFolder.Path()) / "Kordrax.vst3";
        const fs::path binary = bundle / "Contents" / "x86_64-linux" / "Kordrax.so";
        fs::create_directories(binary.parent_path());
        // Both halves of the module: the editor's, with the markup reader, reads the models.
        for (const char* half : {"Kordrax.so", "KordraxEditor.so"})
        {
            const fs::path from = fs::path(KORDRAX_BUNDLE) / "Contents" / "x86_64-linux" / half;
            std::error_code linked;
            fs::create_hard_link(from, binary.parent_path() / half, linked);
            if (linked)
                fs::copy_file(from, binary.parent_path() / half);
        }
        fs::copy(fs::path(KORDRAX_BUNDLE) / "Contents" / "Resources", bundle / "Contents" / "Resources",
                 fs::copy_options::recursive);
        mModel = bundle / "Contents" / "Resources" / "Kordrax data" / "Model" / "model.model";
        fs::create_directories(mFolder / "home");
        Velmor::Testing::UseHomeFolder(mFolder / "home");
        mHandle = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mHandle == nullptr)
            return;
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(mHandle, "ModuleEntry"));
        getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(mHandle, "GetPluginFactory"));
        if (entry == nullptr || !entry(mHandle))
            getFactory = nullptr;
    }
    Velmor::Testing::CTemporaryFolder mFolder;
    fs::path mModel;
    void* mHandle = nullptr;
};

/** One instance as a host holds it, processing its main buses only. */
class CInstance : public Velmor::Testing::CHostedInstance
{
public:
    CInstance() : CHostedInstance(*CBundleCopy::Get().getFactory(), kKordraxClass, true)
    {
        EXPECT_NE(processor, nullptr);
        EXPECT_NE(controller, nullptr);
    }

    void Start() { CHostedInstance::Start(kBlock, kRate); }
    /** Blocks of a sine through the main buses, the first with those parameter changes; the
        output. */
    std::vector<float> Render(int blocks, IParameterChanges* changes = nullptr)
    {
        std::vector<float> output;
        std::vector<float> in(kBlock);
        std::vector<float> out(kBlock);
        for (int b = 0; b < blocks; ++b)
        {
            for (int32 n = 0; n < kBlock; ++n)
                in[static_cast<std::size_t>(n)] =
                    0.5f * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * (b * kBlock + n) / kRate));
            float* inputs[] = {in.data()};
            float* outputs[] = {out.data()};
            AudioBusBuffers inBus;
            inBus.numChannels = 1;
            inBus.channelBuffers32 = inputs;
            AudioBusBuffers outBus;
            outBus.numChannels = 1;
            outBus.channelBuffers32 = outputs;
            ProcessData data;
            data.numSamples = kBlock;
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &inBus;
            data.outputs = &outBus;
            data.inputParameterChanges = b == 0 ? changes : nullptr;
            EXPECT_EQ(processor->process(data), kResultOk);
            output.insert(output.end(), out.begin(), out.end());
        }
        return output;
    }
    void Restore(const std::vector<char>& state)
    {
        CMemoryStream stream(state);
        EXPECT_EQ(component->setState(&stream), kResultOk);
    }
};

/** An instance's editor open in a top-level window of its own, with the host's run loop lent to
    it through the frame; this thread is the host's main thread, which runs that loop. */
class COpenEditor
{
public:
    explicit COpenEditor(IEditController& controller) : mConnection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(mConnection) != 0)
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
        mView = controller.createView("editor");
        ViewRect rect;
        if (mView == nullptr || mView->getSize(&rect) != kResultOk)
            return;
        mWindow = xcb_generate_id(mConnection);
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, screen->root, 0, 0,
                          static_cast<std::uint16_t>(std::max(1, rect.right - rect.left)),
                          static_cast<std::uint16_t>(std::max(1, rect.bottom - rect.top)), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(mConnection, mWindow);
        std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
        mFrame = std::make_unique<VST3Render::CHostFrame>(mConnection, mWindow, mLoop);
        (void)mView->setFrame(mFrame.get());
        open = mView->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(mWindow)),
                               kPlatformTypeX11EmbedWindowID) == kResultOk;
        Run(500);
    }
    ~COpenEditor()
    {
        if (mView != nullptr)
        {
            if (open)
                (void)mView->removed();
            (void)mView->setFrame(nullptr);
            mView->release();
        }
        if (mWindow != 0)
            xcb_destroy_window(mConnection, mWindow);
        xcb_disconnect(mConnection);
    }
    COpenEditor(const COpenEditor&) = delete;
    COpenEditor& operator=(const COpenEditor&) = delete;

    /** The host's loop for a while: what the editor posted to its thread runs. */
    void Run(int ms)
    {
        const std::int64_t end = VST3Render::NowMs() + ms;
        while (VST3Render::NowMs() < end)
            mLoop.RunOnce(10);
    }

    bool open = false;

private:
    VST3Render::CHostRunLoop mLoop; // outlives the view, which unregisters from it
    xcb_connection_t* mConnection;
    xcb_window_t mWindow = 0;
    IPlugView* mView = nullptr;
    std::unique_ptr<VST3Render::CHostFrame> mFrame;
};

std::string Text(const std::vector<char>& state)
{
    return state.size() > 4 ? std::string(state.data() + 4) : std::string();
}

/** Where two states first differ, with some text around it; empty when they are the same. */
std::string Difference(const std::vector<char>& a, const std::vector<char>& b)
{
    const std::string x = Text(a);
    const std::string y = Text(b);
    if (x == y)
        return {};
    const auto at = static_cast<std::size_t>(std::mismatch(x.begin(), x.end(), y.begin(), y.end()).first - x.begin());
    const std::size_t from = at > 40 ? at - 40 : 0;
    return "\"" + x.substr(from, 80) + "\" against \"" + y.substr(from, 80) + "\"";
}

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/** The model files of the tests: the fuzz corpus's plug-in models, one naming the product's
    objects, and one per parameter kind whose link pushes a value no parameter takes. */
std::vector<std::pair<std::string, std::string>> ModelFiles()
{
    std::vector<std::pair<std::string, std::string>> models = {
        {"none", ""},
        {"objects named by id", R"(<MODEL>
  <PARAM id="memory" max="1" default="0.25" persistent="1"/>
  <PARAM id="watched" max="1"/>
  <PARAM id="reduction" min="-60" max="0"/>
  <PARAM id="cc" max="127"/>
  <PARAM_LINK from="dsp.input2" to="watched"/>
  <PARAM_LINK from="dsp.private_output0" to="reduction"/>
  <PARAM_LINK from="midi.input2.cc" to="cc"/>
</MODEL>)"},
    };
    for (const char* name : {"links.model", "every.model"})
        models.emplace_back(name, ReadText(fs::path(FUZZ_CORPUS) / "PluginModel" / name));
    // In Gain (real), Side Chain (a list), Pre Enable (a switch) and Oversample (stepped).
    const std::pair<const char*, int> kinds[] = {{"real", 1}, {"list", 2}, {"switch", 12}, {"stepped", 42}};
    for (const auto& [kind, input] : kinds)
        for (const char* value : {"1e300", "-1e300", "nan", "inf", "-inf"})
            models.emplace_back(std::string(kind) + " " + value,
                                std::string("<MODEL><PARAM id='far' min='-1e308' max='1e308' default='") + value +
                                    "'/><PARAM_LINK from='far' to='dsp.input" + std::to_string(input) + "'/></MODEL>");
    return models;
}

// Whatever a model file links, the state the plug-in writes reads back to the same bytes, in the
// same instance and in another, and the other sounds like the first.
TEST(KordraxState, EveryStateReadsBackTheSameWhateverTheModelLinks)
{
    ASSERT_NE(CBundleCopy::Get().getFactory, nullptr) << dlerror();
    for (const auto& [name, text] : ModelFiles())
    {
        SCOPED_TRACE(name);
        CBundleCopy::Get().SetModel(text);
        CInstance source;
        const std::vector<char> fresh = source.State();
        source.Restore(fresh);
        EXPECT_EQ(Difference(source.State(), fresh), "") << "restored into itself before processing";

        source.Start();
        const std::vector<char> running = source.State();
        CInstance target;
        target.Restore(running);
        EXPECT_EQ(Difference(target.State(), running), "") << "restored into another instance";
        target.Start();
        EXPECT_EQ(Difference(target.State(), running), "") << "after the other instance's setup";
        const std::vector<float> heard = source.Render(8);
        EXPECT_EQ(target.Render(8), heard);
        const std::vector<char> later = source.State();
        source.Restore(later);
        EXPECT_EQ(Difference(source.State(), later), "") << "restored into itself while processing";
        EXPECT_EQ(source.Render(8), target.Render(8));
    }
    CBundleCopy::Get().SetModel("");
}

/** The state with one attribute's value replaced. */
std::vector<char> Edited(const std::vector<char>& state, const std::string& attribute, const std::string& value)
{
    std::string text = Text(state);
    const std::string key = " " + attribute + "=\"";
    const std::size_t at = text.find(key);
    EXPECT_NE(at, std::string::npos) << attribute;
    if (at == std::string::npos)
        return state;
    const std::size_t start = at + key.size();
    text.replace(start, text.find('"', start) - start, value);
    std::vector<char> edited(4);
    const auto length = static_cast<int32>(text.size() + 1);
    std::memcpy(edited.data(), &length, 4);
    edited.insert(edited.end(), text.begin(), text.end());
    edited.push_back('\0');
    return edited;
}

// A model's scripts run in the plug-in with no editor open: a value the host restores runs the
// value's script, and what the script wrote is in the next state. The value written first keeps
// the script's answer from being restored over.
TEST(KordraxState, AModelsValueScriptRunsWithoutAnEditor)
{
    ASSERT_NE(CBundleCopy::Get().getFactory, nullptr) << dlerror();
    CBundleCopy::Get().SetModel(R"(<MODEL>
  <EXPOSED_OBJECTS object_ids="twice;value"/>
  <PARAM id="twice" max="20" persistent="1"/>
  <PARAM id="value" max="10" persistent="1" on_value_changed_script="twice = value * 2;"/>
</MODEL>)");
    {
        CInstance instance;
        // The model's values are written as <pN name="id" value="..."/>.
        instance.Restore(Edited(instance.State(), "name=\"value\" value", "3"));
        const std::string text = Text(instance.State());
        EXPECT_NE(text.find(" name=\"twice\" value=\"6\""), std::string::npos) << text;
    }
    CBundleCopy::Get().SetModel("");
}

// A host restores a session saved unmodified, whose gain differs from the instance's, with the
// editor open: the state it saves next says unmodified as well, and so does the state of another
// instance given those bytes, its editor open too.
TEST(KordraxState, AStateRestoredWithTheEditorOpenKeepsItsModifiedFlag)
{
    VELMOR_REQUIRE_EDITOR_DISPLAY();
    ASSERT_NE(CBundleCopy::Get().getFactory, nullptr) << dlerror();
    CBundleCopy::Get().SetModel("");
    std::vector<char> state;
    {
        CInstance source;
        state = Edited(source.State(), "p1", "12");
    }
    ASSERT_NE(Text(state).find("changedSincePresetLoaded=\"0\""), std::string::npos);
    // The host's main thread restores, then another of its threads while the main one runs its
    // loop (the editor finishes the restore there).
    for (const bool elsewhere : {false, true})
    {
        std::vector<char> given = state;
        for (const char* instance : {"first", "second"})
        {
            SCOPED_TRACE(::testing::Message() << instance << (elsewhere ? ", restored on another thread" : ""));
            CInstance target;
            COpenEditor editor(*target.controller);
            ASSERT_TRUE(editor.open);
            if (elsewhere)
            {
                std::atomic<bool> restored{false};
                std::thread host([&] {
                    target.Restore(given);
                    restored.store(true);
                });
                while (!restored.load())
                    editor.Run(10);
                host.join();
            }
            else
                target.Restore(given);
            editor.Run(500);
            const std::vector<char> saved = target.State();
            EXPECT_NE(Text(saved).find("changedSincePresetLoaded=\"0\""), std::string::npos)
                << Difference(saved, given);
            EXPECT_EQ(Difference(saved, given), "");
            given = saved;
        }
    }
}

/** The controller's parameter of that title; -1 when it has none. */
int32 FindParam(IEditController& controller, const char* title, ParameterInfo* found = nullptr)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (controller.getParameterInfo(i, info) != kResultOk)
            continue;
        std::string text;
        for (const char16_t c : info.title)
        {
            if (c == 0)
                break;
            text += static_cast<char>(c);
        }
        if (text == title)
        {
            if (found != nullptr)
                *found = info;
            return static_cast<int32>(info.id);
        }
    }
    return -1;
}

/** A host that keeps each parameter's value as a float, as some do, and writes every value the
    plug-in performs back to it: to the controller, and to the processor with the next block. */
class CEchoingHost final : public IComponentHandler
{
public:
    explicit CEchoingHost(IEditController& controller) : mController(controller)
    {
        mChanges.Prepare(Velmor::Platform::VST3Hosting::GetParameterIds(controller), 4);
    }
    tresult queryInterface(const TUID interfaceId, void** obj) override
    {
        return Velmor::Platform::VST3Hosting::QuerySelf<IComponentHandler>(this, interfaceId, obj);
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult beginEdit(ParamID) override { return kResultOk; }
    tresult performEdit(ParamID id, ParamValue value) override
    {
        mEdits.emplace_back(id, static_cast<float>(value));
        return kResultOk;
    }
    tresult endEdit(ParamID) override { return kResultOk; }
    tresult restartComponent(int32) override { return kResultOk; }

    /** The values performed since the last call, as the next block's changes. */
    IParameterChanges* WriteBack()
    {
        mChanges.Clear();
        for (const auto& [id, value] : mEdits)
        {
            (void)mController.setParamNormalized(id, value);
            int32 index = 0;
            if (IParamValueQueue* queue = mChanges.addParameterData(id, index))
                (void)queue->addPoint(0, value, index);
        }
        edits += static_cast<int>(mEdits.size());
        mEdits.clear();
        return &mChanges;
    }
    int edits = 0;

private:
    IEditController& mController;
    std::vector<std::pair<ParamID, float>> mEdits;
    Velmor::Platform::VST3Hosting::CParameterChanges mChanges;
};

// Factory presets loaded one after the other through the host's program change, with the editor
// open and its model refreshing, in a host that writes every value the plug-in performs back to it
// (as a float): the state says unmodified, at the opening and after each load, processing or not.
// (The editor's own preset stepping loads through the same path.)
TEST(KordraxState, AFactoryPresetLoadedWithTheEditorOpenIsUnmodified)
{
    VELMOR_REQUIRE_EDITOR_DISPLAY();
    ASSERT_NE(CBundleCopy::Get().getFactory, nullptr) << dlerror();
    CBundleCopy::Get().SetModel("");
    for (const bool processing : {false, true})
    {
        SCOPED_TRACE(processing ? "processing" : "not processing");
        CInstance instance;
        CEchoingHost host(*instance.controller);
        ASSERT_EQ(instance.controller->setComponentHandler(&host), kResultOk);
        if (processing)
            instance.Start();
        COpenEditor editor(*instance.controller);
        ASSERT_TRUE(editor.open);
        auto run = [&](int ms) {
            for (int t = 0; t < ms; t += 20)
            {
                editor.Run(20);
                IParameterChanges* changes = host.WriteBack();
                if (processing)
                    instance.Render(2, changes);
            }
        };
        run(500);
        EXPECT_NE(Text(instance.State()).find("changedSincePresetLoaded=\"0\""), std::string::npos) << "at the opening";
        ParameterInfo info{};
        const int32 program = FindParam(*instance.controller, "Factory Preset", &info);
        ASSERT_GE(program, 0);
        ASSERT_GT(info.stepCount, 1);
        const auto programParam = static_cast<ParamID>(program);
        for (int load = 0; load < 8; ++load)
        {
            // The program list's next, from the preset the instance opened with.
            const auto preset = static_cast<int32>(
                std::lround(instance.controller->getParamNormalized(programParam) * info.stepCount) + 1);
            ASSERT_LE(preset, info.stepCount);
            SCOPED_TRACE(preset);
            const int edits = host.edits;
            EXPECT_EQ(
                instance.controller->setParamNormalized(programParam, static_cast<double>(preset) / info.stepCount),
                kResultOk);
            run(300);
            ASSERT_DOUBLE_EQ(instance.controller->getParamNormalized(programParam),
                             static_cast<double>(preset) / info.stepCount);
            EXPECT_GT(host.edits, edits); // the host heard the preset's values
            const std::string text = Text(instance.State());
            EXPECT_NE(text.find("changedSincePresetLoaded=\"0\""), std::string::npos);
        }
        (void)instance.controller->setComponentHandler(nullptr);
    }
}

class CModuleExit final : public ::testing::Environment
{
public:
    void TearDown() override { CBundleCopy::Get().Exit(); }
};

[[maybe_unused]] ::testing::Environment* const gModuleExit = ::testing::AddGlobalTestEnvironment(new CModuleExit);

} // namespace
