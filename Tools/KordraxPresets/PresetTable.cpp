/*
 * Turns the text of a preset table into an ordered list of presets, or into a single error.
 * ReadTable loads a file and hands its text to ParseTable, which walks it line by line; a folder
 * line sets the name and distortion range that the preset lines below it copy. The helpers split
 * and check pieces of a line, and ParseTable words their refusals as messages. Parsing stops at
 * the first fault and drops the presets read so far, so test error before using presets.
 */
#include "PresetTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace Kordrax::Presets
{
namespace
{

// Stripping "\r" lets files with CRLF line ends parse, since ReadTable opens them in binary mode.
std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(Trim(part));
    // getline yields no last part after a final separator, so "Name |" would give one part; this
    // adds the empty second one.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

/** A whole finite number, or nothing. */
std::optional<double> Number(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The end check refuses trailing text such as "6dB"; isfinite refuses "inf", "nan" and values
    // that overflow a double.
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

/** "thd 1-10", "thd <1", "thd >40", or empty. */
bool ParseRange(const std::string& text, std::optional<SDistortionRange>& range)
{
    // Success with range untouched, so the caller must clear it first.
    if (text.empty())
        return true;
    if (text.rfind("thd ", 0) != 0)
        return false;
    const std::string bounds = Trim(text.substr(4));
    if (!bounds.empty() && (bounds[0] == '<' || bounds[0] == '>'))
    {
        const auto value = Number(Trim(bounds.substr(1)));
        if (!value || *value < 0.0)
            return false;
        range = bounds[0] == '<' ? SDistortionRange{0.0, *value} : SDistortionRange{*value, INFINITY};
        return true;
    }
    // The first dash splits "1-10" into 1 and 10; a leading minus leaves the low bound empty,
    // which Number refuses.
    const auto dash = bounds.find('-');
    if (dash == std::string::npos)
        return false;
    const auto low = Number(Trim(bounds.substr(0, dash)));
    const auto high = Number(Trim(bounds.substr(dash + 1)));
    if (!low || !high || *low < 0.0 || *high <= *low)
        return false;
    range = SDistortionRange{*low, *high};
    return true;
}

// Names become file names: no folder separators, nothing hidden, nothing a shell or a menu mangles.
bool FitsFileName(const std::string& name)
{
    if (name.empty() || name[0] == '.' || name.size() > 64)
        return false;
    // Unsigned, because a signed char would make UTF-8 bytes negative and so below 0x20. The size
    // limit above counts bytes, not letters.
    for (unsigned char c : name)
        if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|' || c == 0x7f)
            return false;
    return true;
}

bool IsSlope(const std::string& title)
{
    constexpr std::string_view kSlope = "Slope";
    // The size test comes first: for a shorter title the subtraction would wrap and compare would
    // throw.
    return title.size() >= kSlope.size() && title.compare(title.size() - kSlope.size(), kSlope.size(), kSlope) == 0;
}

} // namespace

std::string SSetting::Text() const
{
    if (unit.empty())
        return {};
    char number[40];
    // 17 significant digits bring a double back exactly, while 24 still prints as "24".
    std::snprintf(number, sizeof number, "%.17g", value);
    return std::string(number) + " " + unit;
}

STable ParseTable(const std::string& text)
{
    STable table;
    std::string folder;
    std::optional<SDistortionRange> range;
    std::set<std::string> folders;
    std::set<std::string> names;
    std::istringstream stream(text);
    std::string raw;
    int line = 0;
    auto fail = [&](const std::string& why) {
        table.error = "line " + std::to_string(line) + ": " + why;
        table.presets.clear();
        return table;
    };
    while (std::getline(stream, raw))
    {
        // Counted before any skip, so blank and comment lines keep the numbers in step with the
        // file.
        ++line;
        const std::string entry = Trim(raw);
        if (entry.empty() || entry[0] == '#')
            continue;
        if (entry[0] == '[')
        {
            const auto close = entry.find(']');
            if (close == std::string::npos)
                return fail("a folder line needs its closing \"]\"");
            folder = Trim(entry.substr(1, close - 1));
            if (!FitsFileName(folder))
                return fail("\"" + folder + "\" cannot be a folder name");
            if (!folders.insert(folder).second)
                return fail("the folder \"" + folder + "\" comes twice");
            // Without this, a folder with no range would inherit the one of the folder before it.
            range.reset();
            if (!ParseRange(Trim(entry.substr(close + 1)), range))
                return fail("a folder's range reads \"thd LOW-HIGH\", \"thd <HIGH\" or \"thd >LOW\"");
            continue;
        }
        if (folder.empty())
            return fail("a preset before any folder");
        const std::vector<std::string> parts = Split(entry, '|');
        if (parts.size() > 3)
            return fail("a preset line has at most three parts");
        SPreset preset;
        preset.folder = folder;
        preset.name = parts[0];
        preset.distortion = range;
        preset.line = line;
        if (!FitsFileName(preset.name))
            return fail("\"" + preset.name + "\" cannot be a preset name");
        // The set spans the whole table, so two folders cannot share a preset name either.
        if (!names.insert(preset.name).second)
            return fail("the preset \"" + preset.name + "\" comes twice");
        if (parts.size() > 1 && !parts[1].empty())
        {
            std::set<std::string> titles;
            for (const std::string& setting : Split(parts[1], ';'))
            {
                // A trailing ";" or a doubled one leaves an empty piece, which is harmless.
                if (setting.empty())
                    continue;
                const auto equals = setting.find('=');
                // Without "=", title and value both stay empty and fall into the shared refusal
                // below.
                const std::string title = equals == std::string::npos ? "" : Trim(setting.substr(0, equals));
                std::string written = equals == std::string::npos ? "" : Trim(setting.substr(equals + 1));
                std::string unit;
                // "24 dB/oct" becomes value 24 and unit "dB/oct"; "24dB/oct" has no space and
                // fails as a number.
                if (const auto space = written.find(' '); space != std::string::npos)
                {
                    unit = Trim(written.substr(space + 1));
                    written = written.substr(0, space);
                }
                const auto value = Number(written);
                if (title.empty() || !value)
                    return fail("a setting reads \"Title=number\" or \"Title=number unit\", got \"" + setting + "\"");
                if (!titles.insert(title).second)
                    return fail("\"" + title + "\" is set twice");
                if (IsSlope(title))
                {
                    if (unit != kSlopeUnit)
                        return fail("\"" + title + "\" is a slope: write it in " + kSlopeUnit +
                                    ", as the editor shows it");
                    // remainder is zero for 24, 2 for 20 and -2 for 22, hence the test against
                    // zero rather than a sign.
                    if (*value < 0.0 || std::remainder(*value, kSlopeStep) != 0.0)
                        return fail("\"" + setting + "\" is not a multiple of 6 dB/oct");
                }
                preset.settings.push_back({title, *value, unit});
            }
        }
        if (parts.size() > 2 && !parts[2].empty())
        {
            // "loudness +6" gives 6, as strtod takes the plus sign; without this part the target
            // stays 0 dB.
            const auto value = parts[2].rfind("loudness ", 0) == 0 ? Number(Trim(parts[2].substr(9))) : std::nullopt;
            if (!value)
                return fail("the last part reads \"loudness DB\", got \"" + parts[2] + "\"");
            preset.loudness = *value;
        }
        table.presets.push_back(std::move(preset));
    }
    return table;
}

STable ReadTable(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return STable{{}, "cannot open " + path};
    std::ostringstream text;
    // An empty file sets the stream's fail bit, but str() still returns an empty string, which
    // parses to no presets and no error.
    text << file.rdbuf();
    return ParseTable(text.str());
}

} // namespace Kordrax::Presets
