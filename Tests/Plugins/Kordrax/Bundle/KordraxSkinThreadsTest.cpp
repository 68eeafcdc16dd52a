// The product's skin open headless over the product's plug-in while a host automates the shaper
// from its processing thread: the editor's refreshes copy and draw the transfer curves the blocks
// publish. The ThreadSanitizer build runs it: no data race between the two.
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Plugins/Kordrax/CKordrax.h"
#include "Support/CTemporaryFolder.h"
#include "Support/PluginRig.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/Plugin/Model/PluginModelExposure.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <thread>

namespace Velmor::Plugins::Kordrax
{
namespace
{

namespace fs = std::filesystem;

/** What the editor publishes to the skin besides the plug-in: the preset's name and modified flag,
    the zoom and the named actions (none of them run here). */
void AddEditorValues(AppEngine::CSkinModel& model, const AppEngine::ISkinModelExposure* required)
{
    using namespace DataModel::Objects;
    auto* name = new CCaptureString("Crunch Lead");
    name->GetInfoObject() = CStringInfo("Preset Name", nullptr, "No Name");
    model.AddConstString("current_preset.name", name, required, true);
    auto* modified = new CCaptureParam();
    modified->GetInfoObject() = CParamInfo(EParamType::Boolean, "Preset Modified", nullptr, nullptr, nullptr, 0.0, 1.0, 0.0);
    model.AddConstParam("current_preset.modified", modified, required, true);
    auto* zoom = new CCaptureParam();
    zoom->GetInfoObject() = CParamInfo(EParamType::Real, "Zoom", "%", nullptr, nullptr, 70.0, 200.0, 100.0);
    zoom->SetValue(100.0);
    model.AddParam("gui.zoom", zoom, required, true);
    for (const char* action : {"OpenMenu", "OpenPresetsMenu", "DisplayAbout", "Undo", "Redo", "NextPreset",
                               "PreviousPreset", "LoadPreset", "SavePreset"})
        model.AddAction(action, new CAction(), required, true);
    for (int input = 0; input < 128; ++input)
        model.AddAction(("Show_dsp.input" + std::to_string(input) + "_ControlSetup").c_str(), new CAction(), required,
                        true);
}

TEST(KordraxSkinThreads, TheEditorDrawsTheTransferCurvesWhileAHostAutomatesTheShaper)
{
    Velmor::Testing::CTemporaryFolder folder;
    Velmor::Testing::CStaticSettings settings{folder.Path()};
    PluginsFilters::CKordrax::CConfig config;
    config.channelsCount = 1;
    config.metersEnabled = true;
    Velmor::Testing::CPluginInstance instance(new PluginsFilters::CKordrax(config), settings);
    Platform::HeadlessGUI::CHeadlessBackend backend;
    Velmor::Testing::CManualTimerProvider timer;
    Velmor::Testing::CQueuedInvoker invoker;
    AppEngine::CGUISkinWidget widget{backend, nullptr, &invoker, &timer};

    const fs::path skin = fs::path(KORDRAX_DATA_FOLDER) / "Skins" / "default.xml";
    const AppEngine::ISkinModelExposure* required = widget.PreParseSkin(skin.c_str());
    ASSERT_NE(required, nullptr);
    Audio::Plugin::ExposePluginToModel(instance.internals->GetConnections(), widget.GetSkinData().GetModel(), required,
                                       nullptr, nullptr, nullptr, nullptr, false);
    AddEditorValues(widget.GetSkinData().GetModel(), required);
    const bool loaded = widget.LoadSkin(skin.c_str(), 1.0);
    std::string reports;
    for (const auto& box : backend.GetShownMessageBoxes())
        reports += box.text + "\n";
    ASSERT_TRUE(loaded) << reports;
    ASSERT_TRUE(widget.CreateView({0, 0}));
    constexpr int kBlock = 256;
    Audio::DSP::CProcessSetup setup;
    setup.maxBlockSize = kBlock;
    setup.variationsCount = 2;
    ASSERT_TRUE(instance.internals->SetupProcessing(setup, 48000.0));

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        Velmor::Testing::CBlockRig rig(*instance.internals, kBlock);
        rig.in.resize(kBlock);
        long sample = 0;
        for (int b = 0; !done.load(); ++b)
        {
            // The knees of both halves and the drive move every block, as automation moves them.
            const double t = 0.5 + 0.4 * std::sin(b * 0.05);
            instance.adapters->GetItem(45).SetValue(t);       // X+ Down
            instance.adapters->GetItem(46).SetValue(1.0 - t); // Y+ Down
            instance.adapters->GetItem(47).SetValue(0.9 * t); // X+ Up
            instance.adapters->GetItem(48).SetValue(t);       // Y+ Up
            for (int i = 0; i < kBlock; ++i, ++sample)
                rig.in[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 220.0 * sample / 48000.0));
            rig.Block(kBlock);
            blocks.fetch_add(1);
        }
    });
    auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
    // Refreshes as the editor's timers make them, each drawing what changed, until the blocks
    // moved the shaper many times.
    for (int refresh = 0; refresh < 200 && (refresh < 40 || blocks.load() < 400); ++refresh)
    {
        const auto timers = timer.timers;
        for (const auto& [command, period] : timers)
            timer.Tick(command);
        invoker.RunAll();
        adapter.Redraw();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    done = true;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    widget.DestroyView();
    widget.UnloadSkin();
}

} // namespace
} // namespace Velmor::Plugins::Kordrax
