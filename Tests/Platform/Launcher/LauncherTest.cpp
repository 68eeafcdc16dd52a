#include "Platform/Launcher/Launcher.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Support/CTemporaryFolder.h"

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

// The started program waits on a pipe only this test writes to, so StartProgram returning shows
// it did not wait for the program; the program then finishes on its own.
TEST(Launcher, AStartedProgramRunsOnWithoutBeingWaitedFor)
{
    const Testing::CTemporaryFolder folder;
    const std::string gate = folder / "gate";
    const std::string done = folder / "done";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    ASSERT_EQ(StartProgram({"sh", "-c", "read line < \"$0\"; echo \"$line\" > \"$1\"", gate, done}), 0);
    EXPECT_FALSE(std::filesystem::exists(done));
    std::ofstream(gate) << "went on\n"; // blocks until the program opened the pipe
    std::string line;
    for (int tries = 0; tries < 500 && line.empty(); ++tries)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream file(done);
        std::getline(file, line);
    }
    EXPECT_EQ(line, "went on");
}

TEST(Launcher, StartingTellsAMissingProgramAndInterpretsNothing)
{
    EXPECT_EQ(StartProgram({"velmor-no-such-program-here"}), 127);
    EXPECT_EQ(StartProgram({"true; touch /tmp/velmor-never"}), 127);
    EXPECT_EQ(StartProgram({}), -1);
    EXPECT_EQ(StartProgram({""}), -1);
    EXPECT_EQ(StartProgram({"true"}), 0);
    // Arguments stay whole and unexpanded; a leading "-" is an argument, not a shell option.
    const Testing::CTemporaryFolder folder;
    const std::string target = folder / "a b $HOME";
    ASSERT_EQ(StartProgram({"touch", "--", target}), 0);
    for (int tries = 0; tries < 500 && !std::filesystem::exists(target); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists("/tmp/velmor-never"));
}

} // namespace
} // namespace Velmor::Platform::Launcher
