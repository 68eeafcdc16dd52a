/*
 * Turns the render host's tab-separated parameter listing into a Markdown table. Each line is
 * split into fields, dropped if it is the header, too short or not a user's input, and otherwise
 * written as one row with its range put into words.
 */
#include "ParameterTable.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace Kordrax::Presets
{
namespace
{

// Empty fields between tabs are kept, so a parameter without a unit does not shift the later
// columns.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream stream(line);
    while (std::getline(stream, field, '\t'))
        fields.push_back(field);
    return fields;
}

// Whole-number parameters of a few values say how many steps; longer ones only their ends.
constexpr int kMostStepsShown = 40;

// Counts steps, not values: 1 step from 0 to 1 reads "0 or 1", and 0 steps means continuous.
std::string PlainRange(const std::string& low, const std::string& high, int steps)
{
    if (steps == 1)
        return low + " or " + high;
    if (steps > 1 && steps <= kMostStepsShown)
        return low + " to " + high + " in " + std::to_string(steps) + " steps";
    return low + " to " + high;
}

} // namespace

std::string ParameterTable(const std::string& listing)
{
    std::ostringstream table;
    // The dashes set the columns' widths in the PDF.
    table << "| # | Parameter | Unit | Range | As the editor writes it | Default |\n"
          << "|--:|------------------------|------|--------------------|--------------------------------------|"
             "--------:|\n";
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::vector<std::string> f = Fields(line);
        // The eighth field, the flags, is read below; the ninth, the texts, may be absent.
        if (f.size() < 8 || f[0] == "id")
            continue;
        const std::string& title = f[1];
        const std::string& flags = f[7];
        if (flags.find("read-only") != std::string::npos || flags.find("program-change") != std::string::npos ||
            title.rfind("OUT:", 0) == 0 || title.rfind("MIDI ", 0) == 0)
            continue;
        // The listing writes "-" for a parameter without texts; the table leaves that cell empty.
        const std::string texts = f.size() > 8 && f[8] != "-" ? f[8] : "";
        table << "| " << f[0] << " | " << title << " | " << f[2] << " | "
              << PlainRange(f[3], f[4], std::atoi(f[6].c_str())) << " | " << texts << " | " << f[5] << " |\n";
    }
    return table.str();
}

} // namespace Kordrax::Presets
