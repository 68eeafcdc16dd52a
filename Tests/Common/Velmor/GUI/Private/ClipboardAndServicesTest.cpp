/*
 * Checks how text, file paths and format names are coded for the clipboard and read back, and what
 * the desktop opener accepts. The clipboard tests use one held in memory, so they can look at the
 * exact bytes written and also plant bytes as another program might write them. Of the opener
 * tests, one swaps in a launcher that records its arguments and the other lets a real launch fail.
 */
#include "Velmor/GUI/Private/ClipboardFormats.h"
#include "Velmor/GUI/Private/SystemServices.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Velmor::GUI::Private
{
namespace
{

TEST(ClipboardFormatsTest, TextIsWrittenWithoutTerminatorAndReadEitherWay)
{
    System::CMemoryClipboard clipboard;
    ASSERT_TRUE(SetClipboardText(clipboard, "Gain 3 dB"));
    auto data = clipboard.GetData(GetTextClipboardFormat());
    ASSERT_TRUE(data);
    // The string is built from pointer and size, so a terminator counted in the size would show up
    // as an extra character and fail the comparison.
    EXPECT_EQ(std::string(static_cast<const char*>(data->GetBytes()), data->GetSize()), "Gain 3 dB");
    EXPECT_TRUE(ClipboardHasText(clipboard));

    // Reading stops at the first zero byte, so the five bytes "ab\0cd" give "ab", and "abc" reads
    // the same with or without a terminator. Empty data still counts as text and succeeds with an
    // empty string.
    struct
    {
        std::string bytes;
        std::string expected;
    } const written[] = {
        {std::string("abc"), "abc"},
        {std::string("abc\0", 4), "abc"},
        {std::string("ab\0cd", 5), "ab"},
        {std::string(), ""},
        {std::string("caf\xc3\xa9"), "caf\xc3\xa9"},
    };
    for (const auto& item : written)
    {
        clipboard.SetData(item.bytes.data(), static_cast<int>(item.bytes.size()), GetTextClipboardFormat());
        std::string text = "stale";
        EXPECT_TRUE(GetClipboardText(clipboard, text));
        EXPECT_EQ(text, item.expected);
    }
    clipboard.Clear();
    // The old content shows that a failed read clears the output and does not leave it as it was.
    std::string text = "stale";
    EXPECT_FALSE(GetClipboardText(clipboard, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(SetClipboardText(clipboard, nullptr));
}

TEST(ClipboardFormatsTest, FilesTravelAsExactFileURLs)
{
    System::CMemoryClipboard clipboard;
    // Space, percent and hash have to become %20, %25 and %23: a bare percent would read as the
    // start of an escape and a bare hash as the start of a fragment. The slashes stay as they are.
    const std::string path = "/tmp/My Presets/100% drive #2.preset";
    ASSERT_TRUE(SetClipboardFile(clipboard, path.c_str()));
    auto data = clipboard.GetData(GetFileClipboardFormat());
    ASSERT_TRUE(data);
    const std::string url(static_cast<const char*>(data->GetBytes()), data->GetSize());
    EXPECT_EQ(url, "file:///tmp/My%20Presets/100%25%20drive%20%232.preset");
    std::string back;
    ASSERT_TRUE(GetClipboardFile(clipboard, back));
    EXPECT_EQ(back, path);

    // A file URL needs a full path, so a relative one is completed with the current directory and
    // comes back absolute.
    ASSERT_TRUE(SetClipboardFile(clipboard, "relative.txt"));
    ASSERT_TRUE(GetClipboardFile(clipboard, back));
    EXPECT_EQ(back, (std::filesystem::current_path() / "relative.txt").string());
    EXPECT_FALSE(SetClipboardFile(clipboard, ""));
    EXPECT_FALSE(SetClipboardFile(clipboard, nullptr));
}

TEST(ClipboardFormatsTest, FileURLListsAsOtherApplicationsWriteThem)
{
    // The first URL in the list wins, comment lines are skipped, and a zero byte ends the data;
    // the length 18 keeps the bytes after that zero in the string. The host may be missing or
    // localhost. Another host, another scheme, a broken escape or an escaped zero byte is refused,
    // and the path is then left empty.
    struct
    {
        std::string data;
        bool ok;
        const char* path;
    } const cases[] = {
        {"file:///home/u/a.wav", true, "/home/u/a.wav"},
        {"file:///home/u/a.wav\r\nfile:///home/u/b.wav\r\n", true, "/home/u/a.wav"},
        {"# comment\r\nfile://localhost/x%C3%A9.wav", true, "/x\xc3\xa9.wav"},
        {std::string("file:///a.wav\0junk", 18), true, "/a.wav"},
        {"file:/short/form", true, "/short/form"},
        {"file://otherhost/x", false, ""},
        {"http://example.com/x", false, ""},
        {"file:///bad%2", false, ""},
        {"file:///bad%zz", false, ""},
        {"file:///nul%00byte", false, ""},
        {"file://", false, ""},
        {"", false, ""},
        {"# only a comment\n", false, ""},
    };
    for (const auto& c : cases)
    {
        System::CMemoryClipboard clipboard;
        clipboard.SetData(c.data.data(), static_cast<int>(c.data.size()), GetFileClipboardFormat());
        std::string path;
        EXPECT_EQ(GetClipboardFile(clipboard, path), c.ok) << c.data;
        EXPECT_EQ(path, c.path) << c.data;
    }
}

TEST(ClipboardFormatsTest, FormatNamesMapToTypesAndBack)
{
    // In these rows a shaped name has a dot, does not start with a dot or hyphen, and contains no
    // space or non-ASCII letter. Such names serve as clipboard types unchanged.
    struct
    {
        const char* name;
        bool shaped;
    } const cases[] = {
        {"public.utf8-plain-text", true}, {"com.example.x1", true}, {"Velmor Object", false},
        {"nodot", false},                 {".leading", false},      {"-leading.dot", false},
        {"a.b c", false},                 {"", false},              {"ümlaut.x", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IsIdentifierShapedFormat(c.name), c.shaped) << c.name;
        const std::string type = ClipboardTypeFromFormatName(c.name);
        if (c.shaped)
            EXPECT_EQ(type, c.name);
        else if (*c.name != 0)
        {
            // The coded type must pass the same shape test that the name failed, or it could not
            // serve as a type either.
            EXPECT_TRUE(IsIdentifierShapedFormat(type.c_str())) << type;
            EXPECT_EQ(type.rfind("dyn.", 0), 0u);
        }
        // Holds for every row, shaped or not, so no name is lost on the way through the clipboard.
        EXPECT_EQ(FormatNameFromClipboardType(type.c_str()), c.name);
    }
    // Both types start with the prefix of coded names yet come back unchanged, so the prefix alone
    // does not make a type decodable.
    EXPECT_EQ(FormatNameFromClipboardType("dyn.xzz"), "dyn.xzz");
    EXPECT_EQ(FormatNameFromClipboardType("dyn.x0041"), "dyn.x0041");
}

class CRecordingLauncher : public IProgramLauncher
{
public:
    int Run(const std::vector<std::string>& arguments) override
    {
        runs.push_back(arguments);
        return status;
    }
    std::vector<std::vector<std::string>> runs;
    // What Run reports back; 0 counts as success, and a test sets another value to play a failed
    // launch.
    int status = 0;
};

TEST(SystemServicesTest, OpenPassesOnlyAbsolutePathsAndWebAddresses)
{
    CRecordingLauncher launcher;
    // The launcher is set for the whole process and this one is a local, so the previous one is
    // kept and put back at the end.
    IProgramLauncher* previous = SetProgramLauncher(&launcher);
    // Accepted are absolute paths and http, https or mailto addresses, with the scheme in either
    // case. "Finder", in exactly that spelling, opens the containing folder:
    // /home/u/Presets/a.preset becomes /home/u/Presets. Other application names change nothing. A
    // leading hyphen is refused because the opener would take it as an option.
    struct
    {
        const char* path;
        const char* application;
        const char* opened; // null: refused
    } const cases[] = {
        {"/home/u/My Presets/a 'b' $(c).preset", nullptr, "/home/u/My Presets/a 'b' $(c).preset"},
        {"https://example.com/manual?x=1&y=2", nullptr, "https://example.com/manual?x=1&y=2"},
        {"HTTP://example.com", nullptr, "HTTP://example.com"},
        {"mailto:support@example.com", nullptr, "mailto:support@example.com"},
        {"/home/u/Presets/a.preset", "Finder", "/home/u/Presets"},
        {"/a.preset", "Finder", "/"},
        {"/home/u/Presets/a.preset", "finder", "/home/u/Presets/a.preset"},
        {"/home/u/x", "TextEdit", "/home/u/x"},
        {"-e", nullptr, nullptr},
        {"--help", nullptr, nullptr},
        {"file:///usr/bin/xterm", nullptr, nullptr},
        {"relative/file.txt", nullptr, nullptr},
        {"javascript:alert(1)", nullptr, nullptr},
        {"https://", nullptr, nullptr},
        {"/a\nb", nullptr, nullptr},
        {"", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        launcher.runs.clear();
        const bool opened = OpenWithApplication(c.path, c.application);
        EXPECT_EQ(opened, c.opened != nullptr) << (c.path ? c.path : "null");
        if (c.opened == nullptr)
            EXPECT_TRUE(launcher.runs.empty());
        else
        {
            ASSERT_EQ(launcher.runs.size(), 1u);
            // The path is one element of the argument list, so the spaces, quotes and $(c) in the
            // first row have to arrive unchanged.
            EXPECT_EQ(launcher.runs[0], (std::vector<std::string>{"xdg-open", c.opened}));
        }
    }
    // The path itself is acceptable, so the false below comes from the launcher's non-zero status
    // alone.
    launcher.status = 4;
    EXPECT_FALSE(OpenWithApplication("/tmp", nullptr));
    SetProgramLauncher(previous);
}

TEST(SystemServicesTest, AMissingOpenerIsAFailure)
{
    // xdg-open is not installed on the build machines; where it is, this is not run.
    if (std::filesystem::exists("/usr/bin/xdg-open"))
        GTEST_SKIP() << "xdg-open is installed";
    // No recording launcher is set here, so the missing program has to come back as false and not
    // as a silent success.
    EXPECT_FALSE(OpenWithApplication("/tmp", nullptr));
}

} // namespace
} // namespace Velmor::GUI::Private
