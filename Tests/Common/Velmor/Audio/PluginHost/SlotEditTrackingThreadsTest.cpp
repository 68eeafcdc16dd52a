// A hosted plug-in reporting gestures from threads of its own while the model's thread runs what
// reached it: the slot counts and flags under its lock and hands the rest over.
#include "Common/Velmor/Audio/PluginHost/SlotControllerSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace Velmor::Audio::PluginHost
{
namespace
{

using namespace SlotTest;
using Lines = std::vector<std::string>;

TEST_F(CSlotModelTest, GesturesFromOtherThreadsEndInOneBracketEach)
{
    ASSERT_TRUE(LoadSlot()) << Log();
    const auto plugin = Place(2);
    invoker.current = false;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round)
    {
        gestureLog.clear();
        // Two overlapping gestures on two parameters, from two threads.
        auto& params = plugin->processor.list.items;
        params[0]->BeginCapture();
        params[1]->BeginCapture();
        std::thread first([&] {
            for (int i = 1; i <= 10; ++i)
                params[0]->SetValue(i / 20.0 + round % 2 * 0.5);
        });
        std::thread second([&] {
            for (int i = 1; i <= 10; ++i)
                params[1]->SetValue(i / 20.0 + round % 2 * 0.5);
        });
        first.join();
        second.join();
        invoker.RunAll();
        std::thread ending([&] {
            params[0]->EndCapture();
            params[1]->EndCapture();
        });
        ending.join();
        invoker.RunAll();
        EXPECT_EQ(gestureLog, (Lines{"changed", "begin", "changed", "end"})) << "round " << round;
    }
}

} // namespace
} // namespace Velmor::Audio::PluginHost
