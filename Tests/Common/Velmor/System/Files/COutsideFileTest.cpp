/*
 * Checks that files from outside are read only if they are regular files within the size bound of
 * their kind. Reading goes by plain name or under a path policy, which must first allow the path.
 * The size is checked on opening and again while reading, and a failed read leaves the output
 * empty. Refusals go to a log, and the record of those already logged is shared by the process, so
 * a test that counts lines has to reset it first.
 */
#include "Velmor/System/Files/COutsideFile.h"

#include "Velmor/Core/IMessageLog.h"
#include "Velmor/System/Files/CPathPolicy.h"

#include "Support/CTemporaryFolder.h"
#include "Support/HostileFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Velmor::System
{
namespace
{
using Testing::EHostileFile;

// Keeps the messages in order, with a null text as an empty line, so that tests can count refusals
// and search their wording.
class CCollectingLog final : public Core::IMessageLog
{
public:
    void Log(int, const char* text, unsigned) override { lines.emplace_back(text != nullptr ? text : ""); }
    std::vector<std::string> lines;
};

// The stream is a temporary that dies at the end of its statement, so the text is flushed and the
// file closed before the path is returned.
std::string WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Far above the one second a refusal may take, so a blocked open is told apart from a slow one.
constexpr auto kLimit = std::chrono::milliseconds(5000);
} // namespace

// Every hostile kind through both ways of opening, beside a twin holding the same first bytes:
// refused at once, nothing read or allocated for it, the twin read whole.
TEST(COutsideFile, RefusesEveryFileButARegularOneWithoutReadingIt)
{
    const Testing::CTemporaryFolder folder;
    const std::string start = "<Preset version=\"1\"/>";
    CPathPolicy policy;
    policy.SetBaseFolder(folder.Path());
    for (const EHostileFile kind : Testing::kHostileFiles)
        for (const int road : {0, 1, 2})
        {
            static const char* const kRoads[] = {"opened by name", "under the policy", "read by the policy"};
            SCOPED_TRACE(std::string(Testing::HostileFileName(kind)) + " " + kRoads[road]);
            // Kind and road both go into the name, so no round meets a file left by another.
            const std::string name = std::to_string(static_cast<int>(kind)) + "-" + std::to_string(road);
            const std::string hostile = folder / (name + ".preset");
            ASSERT_TRUE(Testing::MakeHostileFile(kind, hostile, start));
            const std::string twin = WriteText(folder / (name + "-twin.preset"), start);
            // Packs the outcome into the one number a bounded run gives back: 1 for the whole
            // text, 2 for other bytes, 0 for a refusal with the output emptied, 3 for a refusal
            // that left something in it. The output starts as "left over" so that a reader which
            // forgets to clear it yields 3.
            const auto read = [&](const std::string& path) {
                std::string bytes = "left over";
                std::string resolved;
                const bool ok = road == 0   ? ReadOutsideFile(path.c_str(), EOutsideFile::Preset, bytes)
                                : road == 1 ? ReadOutsideFile(policy, path, EOutsideFile::Preset, bytes)
                                            : policy.ReadFile(path, GetOutsideFileBound(EOutsideFile::Preset), bytes, resolved);
                return ok ? (bytes == start ? 1 : 2) : (bytes.empty() ? 0 : 3);
            };
            const Testing::SBoundedRun refused = Testing::RunBounded(kLimit, [&] { return read(hostile); });
            ASSERT_TRUE(refused.finished) << "blocked";
            ASSERT_TRUE(refused.exited) << "crashed";
            EXPECT_EQ(refused.result, 0);
            EXPECT_LT(refused.seconds, 1.0);
            // One MiB is far below the 16 MiB bound of a preset, so a buffer sized by the bound
            // would be noticed.
            EXPECT_LT(refused.allocatedBytes, 1 << 20);
            // The twin goes through the same road with the same bytes, which shows that the
            // refusal came from the kind of file and not from its path or content.
            const Testing::SBoundedRun readTwin = Testing::RunBounded(kLimit, [&] { return read(twin); });
            EXPECT_EQ(readTwin.result, 1);
        }
}

// The bound of each kind holds on the size before anything is allocated; a file at the bound
// is read.
TEST(COutsideFile, RefusesAFileLargerThanItsKindsBound)
{
    const Testing::CTemporaryFolder folder;
    // The bounds are written out here and not taken from the code under test, so changing one
    // there means changing it here too.
    const struct
    {
        EOutsideFile kind;
        std::int64_t bound;
    } kinds[] = {
        {EOutsideFile::Preset, 16 << 20},  {EOutsideFile::Markup, 32 << 20}, {EOutsideFile::Picture, 64 << 20},
        {EOutsideFile::Font, 64 << 20},    {EOutsideFile::Object, 16 << 20},
        {EOutsideFile::Audio, std::int64_t(1) << 30}, {EOutsideFile::HostedState, 64 << 20},
    };
    for (const auto& entry : kinds)
    {
        SCOPED_TRACE(GetOutsideFileKindName(entry.kind));
        EXPECT_EQ(GetOutsideFileBound(entry.kind), entry.bound);
        const std::string at = folder / "at", past = folder / "past";
        for (const auto& [path, size] : {std::pair{at, entry.bound}, std::pair{past, entry.bound + 1}})
        {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            // Setting the length writes no data, so on file systems with sparse files even the 1
            // GiB audio case takes hardly any space. Both names are used again for the next kind,
            // which is why the open truncates.
            ASSERT_EQ(::ftruncate(fd, size), 0);
            ::close(fd);
        }
        const COutsideFile atBound = COutsideFile::Open(at.c_str(), entry.kind);
        EXPECT_TRUE(atBound.IsOpen());
        EXPECT_EQ(atBound.GetSize(), entry.bound);
        // The bound itself is still allowed: a preset of 16777216 bytes opens, and one of 16777217
        // is refused.
        const COutsideFile pastBound = COutsideFile::Open(past.c_str(), entry.kind);
        EXPECT_FALSE(pastBound.IsOpen());
        EXPECT_NE(pastBound.GetRefusal().find("more than"), std::string::npos) << pastBound.GetRefusal();
    }
}

// A file that grows past its bound after it was opened is refused when read, not read on.
TEST(COutsideFile, RefusesAFileThatGrewPastItsBoundWhileRead)
{
    const Testing::CTemporaryFolder folder;
    const std::string path = WriteText(folder / "growing.preset", "small");
    COutsideFile file = COutsideFile::Open(path.c_str(), EOutsideFile::Preset);
    ASSERT_TRUE(file.IsOpen());
    // The file had 5 bytes when its size was checked on opening. It grows through its path while
    // the handle stays open, so only a check made during ReadAll can notice.
    ASSERT_EQ(::truncate(path.c_str(), GetOutsideFileBound(EOutsideFile::Preset) + 10), 0);
    std::string bytes;
    EXPECT_FALSE(file.ReadAll(bytes));
    EXPECT_TRUE(bytes.empty());
}

// A refusal names the path and why, once however often the file is asked for; a missing file is
// no refusal and says nothing.
TEST(COutsideFile, LogsARefusalOnceWithItsPathAndReason)
{
    const Testing::CTemporaryFolder folder;
    const std::string pipe = folder / "pipe.png";
    ASSERT_TRUE(Testing::MakeHostileFile(EHostileFile::NamedPipe, pipe));
    CCollectingLog log;
    // The record of logged refusals is static and outlives any single log, so entries from earlier
    // tests are dropped before lines are counted.
    COutsideFile::ForgetLoggedRefusals();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(COutsideFile::Open(pipe.c_str(), EOutsideFile::Picture, &log).IsOpen());
    EXPECT_FALSE(COutsideFile::Open((folder / "missing.png").c_str(), EOutsideFile::Picture, &log).IsOpen());
    // Four opens failed, three on the pipe and one on the missing file, and together they leave a
    // single line.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(pipe), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("named pipe"), std::string::npos) << log.lines[0];
}

// Under a policy a path outside its roots is refused before anything is opened, and a link
// inside a root pointing out of it too.
TEST(COutsideFile, UnderAPolicyOpensOnlyInsideItsRoots)
{
    const Testing::CTemporaryFolder folder;
    folder.MakeFolder("skin");
    folder.MakeFolder("outside");
    const std::string secret = WriteText(folder / "outside/secret.xml", "secret");
    const std::string inside = WriteText(folder / "skin/own.xml", "own");
    // The link's own name lies inside the root, so only resolving it shows that it leads outside.
    std::filesystem::create_symlink(secret, folder / "skin/leak.xml");
    CPathPolicy policy;
    policy.SetBaseFolder(folder / "skin");
    CCollectingLog log;
    std::string bytes;
    EXPECT_TRUE(ReadOutsideFile(policy, inside, EOutsideFile::Object, bytes, &log));
    EXPECT_EQ(bytes, "own");
    EXPECT_FALSE(ReadOutsideFile(policy, secret, EOutsideFile::Object, bytes, &log));
    EXPECT_FALSE(ReadOutsideFile(policy, folder / "skin/leak.xml", EOutsideFile::Object, bytes, &log));
    // The first read left "own" in the buffer, so finding it empty shows that a refusal clears
    // earlier content.
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(log.lines.empty());
}

} // namespace Velmor::System
