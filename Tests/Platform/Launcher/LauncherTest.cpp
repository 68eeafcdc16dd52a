#include "Platform/Launcher/Launcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

/** A detached start returns while the program still runs, in a session of its own and without
    our descriptors; nothing it does is waited for. */
TEST(Launcher, ADetachedProgramRunsOnWithoutUs)
{
    EXPECT_FALSE(StartDetached({"velmor-no-such-program-here"}));
    EXPECT_FALSE(StartDetached({}));

    char folder[] = "/tmp/velmor-detached-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string report = std::string(folder) + "/report";
    const int descriptor = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(descriptor, 3);
    const std::string script = "sleep 0.5; sid=$(cut -d' ' -f6 /proc/$$/stat); "
                               "if [ \"$sid\" != " +
                               std::to_string(::getsid(0)) +
                               " ]; then s=own; else s=shared; fi; "
                               "if [ -e /proc/self/fd/" +
                               std::to_string(descriptor) +
                               " ]; then d=leaked; else d=closed; fi; "
                               "echo \"$s $d\" > " +
                               report + ".part && mv " + report + ".part " + report;
    ASSERT_TRUE(StartDetached({"sh", "-c", script}));
    ::close(descriptor);
    EXPECT_NE(::access(report.c_str(), F_OK), 0); // still asleep: not waited for
    std::string text;
    for (int i = 0; i < 200 && text.empty(); ++i)
    {
        ::usleep(50000);
        if (FILE* file = std::fopen(report.c_str(), "r"))
        {
            char line[64] = {};
            if (std::fgets(line, sizeof line, file) != nullptr)
                text = line;
            std::fclose(file);
        }
    }
    EXPECT_EQ(text, "own closed\n");
    ::unlink(report.c_str());
    ::rmdir(folder);
}

} // namespace
} // namespace Velmor::Platform::Launcher
