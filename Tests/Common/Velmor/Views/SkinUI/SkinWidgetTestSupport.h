#pragma once

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/Core/Commands/ICommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace Velmor::AppEngine::Testing
{

/** Counts the notifications of an event. */
class CCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

/** The queued invoker whose thread is the one that made it. */
class CThreadQueuedInvoker final : public Velmor::Testing::CQueuedInvoker
{
public:
    bool IsCurrentThread() override { return std::this_thread::get_id() == mThread; }

private:
    std::thread::id mThread = std::this_thread::get_id();
};

/** A skin widget on the headless backend whose GUI thread is the test's: a hand-driven run-loop
    timer and a queued invoker. */
struct CSkinWidgetHost
{
    explicit CSkinWidgetHost(System::IThreadInvoker* guiInvoker = nullptr)
        : widget(std::make_unique<CGUISkinWidget>(backend, nullptr, guiInvoker != nullptr ? guiInvoker : &invoker,
                                                  &timer))
    {
        widget->GetStateChangedEvent().AddListener(&stateChanged);
        widget->GetLoadedChangedEvent().AddListener(&loadedChanged);
    }
    ~CSkinWidgetHost()
    {
        if (widget != nullptr)
        {
            Core::ICommand* listener = &stateChanged;
            widget->GetStateChangedEvent().RemoveListener(listener, false);
            listener = &loadedChanged;
            widget->GetLoadedChangedEvent().RemoveListener(listener, false);
        }
    }

    /** The skin text as a file of the test's own folder. */
    static std::string Write(const std::string& text, const std::string& name)
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmor-skin-widget" /
                                       (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::create_directories(folder);
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    Velmor::Testing::CManualTimerProvider timer;
    Velmor::Testing::CQueuedInvoker invoker;
    CCounter stateChanged;
    CCounter loadedChanged;
    std::unique_ptr<CGUISkinWidget> widget;
};

} // namespace Velmor::AppEngine::Testing
