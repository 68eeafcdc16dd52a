/*
 * Checks the message box that reports on a loaded skin. Each case fills a log, calls the report
 * with two display switches and a path, and compares the one box the backend recorded, or finds
 * none. Errors lead to a box whatever the switches say, while warnings and information need
 * theirs. The log is checked as well, because the report adds a success entry when there is no
 * problem to show.
 */
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/SkinLoadingReport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Velmor::GUI
{
namespace
{

using CLog = CoreUtilities::CMemMessageLog;

struct SLoadingReportCase
{
    const char* name;
    // The type and text of each entry, in the order they are logged.
    std::vector<std::pair<int, const char*>> entries;
    // When off, warnings neither raise a box nor appear in a list, and a load with nothing worse
    // counts as successful.
    bool showWarnings;
    // Governs the information lines in a list of problems as well as the box for a load without
    // problems.
    bool showInfo;
    // Only the part after the last slash is shown. When it is empty, as for "/skins/", or the path
    // is null, the text says "the skin".
    const char* path;
    int kind; // of the box shown, -1 for none
    const char* title;
    const char* text;
};

// The types alternate, so a list grouped by type would fail. With information off, the first and
// fourth entries drop out and the other three keep their order.
const std::vector<std::pair<int, const char*>> kMixedEntries = {
    {CLog::Information, "3 templates"}, {CLog::Warning, "unknown attribute"}, {CLog::Error, "no such image"},
    {CLog::Information, "2 fonts"},     {CLog::Error, "bad colour"}};

TEST(SkinLoadingReportTest, ReportsTheWorstKindListingTheShownKindsInLoggingOrder)
{
    // The information box leaves out the "info: " prefix used in the problem lists and ends with
    // the success line, so an empty log still gives one line.
    const SLoadingReportCase cases[] = {
        {"errors with everything shown", kMixedEntries, true, true, "/skins/Main.vlml", 2, "VLML Loading Error",
         "There were errors while loading Main.vlml:\n- info: 3 templates\n- warning: unknown attribute"
         "\n- error: no such image\n- info: 2 fonts\n- error: bad colour"},
        {"errors with warnings only", kMixedEntries, true, false, "/skins/Main.vlml", 2, "VLML Loading Error",
         "There were errors while loading Main.vlml:\n- warning: unknown attribute\n- error: no such image"
         "\n- error: bad colour"},
        {"errors with information only", kMixedEntries, false, true, "Main.vlml", 2, "VLML Loading Error",
         "There were errors while loading Main.vlml:\n- info: 3 templates\n- error: no such image"
         "\n- info: 2 fonts\n- error: bad colour"},
        {"errors alone", {{CLog::Error, "no such image"}, {CLog::Information, "2 fonts"}}, false, false, "a/b/Main.vlml", 2,
         "VLML Loading Error", "There were errors while loading Main.vlml:\n- error: no such image"},
        {"warnings with information",
         {{CLog::Warning, "unknown attribute"}, {CLog::Information, "2 fonts"}, {CLog::Warning, "unused define"}},
         true, true, "/skins/Main.vlml", 3, "VLML Warning",
         "There were warnings while loading Main.vlml:\n- warning: unknown attribute\n- info: 2 fonts"
         "\n- warning: unused define"},
        {"warnings alone", {{CLog::Warning, "unknown attribute"}, {CLog::Information, "2 fonts"}}, true, false,
         "/skins/Main.vlml", 3, "VLML Warning", "There were warnings while loading Main.vlml:\n- warning: unknown attribute"},
        {"hidden warnings, information shown", {{CLog::Information, "2 fonts"}, {CLog::Warning, "unknown attribute"}},
         false, true, "/skins/Main.vlml", 1, "VLML Info",
         "Information logged while loading Main.vlml:\n- 2 fonts\n- Skin loading successful"},
        {"hidden warnings, nothing shown", {{CLog::Warning, "unknown attribute"}}, false, false, "/skins/Main.vlml", -1,
         "", ""},
        {"an empty log, information shown", {}, true, true, "/skins/Main.vlml", 1, "VLML Info",
         "Information logged while loading Main.vlml:\n- Skin loading successful"},
        {"a folder path", {{CLog::Error, "no file"}}, false, false, "/skins/", 2, "VLML Loading Error",
         "There were errors while loading the skin:\n- error: no file"},
        {"no path", {}, false, true, nullptr, 1, "VLML Info",
         "Information logged while loading the skin:\n- Skin loading successful"},
    };
    for (const SLoadingReportCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Backend and log are new for each case, so boxes and entries of an earlier case cannot be
        // counted again.
        Platform::HeadlessGUI::CHeadlessBackend backend;
        CLog log;
        for (const auto& [type, text] : test.entries)
            log.Log(type, text, 0);
        // Taken before the call, which may add to the log. One hidden warning gives false here, so
        // that load must still log its success.
        const bool shownProblems = log.GetMessageCount(CLog::Error) > 0 ||
                                   (test.showWarnings && log.GetMessageCount(CLog::Warning) > 0);

        ShowSkinLoadingReport(backend, log, test.showWarnings, test.showInfo, test.path);

        const auto& shown = backend.GetShownMessageBoxes();
        if (test.kind < 0)
            EXPECT_TRUE(shown.empty());
        else
        {
            // This must stop the test on failure, since the lines below read the first element.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].kind, test.kind);
            EXPECT_EQ(shown[0].title, test.title);
            EXPECT_EQ(shown[0].text, test.text);
            EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"OK"});
        }
        // Only a load without a problem to show logs its success, once.
        ASSERT_EQ(log.GetEntries().size(), test.entries.size() + (shownProblems ? 0 : 1));
        if (!shownProblems)
        {
            // The size check above ensures an entry here even for an empty log, where 0 + 1 = 1.
            EXPECT_EQ(log.GetEntries().back().type, CLog::Information);
            EXPECT_STREQ(log.GetEntries().back().text.GetString(), "Skin loading successful");
        }
    }
}

} // namespace
} // namespace Velmor::GUI
