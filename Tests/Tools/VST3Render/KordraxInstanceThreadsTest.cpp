#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPlugView.h"
#include "Platform/VST3/IPluginFactory.h"
#include "Support/CTemporaryFolder.h"
#include "Support/HomeFolder.h"

#include "Support/TestDisplay.h"

// Hosts loading a session make the plug-in's instances on several threads at once. With a display
// every instance builds its editor's toolkit parts at creation, and the module-wide ones among them
// (the pop-up menus' tracker, the file chooser) are installed by whichever instance comes first.
// Run under ThreadSanitizer on this build's own bundle, so a race there fails the program.
namespace
{

using namespace Velmor::Platform::VST3;

const unsigned char kKordraxClass[16] = {0x4B, 0x72, 0x64, 0x78, 0x3A, 0x91, 0x4E, 0x0C,
                                         0xA7, 0x52, 0x1D, 0xE8, 0x6F, 0x30, 0xB4, 0x15};

TEST(KordraxInstanceThreads, InstancesWithEditorsMadeAtOnceOnSeveralThreads)
{
    VELMOR_REQUIRE_EDITOR_DISPLAY();
    Velmor::Testing::CTemporaryFolder home;
    Velmor::Testing::UseHomeFolder(home.Path());
    void* module = dlopen(KORDRAX_BUNDLE "/Contents/x86_64-linux/Kordrax.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(module, "ModuleEntry"));
    auto exit = reinterpret_cast<bool (*)()>(dlsym(module, "ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(module, "GetPluginFactory"));
    ASSERT_TRUE(entry != nullptr && exit != nullptr && getFactory != nullptr);
    ASSERT_TRUE(entry(module));
    IPluginFactory* factory = getFactory();

    // Two rounds: the second finds the first round's instances gone and installs the parts again.
    constexpr int kThreads = 4;
    std::atomic<int> withoutEditor{0};
    for (int round = 0; round < 2; ++round)
    {
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                void* obj = nullptr;
                if (factory->createInstance(reinterpret_cast<const char*>(kKordraxClass), IComponent::iid.data(),
                                            &obj) != kResultOk)
                {
                    withoutEditor.fetch_add(1);
                    return;
                }
                auto* component = static_cast<IComponent*>(obj);
                component->initialize(nullptr);
                void* controller = nullptr;
                IPlugView* view = nullptr;
                if (component->queryInterface(IEditController::iid.data(), &controller) == kResultOk)
                {
                    view = static_cast<IEditController*>(controller)->createView("editor");
                    static_cast<IEditController*>(controller)->release();
                }
                if (view == nullptr)
                    withoutEditor.fetch_add(1);
                else
                    view->release();
                component->terminate();
                component->release();
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    EXPECT_EQ(withoutEditor.load(), 0) << "instances without an editor on the display";
    factory->release();
    EXPECT_TRUE(exit());
    dlclose(module);
}

} // namespace
