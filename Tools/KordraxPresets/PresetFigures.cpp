/*
 * Makes preset files and measures how they sound, with the render host run as a child process for
 * each render. WritePreset passes a preset's settings to the host, takes the state it saves and
 * strips it down to a preset file. Measure sends a synthesized phrase and a sine through such a
 * file by way of Render and reduces the outputs to figures, which Faults compares with the
 * preset's targets and FiguresTable prints. The runs reuse fixed file names in the work folder, so
 * two runs must not share a folder at the same time.
 */
#include "PresetFigures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "Platform/AudioFile/AudioFileReading.h"
#include "Platform/AudioFile/CFloatWavWriter.h"

// POSIX leaves this declaration to the program. Run hands it to the child, which so inherits the
// environment.
extern char** environ;

namespace Kordrax::Presets
{
namespace
{

namespace fs = std::filesystem;
namespace AudioFile = Velmor::Platform::AudioFile;

constexpr double kPi = 3.14159265358979323846;

/** A fixed-seed generator, so the phrase is the same on every machine. */
class CNoise
{
public:
    // A linear congruential step that relies on unsigned arithmetic wrapping at 64 bits. The shift
    // keeps the top 53 bits, which a double holds exactly; scaling by 2 / 2^53 and subtracting 1
    // gives values from -1 up to but not including 1.
    double Next()
    {
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(mState >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    std::uint64_t mState = 0x6b6f7264ull;
};

/** Adds one plucked string (a delay line fed back through a gentle averaging filter) at `start`. */
void Pluck(std::vector<double>& out, CNoise& noise, double frequency, double seconds, double gain, double start)
{
    // The delay line has a whole number of samples, so the pitch is slightly rounded: 110 Hz at 48
    // kHz needs 436.36 samples, gets 436 and sounds at about 110.09 Hz.
    const auto period = static_cast<std::size_t>(std::lround(kSampleRate / frequency));
    std::vector<double> line(period);
    double previous = 0.0;
    for (double& sample : line) // a softened noise burst: a pick, not a click
    {
        previous = 0.5 * previous + 0.5 * noise.Next();
        sample = previous;
    }
    const auto first = static_cast<std::size_t>(start * kSampleRate);
    const auto count = static_cast<std::size_t>(seconds * kSampleRate);
    std::size_t at = 0;
    // The second condition cuts a note off at the end of the phrase instead of writing past it.
    for (std::size_t n = 0; n < count && first + n < out.size(); ++n)
    {
        const std::size_t next = (at + 1) % period;
        const double value = line[at];
        // Each pass replaces a sample with the mean of itself and its neighbour, which wears down
        // high frequencies first, while the factor 0.996 makes the whole string fade. The old
        // value was read before this and is what sounds.
        line[at] = 0.996 * 0.5 * (line[at] + line[next]);
        at = next;
        out[first + n] += gain * value;
    }
}

std::vector<float> Scaled(const std::vector<double>& signal, double factor)
{
    std::vector<float> samples(signal.size());
    std::transform(signal.begin(), signal.end(), samples.begin(),
                   [factor](double v) { return static_cast<float>(v * factor); });
    return samples;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, std::string& error)
{
    AudioFile::CFloatWavWriter writer;
    // The comma operator sets the error and then yields false; the functions below return failures
    // in the same way.
    if (!writer.Open(path.c_str(), 1, kSampleRate))
        return error = "cannot write " + path, false;
    writer.Write(samples.data(), samples.size());
    return writer.Close() || (error = "cannot write " + path, false);
}

bool ReadWav(const std::string& path, std::vector<float>& samples, std::string& error)
{
    AudioFile::SInterleavedAudio audio;
    // Anything but one channel is refused, since the figures treat the samples as one continuous
    // signal.
    if (!AudioFile::ReadWavFile(path.c_str(), audio) || audio.channels != 1)
        return error = "cannot read the render " + path, false;
    samples = std::move(audio.samples);
    return true;
}

bool ReadText(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// The render host's state file: the length of the text with its closing zero byte, then the text.
bool ReadStateFile(const std::string& path, std::string& xml)
{
    std::string bytes;
    // Four bytes of length and at least the closing zero byte.
    if (!ReadText(path, bytes) || bytes.size() < 5)
        return false;
    std::int32_t n = 0;
    std::memcpy(&n, bytes.data(), sizeof n);
    // The stored length has to match the rest of the file exactly: a text of 10 characters gives
    // 11 here and a file of 15 bytes. A cut or extended file is refused.
    if (n <= 0 || static_cast<std::size_t>(n) != bytes.size() - 4)
        return false;
    xml = bytes.substr(4, static_cast<std::size_t>(n) - 1);
    return true;
}

// The counterpart of ReadStateFile. The length counts the closing zero, which c_str() supplies, so
// writing size() + 1 bytes stays within the string.
bool WriteStateFile(const std::string& path, const std::string& xml)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const auto n = static_cast<std::int32_t>(xml.size() + 1);
    file.write(reinterpret_cast<const char*>(&n), sizeof n);
    file.write(xml.c_str(), static_cast<std::streamsize>(xml.size() + 1));
    return static_cast<bool>(file);
}

std::string Fixed(double value, int decimals)
{
    // Handled here because the C library may spell infinity in more than one way.
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // A figure that rounds to zero reads 0, whichever side it came from.
    const std::string figure = text;
    // For example, -0.04 with one decimal prints as "-0.0" and is returned as "0.0".
    return figure.find_first_not_of("-0.") == std::string::npos && figure[0] == '-' ? figure.substr(1) : figure;
}

} // namespace

std::vector<float> PluckedStrings()
{
    std::vector<double> phrase(static_cast<std::size_t>(6 * kSampleRate), 0.0);
    // One generator serves all the notes, so each gets a different noise burst; reordering the
    // Pluck calls would change the phrase.
    CNoise noise;
    // An open E chord strummed down, string by string.
    const double chord[] = {82.41, 123.47, 164.81, 207.65, 246.94, 329.63};
    // Each string starts 20 ms later and a little softer than the one before. The last starts at
    // 0.1 s with a gain of 0.6 and ends at 2.6 s, where the single notes begin.
    for (int s = 0; s < 6; ++s)
        Pluck(phrase, noise, chord[s], 2.5, 1.0 - 0.08 * s, 0.02 * s);
    // Then a line of single notes, picked harder on the low strings.
    const double line[] = {110.0, 130.81, 146.83, 164.81, 196.0, 220.0, 196.0, 146.83};
    // Notes start 0.4 s apart but ring for 1 s, so they overlap. The last starts at 5.4 s and is
    // cut at the phrase's end at 6 s.
    for (int i = 0; i < 8; ++i)
        Pluck(phrase, noise, line[i], 1.0, i < 4 ? 1.0 : 0.8, 2.6 + 0.4 * i);
    double energy = 0.0;
    for (double v : phrase)
        energy += v * v;
    const double rms = std::sqrt(energy / static_cast<double>(phrase.size()));
    // Dividing by the RMS first puts the phrase at kInputLevel dB RMS, whatever level the
    // overlapping notes added up to.
    return Scaled(phrase, std::pow(10.0, kInputLevel / 20.0) / rms);
}

// Here kInputLevel is the peak, not the RMS, which for a sine lies about 3 dB lower. Two seconds
// leave room for Measure to skip the first and still have the half second that DistortionPercent
// needs.
std::vector<float> TestSine()
{
    std::vector<double> sine(static_cast<std::size_t>(2 * kSampleRate));
    for (std::size_t n = 0; n < sine.size(); ++n)
        sine[n] = std::sin(2.0 * kPi * kSineFrequency * static_cast<double>(n) / kSampleRate);
    return Scaled(sine, std::pow(10.0, kInputLevel / 20.0));
}

std::vector<float> Tone(double frequency, double seconds)
{
    std::vector<double> tone(static_cast<std::size_t>(seconds * kSampleRate));
    for (std::size_t n = 0; n < tone.size(); ++n)
        tone[n] = std::sin(2.0 * kPi * frequency * static_cast<double>(n) / kSampleRate);
    return Scaled(tone, std::pow(10.0, kInputLevel / 20.0));
}

// Correlates the samples with a rotating phasor at one frequency, which amounts to a single bin of
// a Fourier transform, and returns the peak level of that component.
double ToneLevelDb(const std::vector<float>& samples, double frequency, std::size_t start)
{
    // Also guards the unsigned subtraction below, which would wrap if start lay past the end.
    if (start >= samples.size() || frequency <= 0.0)
        return -INFINITY;
    const double period = kSampleRate / frequency;
    // Cut to whole periods, so that the tone does not leak into its own reading: 1000 samples of 1
    // kHz at 48 kHz hold 20 full periods of 48, so 960 are used.
    const auto length = static_cast<std::size_t>(std::floor((samples.size() - start) / period) * period);
    if (length == 0)
        return -INFINITY;
    std::complex<double> sum = 0.0;
    const double step = 2.0 * kPi * frequency / kSampleRate;
    for (std::size_t n = 0; n < length; ++n)
        sum += static_cast<double>(samples[start + n]) * std::polar(1.0, -step * static_cast<double>(n));
    // A sine of amplitude A sums to A * length / 2, hence the factor of 2.
    const double amplitude = 2.0 * std::abs(sum) / static_cast<double>(length);
    return amplitude == 0.0 ? -INFINITY : 20.0 * std::log10(amplitude);
}

// The mean square over the first `length` samples, in dB; a constant 0.1 gives -20. Measure passes
// the input's length, so a tail in the output does not thin out the mean.
double LoudnessDb(const std::vector<float>& samples, std::size_t length)
{
    length = std::min(length, samples.size());
    double energy = 0.0;
    for (std::size_t n = 0; n < length; ++n)
        energy += static_cast<double>(samples[n]) * samples[n];
    return length == 0 || energy == 0.0 ? -INFINITY : 10.0 * std::log10(energy / static_cast<double>(length));
}

// A sample of 1.0 in size reads 0 dBFS. Silence and an empty signal give minus infinity.
double PeakDb(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float v : samples)
        peak = std::max(peak, std::fabs(v));
    return peak == 0.0f ? -INFINITY : 20.0 * std::log10(peak);
}

// A check of its own, because the maximum in PeakDb passes over NaN samples.
bool AllFinite(const std::vector<float>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float v) { return std::isfinite(v); });
}

double DistortionPercent(const std::vector<float>& samples, std::size_t start)
{
    // 110 periods of 220 Hz are exactly 24000 samples at 48 kHz: every harmonic falls on its own bin.
    constexpr std::size_t kLength = 24000;
    if (samples.size() < start + kLength)
        return INFINITY;
    double fundamental = 0.0;
    double harmonics = 0.0;
    // With 220 Hz this runs to k = 90, at 19800 Hz; the harmonics above that are left out of the
    // sum.
    for (int k = 1; k * kSineFrequency < 20000.0; ++k)
    {
        std::complex<double> sum = 0.0;
        const double step = 2.0 * kPi * k * kSineFrequency / kSampleRate;
        for (std::size_t n = 0; n < kLength; ++n)
            sum += static_cast<double>(samples[start + n]) * std::polar(1.0, -step * static_cast<double>(n));
        // std::norm is the squared magnitude, so powers are added and the root is taken at the
        // end. One harmonic at a tenth of the fundamental gives 100 * sqrt(0.01) = 10 %.
        const double power = std::norm(sum);
        (k == 1 ? fundamental : harmonics) += power;
    }
    return fundamental == 0.0 ? INFINITY : 100.0 * std::sqrt(harmonics / fundamental);
}

std::vector<std::string> Faults(const SPreset& preset, const SFigures& figures)
{
    std::vector<std::string> faults;
    // Returns at once, as the other figures mean nothing when samples are not finite.
    if (!figures.finite)
        return {"the output holds NaN or infinite samples"};
    if (std::isinf(figures.loudness) || figures.loudness < -60.0)
        faults.push_back("the output is silent");
    if (figures.peak > 0.0)
        faults.push_back("the peak " + Fixed(figures.peak, 2) + " dBFS is above 0 dBFS with the limiter on");
    // Both values are gains relative to the input: a preset at -2 dB passes from -5 to 1 dB. A
    // silent output misses this range too and so is listed twice.
    if (std::fabs(figures.loudness - preset.loudness) > 3.0)
        faults.push_back("the loudness is " + Fixed(figures.loudness, 1) + " dB from the input's, not " +
                         Fixed(preset.loudness, 1) + " ± 3 dB");
    // Presets without a distortion range skip this check. The condition is written as "not inside"
    // so that a NaN figure counts as a fault as well.
    if (preset.distortion &&
        !(figures.distortion >= preset.distortion->low && figures.distortion <= preset.distortion->high))
        faults.push_back("the distortion is " + Fixed(figures.distortion, 2) + " %, outside " +
                         Fixed(preset.distortion->low, 0) + " to " + Fixed(preset.distortion->high, 0) + " %");
    return faults;
}

CRenderHost::CRenderHost(std::string host, std::string bundle, std::string workFolder)
    : mHost(std::move(host)), mBundle(std::move(bundle)), mWork(std::move(workFolder))
{
}

bool CRenderHost::Run(const std::vector<std::string>& arguments, std::string& error) const
{
    std::vector<std::string> all = {mHost, "--plugin", mBundle};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of `all`, which must not change or go away before the
    // child has been started.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const std::string log = (fs::path(mWork) / "render.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to a log that is emptied for each run, and standard error is then
    // pointed at the same file. The order matters: the duplicate has to be made after descriptor 1
    // has been replaced.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, mHost.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so that is what strerror gets.
    if (spawned != 0)
        return error = "cannot start " + mHost + ": " + std::strerror(spawned), false;
    int status = 0;
    // A signal can interrupt the wait before the child has ended; then it is simply repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // A child ended by a signal counts as failed, like one with a nonzero exit code, and its log
    // becomes the error text.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    std::string output;
    ReadText(log, output);
    error = "the render host failed: " + output;
    return false;
}

// The listing is the log that Run has just captured, so it has to be read before another run
// empties that file.
bool CRenderHost::ListParameters(std::string& listing, std::string& error) const
{
    return Run({"--list-params"}, error) &&
           (ReadText((fs::path(mWork) / "render.log").string(), listing) || (error = "cannot read the listing", false));
}

std::string PresetPath(const std::string& presetsFolder, const SPreset& preset)
{
    return (fs::path(presetsFolder) / preset.folder / (preset.name + ".preset")).string();
}

// Removes the attributes that tie a state to one program slot or file, along with the space before
// each. Only the opening Preset tag is searched, so attributes of the same name further in stay.
// Without such a tag the result is empty, which WritePreset reports as a failure.
std::string StateToPreset(const std::string& stateXml)
{
    const auto open = stateXml.find("<Preset");
    const auto close = open == std::string::npos ? open : stateXml.find('>', open);
    if (close == std::string::npos)
        return {};
    static const std::regex identity(R"( (progName|currentPresetFilePath|currentPresetFileRoot|MIDIProgramChangeChannel)="[^"]*")");
    return stateXml.substr(0, open) + std::regex_replace(stateXml.substr(open, close - open), identity, "") +
           stateXml.substr(close);
}

bool CRenderHost::WritePreset(const SPreset& preset, const std::string& presetsFolder, std::string& error) const
{
    const std::string silence = (fs::path(mWork) / "silence.wav").string();
    const std::string rendered = (fs::path(mWork) / "rendered.wav").string();
    const std::string state = (fs::path(mWork) / "preset.state").string();
    // The sound does not matter here: the host is given a short silence only so that it runs with
    // the settings and saves the state.
    if (!WriteWav(silence, std::vector<float>(512, 0.0f), error))
        return false;
    std::vector<std::string> arguments;
    for (const SSetting& setting : preset.settings)
    {
        // A value with its unit goes through the parameter's own text, which the host checks.
        arguments.emplace_back(setting.unit.empty() ? "--param" : "--param-text");
        char number[40];
        // 17 significant digits are enough for any double to be read back as the same value.
        std::snprintf(number, sizeof number, "%.17g", setting.value);
        arguments.push_back(setting.title + "=" + (setting.unit.empty() ? std::string(number) : setting.Text()));
    }
    arguments.insert(arguments.end(), {"--save-state", state, silence, rendered});
    std::string xml;
    if (!Run(arguments, error))
        return error = preset.name + ": " + error, false;
    if (!ReadStateFile(state, xml))
        return error = preset.name + ": the plug-in wrote no state", false;
    const std::string text = StateToPreset(xml);
    const fs::path path = PresetPath(presetsFolder, preset);
    std::error_code ec;
    // The error code is not looked at, because a folder that could not be made shows up when the
    // file does not open.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closed before the test below, so that a failure while flushing the last bytes is seen too.
    file.close();
    return (!text.empty() && file) || (error = "cannot write " + path.string(), false);
}

bool CRenderHost::Measure(const std::string& presetFile, SFigures& figures, std::string& error) const
{
    // The phrase stands for real playing and gives the loudness; the sine gives the distortion and
    // a second loudness. Peak and finiteness cover both outputs.
    const std::vector<float> phrase = PluckedStrings();
    const std::vector<float> sine = TestSine();
    std::vector<float> out[2];
    if (!Render(presetFile, phrase, {}, out[0], error) || !Render(presetFile, sine, {}, out[1], error))
        return false;
    figures.finite = AllFinite(out[0]) && AllFinite(out[1]);
    // A difference of levels, so it reads as gain: 0 means as loud as the input.
    figures.loudness = LoudnessDb(out[0], phrase.size()) - LoudnessDb(phrase, phrase.size());
    figures.sineLoudness = LoudnessDb(out[1], sine.size()) - LoudnessDb(sine, sine.size());
    figures.peak = std::max(PeakDb(out[0]), PeakDb(out[1]));
    // Starts one second into the render, past the plug-in's reaction to the onset of the sine.
    figures.distortion = DistortionPercent(out[1], kSampleRate);
    return true;
}

bool CRenderHost::Render(const std::string& presetFile, const std::vector<float>& input,
                         const std::vector<std::string>& options, std::vector<float>& output, std::string& error) const
{
    std::string xml;
    if (!ReadText(presetFile, xml))
        return error = "cannot read " + presetFile, false;
    const std::string state = (fs::path(mWork) / "measure.state").string();
    // The preset is plain text, while the host loads states with a length in front, so it is
    // wrapped again first.
    if (!WriteStateFile(state, xml))
        return error = "cannot write " + state, false;
    const std::string in = (fs::path(mWork) / "input.wav").string();
    const std::string rendered = (fs::path(mWork) / "measured.wav").string();
    std::vector<std::string> arguments = {"--load-state", state};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {in, rendered});
    // Stops at the first step that fails, which leaves that step's message in `error`.
    return WriteWav(in, input, error) && Run(arguments, error) && ReadWav(rendered, output, error);
}

std::string FiguresTable(const std::vector<SPreset>& presets, const std::vector<SFigures>& figures)
{
    std::ostringstream table;
    table << "| Folder | Preset | Loudness (dB) | Sine loudness (dB) | Peak (dBFS) | THD (%) |\n"
          << "|------------------|--------------------|-----------:|-----------:|-----------:|---------:|\n";
    // Presets and figures are paired by position, and the table ends with the shorter list.
    for (std::size_t i = 0; i < presets.size() && i < figures.size(); ++i)
    {
        const SFigures& f = figures[i];
        table << "| " << presets[i].folder << " | " << presets[i].name << " | " << Fixed(f.loudness, 1) << " | "
              << Fixed(f.sineLoudness, 1) << " | " << Fixed(f.peak, 1) << " | "
              << Fixed(f.distortion, f.distortion < 10.0 ? 2 : 1) << " |\n";
    }
    return table.str();
}

} // namespace Kordrax::Presets
