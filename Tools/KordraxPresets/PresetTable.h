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

/** One parameter a preset sets. A value with a unit ("24 dB/oct") is written as the editor shows
    it and goes through the parameter's own text conversion; one without is the plain value. */
struct SSetting
{
    std::string title;
    double value = 0.0;
    std::string unit; // empty for a plain value

    /** The editor's text, with the unit ("24 dB/oct"); empty for a plain value. */
    std::string Text() const;
};

/** A slope (a title ending in "Slope") is written in this unit, as the editor shows it: its plain
    value counts steps of 6 dB/oct, which a reader would take for dB/oct. */
inline constexpr const char* kSlopeUnit = "dB/oct";
inline constexpr double kSlopeStep = 6.0; // dB/oct

struct SPreset
{
    std::string folder;
    std::string name;
    std::vector<SSetting> settings;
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
      Name | Title=value; Title=value UNIT | loudness +6
    A preset belongs to the folder above it; its last part is optional. A slope's value is a
    multiple of kSlopeStep written with kSlopeUnit. */
STable ParseTable(const std::string& text);

/** The text of a table file; an error when it cannot be read. */
STable ReadTable(const std::string& path);

} // namespace Kordrax::Presets
