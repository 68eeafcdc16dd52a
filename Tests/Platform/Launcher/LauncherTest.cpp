#include "Platform/Launcher/Launcher.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Velmor::Platform::Launcher
{
namespace
{

TEST(Launcher, ExitStatusComesBackAndNothingIsInterpreted)
{
    EXPECT_EQ(RunProgram({"true"}), 0);
    EXPECT_EQ(RunProgram({"false"}), 1);
    EXPECT_EQ(RunProgram({"velmor-no-such-program-here"}), -1);
    EXPECT_EQ(RunProgram({}), -1);
    // An argument is one argument: no shell splits or expands it.
    EXPECT_EQ(RunProgram({"test", "a b", "=", "a b"}), 0);
    EXPECT_EQ(RunProgram({"test", "$HOME", "=", "$HOME"}), 0);
    EXPECT_EQ(RunProgram({"true; false"}), -1);
}

TEST(Launcher, TheChildGetsNoDescriptorOfOurs)
{
    // Opened without close-on-exec, as a host's descriptors may be.
    const int descriptor = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(descriptor, 3);
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    EXPECT_EQ(RunProgram({"test", "-e", path}), 1);
    EXPECT_EQ(RunProgram({"test", "-e", "/proc/self/fd/2"}), 0);
    ::close(descriptor);
}

} // namespace
} // namespace Velmor::Platform::Launcher
