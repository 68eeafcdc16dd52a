// The factory presets' table as its reader takes it: the forms a reviewer writes, and the faults
// that must stop the build with the line they are on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PresetTable.h"

namespace
{

using namespace Kordrax::Presets;

// One text holds the accepted forms side by side: a comment, an empty line, ranges written "<1",
// "1-10" and ">40", a folder with no range, spaces around "=", and presets that leave out later
// parts.
TEST(PresetTableTest, ReadsFoldersRangesSettingsAndLoudness)
{
    const STable table = ParseTable("# comment\n"
                                    "\n"
                                    "[Clean] thd <1\n"
                                    "Boost | Gain=6; Pre LC Frequency = 120; Pre LC Slope=18 dB/oct | loudness +6\n"
                                    "[Overdrive] thd 1-10\n"
                                    "Crunch | Drive=2.5;\n"
                                    "[Fuzz] thd >40\n"
                                    "Buzz\n"
                                    "[Odd]\n"
                                    "Other | | loudness -4.5\n");
    // Both checks are fatal because the lines below index the presets directly, and a table with
    // an error holds none.
    ASSERT_EQ(table.error, "");
    ASSERT_EQ(table.presets.size(), 4u);
    const SPreset& boost = table.presets[0];
    EXPECT_EQ(boost.folder, "Clean");
    EXPECT_EQ(boost.name, "Boost");
    ASSERT_EQ(boost.settings.size(), 3u);
    EXPECT_EQ(boost.settings[1].title, "Pre LC Frequency");
    EXPECT_EQ(boost.settings[1].value, 120.0);
    EXPECT_EQ(boost.settings[1].Text(), ""); // a plain value
    // The number stays as written before its unit: 18, not the 3 steps of 6 dB/oct that the plain
    // parameter would count.
    EXPECT_EQ(boost.settings[2].value, 18.0);
    EXPECT_EQ(boost.settings[2].Text(), "18 dB/oct"); // as the editor writes it
    EXPECT_EQ(boost.loudness, 6.0);
    EXPECT_EQ(boost.line, 4);
    ASSERT_TRUE(boost.distortion);
    EXPECT_EQ(boost.distortion->high, 1.0);
    EXPECT_EQ(table.presets[1].distortion->low, 1.0);
    // The semicolon after "Drive=2.5" closes that setting and does not start an empty second one.
    EXPECT_EQ(table.presets[1].settings.size(), 1u);
    // ">40" gives no upper end, so the high bound is infinite.
    EXPECT_TRUE(std::isinf(table.presets[2].distortion->high));
    EXPECT_TRUE(table.presets[2].settings.empty());
    EXPECT_FALSE(table.presets[3].distortion); // a folder without a range promises none
    // The empty middle part keeps the loudness in third place, so a preset can have a loudness
    // without any settings.
    EXPECT_EQ(table.presets[3].loudness, -4.5);
}

TEST(PresetTableTest, AFaultNamesItsLineAndLeavesNoPresets)
{
    const struct
    {
        const char* text;
        // Only the start of the message, so a case can stop before the wording that follows.
        const char* error;
    } cases[] = {
        {"Boost | Gain=6\n", "line 1: a preset before any folder"},
        {"[Clean\nBoost\n", "line 1: a folder line needs"},
        {"[Clean] thd 10-1\n", "line 1: a folder's range"},
        {"[Clean] distortion <1\n", "line 1: a folder's range"},
        {"[Clean] thd <\n", "line 1: a folder's range"},
        {"[A]\n[A]\n", "line 2: the folder \"A\" comes twice"},
        {"[A]\nX\n[B]\nX\n", "line 4: the preset \"X\" comes twice"},
        {"[A]\nX | Gain\n", "line 2: a setting reads"},
        {"[A]\nX | Gain=loud\n", "line 2: a setting reads"},
        {"[A]\nX | Gain=1e999\n", "line 2: a setting reads"},
        {"[A]\nX | Gain=1; Gain=2\n", "line 2: \"Gain\" is set twice"},
        // A slope's plain value counts steps: only the editor's dB/oct, in whole steps, is taken.
        {"[A]\nX | Post LC Slope=2\n", "line 2: \"Post LC Slope\" is a slope: write it in dB/oct"},
        {"[A]\nX | Post LC Slope=12 steps\n", "line 2: \"Post LC Slope\" is a slope"},
        {"[A]\nX | Post LC Slope=15 dB/oct\n", "line 2: \"Post LC Slope=15 dB/oct\" is not a multiple of 6"},
        {"[A]\nX | Pre HC Slope=-6 dB/oct\n", "line 2: \"Pre HC Slope=-6 dB/oct\" is not a multiple of 6"},
        {"[A]\nX | Pre HC Slope=dB/oct\n", "line 2: a setting reads"},
        {"[A]\nX | | louder\n", "line 2: the last part reads"},
        {"[A]\nX | | loudness\n", "line 2: the last part reads"},
        {"[A]\nX | a=1 | loudness 1 | more\n", "line 2: a preset line has at most three parts"},
        {"[A]\nSub/X\n", "line 2: \"Sub/X\" cannot be a preset name"},
        {"[A]\n.hidden\n", "line 2: \".hidden\" cannot be a preset name"},
        {"[../A]\n", "line 1: \"../A\" cannot be a folder name"},
        {"[]\n", "line 1: \"\" cannot be a folder name"},
    };
    for (const auto& c : cases)
    {
        const STable table = ParseTable(c.text);
        // Searching backwards from position 0 can match only there, which makes this a prefix
        // test: the line number and the first words must agree.
        EXPECT_EQ(table.error.rfind(c.error, 0), 0u) << c.text << " gave: " << table.error;
        EXPECT_TRUE(table.presets.empty()) << c.text;
    }
}

TEST(PresetTableTest, TheProductsTableHoldsOneDefaultWhereTheStartPresetRuleLooks)
{
    const STable table = ReadTable(KORDRAX_PRESETS_TABLE);
    // A table that fails to parse would give a count of 0 below and hide the real message, so the
    // test ends here with the parser's error.
    ASSERT_EQ(table.error, "");
    int defaults = 0;
    for (const SPreset& preset : table.presets)
        if (preset.name == "Default")
        {
            ++defaults;
            EXPECT_EQ(preset.folder, "Factory Presets"); // where the start-preset rule looks for it
            EXPECT_TRUE(preset.settings.empty());
        }
    // The checks inside the loop never run when no preset has the name, so the count is what
    // catches a missing Default.
    EXPECT_EQ(defaults, 1);
}

} // namespace
