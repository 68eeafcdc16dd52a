// The manual's parameter table as its generator writes it: which parameters it lists, the plain
// range beside the range as the editor writes it, and the product's own rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ParameterTable.h"

namespace
{

using namespace Kordrax::Presets;

/** The row of a parameter in a table; empty when it has none. */
std::string Row(const std::string& table, const std::string& title)
{
    const auto at = table.find("| " + title + " |");
    if (at == std::string::npos)
        return {};
    const auto start = table.rfind('\n', at) + 1;
    return table.substr(start, table.find('\n', at) - start);
}

TEST(ParameterTableTest, ListsWhatAUserSetsWithTheEditorsRangeBesideThePlainOne)
{
    const std::string listing = "id\ttitle\tunits\tmin\tmax\tdefault\tsteps\tflags\ttexts\n"
                                "0\tBypass\t\t0\t1\t0\t1\tautomate,bypass\tOff or On\n"
                                "1\tGain\tdB\t-40\t40\t0\t0\tautomate\t-\n"
                                "2\tPost LC Slope\tdB/oct\t0\t20\t0\t20\tautomate\t0 to 120 dB/oct in 6 dB/oct steps\n"
                                "3\tBit Depth\t\t1\t32\t32\t31\tautomate\t1 bit to Off\n"
                                "4\tLong\t\t0\t100\t0\t100\tautomate\t-\n"
                                "5\tOUT:Meter\tdB\t-100\t0\t0\t0\tread-only\t-\n"
                                "6\tFactory Preset\t\t0\t24\t0\t24\tprogram-change,list\t-\n"
                                "7\tMIDI Controller\t\t0\t1\t0\t0\t-\t-\n"
                                "8\tOlder\t\t0\t2\t0\t2\tautomate\n";
    const std::string table = ParameterTable(listing);
    const struct
    {
        const char* title;
        const char* row; // empty: not in the table
    } cases[] = {
        {"Bypass", "| 0 | Bypass |  | 0 or 1 | Off or On | 0 |"},
        {"Gain", "| 1 | Gain | dB | -40 to 40 |  | 0 |"},
        {"Post LC Slope",
         "| 2 | Post LC Slope | dB/oct | 0 to 20 in 20 steps | 0 to 120 dB/oct in 6 dB/oct steps | 0 |"},
        {"Bit Depth", "| 3 | Bit Depth |  | 1 to 32 in 31 steps | 1 bit to Off | 32 |"},
        {"Long", "| 4 | Long |  | 0 to 100 |  | 0 |"},
        {"OUT:Meter", ""},
        {"Factory Preset", ""},
        {"MIDI Controller", ""},
        {"Older", "| 8 | Older |  | 0 to 2 in 2 steps |  | 0 |"}, // a listing without texts
    };
    for (const auto& c : cases)
        EXPECT_EQ(Row(table, c.title), c.row) << c.title;
    EXPECT_EQ(table.rfind("| # | Parameter | Unit | Range | As the editor writes it | Default |\n", 0), 0u);
}

// The product's table, made as the manual is made: from the render host's listing of the bundle.
TEST(ParameterTableTest, TheProductsSlopesSwitchesAndChoicesShowTheEditorsTexts)
{
    std::string listing;
    const std::string command = std::string(VST3_RENDER) + " --plugin '" + KORDRAX_BUNDLE + "' --list-params";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        listing += buffer;
    ASSERT_EQ(pclose(pipe), 0) << listing;
    const std::string table = ParameterTable(listing);
    const struct
    {
        const char* title;
        const char* ending;
    } cases[] = {
        {"Pre LC Slope", "| dB/oct | 0 to 20 in 20 steps | 0 to 120 dB/oct in 6 dB/oct steps | 0 |"},
        {"Pre HC Slope", "| dB/oct | 0 to 20 in 20 steps | 0 to 120 dB/oct in 6 dB/oct steps | 0 |"},
        {"Post LC Slope", "| dB/oct | 0 to 20 in 20 steps | 0 to 120 dB/oct in 6 dB/oct steps | 0 |"},
        {"Post HC Slope", "| dB/oct | 0 to 20 in 20 steps | 0 to 120 dB/oct in 6 dB/oct steps | 0 |"},
        {"Limiter", "|  | 0 or 1 | Off or On | 1 |"},
        {"Oversample", "|  | 0 to 2 in 2 steps | None, 2x or 4x | 0 |"},
        {"Drive", "|  | 0 to 11 |  | 0 |"}, // continuous: its text is its value
    };
    for (const auto& c : cases)
    {
        const std::string row = Row(table, c.title);
        ASSERT_FALSE(row.empty()) << c.title;
        EXPECT_EQ(row.substr(row.size() - std::min(row.size(), std::string(c.ending).size())), c.ending) << row;
    }
}

} // namespace
