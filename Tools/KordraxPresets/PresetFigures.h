#pragma once

// The factory presets made and measured through the product's bundle, by the render host: each
// preset file is the state the plug-in writes with the preset's settings, less what a preset file
// leaves out; each measure renders a plucked-strings phrase and a sine through a preset.
#include <string>
#include <vector>

#include "PresetTable.h"

namespace Kordrax::Presets
{

constexpr int kSampleRate = 48000;
constexpr double kSineFrequency = 220.0;
constexpr double kInputLevel = -18.0; // dBFS: the phrase's RMS, the sine's peak

/** A few seconds of plucked strings (a strummed chord, then single notes) built from a fixed seed,
    scaled to an RMS of kInputLevel. */
std::vector<float> PluckedStrings();
/** Two seconds of the sine at kInputLevel peak. */
std::vector<float> TestSine();

/** `seconds` of a sine of `frequency` at kInputLevel peak. */
std::vector<float> Tone(double frequency, double seconds);
/** The level of one frequency in dBFS (a sine's peak), over the whole periods that fit from `start`. */
double ToneLevelDb(const std::vector<float>& samples, double frequency, std::size_t start);

/** RMS of the first `length` samples, in dBFS (−inf for silence). */
double LoudnessDb(const std::vector<float>& samples, std::size_t length);
double PeakDb(const std::vector<float>& samples);
bool AllFinite(const std::vector<float>& samples);
/** Harmonic distortion of a 220 Hz tone in percent: the harmonics' amplitudes up to 20 kHz against
    the fundamental's, over a whole number of periods from `start`. */
double DistortionPercent(const std::vector<float>& samples, std::size_t start);

struct SFigures
{
    bool finite = false;
    double loudness = 0.0;     // the phrase's output loudness minus its input's, dB
    double peak = 0.0;         // the highest output peak of either signal, dBFS
    double sineLoudness = 0.0; // the sine's output loudness minus its input's, dB
    double distortion = 0.0;   // percent
};

/** What a preset's figures break of its promises, one sentence each; empty when it keeps them all.
    The limiter is on in every preset (it is not a preset's setting). */
std::vector<std::string> Faults(const SPreset& preset, const SFigures& figures);

/** Runs the render host on a bundle, in a work folder of its own. */
class CRenderHost
{
public:
    CRenderHost(std::string host, std::string bundle, std::string workFolder);

    /** Writes the preset's file into the folder: the plug-in's state with the preset's settings. */
    bool WritePreset(const SPreset& preset, const std::string& presetsFolder, std::string& error) const;
    /** Renders the phrase and the sine through a preset file. */
    bool Measure(const std::string& presetFile, SFigures& figures, std::string& error) const;
    /** Renders a signal through a preset file, with the render host's further options (--param). */
    bool Render(const std::string& presetFile, const std::vector<float>& input, const std::vector<std::string>& options,
                std::vector<float>& output, std::string& error) const;

    /** The host's listing of the bundle's parameters (--list-params). */
    bool ListParameters(std::string& listing, std::string& error) const;

private:
    bool Run(const std::vector<std::string>& arguments, std::string& error) const;

    std::string mHost;
    std::string mBundle;
    std::string mWork;
};

/** The preset's file in a presets folder. */
std::string PresetPath(const std::string& presetsFolder, const SPreset& preset);

/** A preset file's text from a state the plug-in wrote: the same document less the preset's
    identity and the instance's program-change channel, which a preset file never holds. */
std::string StateToPreset(const std::string& stateXml);

/** The figures as a Markdown table, one row per preset. */
std::string FiguresTable(const std::vector<SPreset>& presets, const std::vector<SFigures>& figures);

} // namespace Kordrax::Presets
