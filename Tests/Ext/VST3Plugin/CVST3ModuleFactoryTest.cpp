#include "Ext/VST3Plugin/CVST3ModuleFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace VelmorExt::VST3Plugin
{
namespace
{

using namespace Velmor::Platform::VST3;

FUnknown* CreateNothing(void*)
{
    return nullptr;
}

void DescribeOneClass(SVST3PluginClass& plugin)
{
    plugin.classId = MakeInterfaceId(1, 2, 3, 4);
    plugin.vendor = "Maker";
    plugin.name = "Racing";
    plugin.category = 7;
    plugin.create = CreateNothing;
}

// Hosts scan and create on several threads: one thread's last release of the factory races
// another's GetPluginFactory. A factory on its way out is never handed out again.
TEST(CVST3ModuleFactory, GetPluginFactoryRacingTheLastReleaseNeverHandsOutADyingFactory)
{
    CVST3ModuleFactory module(DescribeOneClass);
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    std::atomic<int> ready{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i)
            {
                IPluginFactory* factory = module.GetPluginFactory();
                if (factory == nullptr || factory->countClasses() != 1)
                    wrong.fetch_add(1);
                if (factory != nullptr)
                    factory->release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);

    // Between hosts the slot is empty again: the next call builds a factory with one reference.
    IPluginFactory* factory = module.GetPluginFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->addRef(), 2u);
    EXPECT_EQ(factory->release(), 1u);
    EXPECT_EQ(factory->release(), 0u);
}

} // namespace
} // namespace VelmorExt::VST3Plugin
