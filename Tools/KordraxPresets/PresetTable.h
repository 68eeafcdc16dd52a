#pragma once

// The factory presets' table: folders in menu order, each with the distortion its presets promise,
// and per preset its name, the settings that differ from the defaults and the loudness it aims at.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kordrax::Presets
{

/** Harmonic distortion of a −18 dBFS 220 Hz sine, in percent; a folder with no range checks none. */
struct SDistortionRange
{
    double low = 0.0;
    double high = 0.0; // no upper bound when infinite
};

struct SPreset
{
    std::string folder;
    std::string name;
    std::vector<std::pair<std::string, double>> settings; // parameter title, plain value
    double loudness = 0.0; // output loudness minus the input's, in dB, that the preset aims at
    std::optional<SDistortionRange> distortion;
    int line = 0;
};

struct STable
{
    std::vector<SPreset> presets; // in the table's order, which is the menu's
    std::string error;            // the first fault, with its line; empty when the table is sound
};

/** Reads a table's text:
      # a comment, and empty lines, are skipped
      [Folder name] thd LOW-HIGH      a folder; "thd <HIGH", "thd >LOW" or no range at all
      Name | Title=value; Title=value | loudness +6
    A preset belongs to the folder above it; its last part is optional. */
STable ParseTable(const std::string& text);

/** The text of a table file; an error when it cannot be read. */
STable ReadTable(const std::string& path);

} // namespace Kordrax::Presets
