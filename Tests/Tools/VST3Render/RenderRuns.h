#pragma once

// Runs of the render host and the WAV files they read and write, for the host's tests.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AudioFile/AudioFileReading.h"
#include "Platform/AudioFile/CFloatWavWriter.h"
#include "Support/CTemporaryFolder.h"
#include "Support/HomeFolder.h"

namespace Velmor::Testing
{

namespace AudioFile = Velmor::Platform::AudioFile;

struct SRun
{
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

/** Runs vst3-render on a bundle (none when empty) with the given arguments; with a time limit a
    run that outlives it is killed (exit code 137). */
inline SRun RunRenderHost(const std::string& bundle, const std::string& arguments, int limitSeconds = 0)
{
    const std::string command = (limitSeconds > 0 ? "timeout -s KILL " + std::to_string(limitSeconds) + " " : "") +
                                std::string(VST3_RENDER) + (bundle.empty() ? "" : " --plugin '" + bundle + "'") + " " +
                                arguments + " 2>&1";
    SRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        run.output += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string WriteWav(const CTemporaryFolder& folder, const std::string& name, const std::vector<float>& samples,
                            int channels = 1)
{
    const std::string path = folder / name;
    AudioFile::CFloatWavWriter writer;
    EXPECT_TRUE(writer.Open(path.c_str(), channels, 48000));
    writer.Write(samples.data(), samples.size());
    EXPECT_TRUE(writer.Close());
    return path;
}

inline std::vector<float> ReadMono(const std::string& path)
{
    AudioFile::SInterleavedAudio audio;
    EXPECT_TRUE(AudioFile::ReadWavFile(path.c_str(), audio));
    EXPECT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.sampleRate, 48000u);
    return audio.samples;
}

inline std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The product's renders keep the plug-in's user folders in the test's folder. The leak check stays on:
// the host unloads the bundle at exit, after which nothing of it may be left allocated.
inline void UseProductEnvironment(const CTemporaryFolder& folder)
{
    UseHomeFolder(folder.Path());
}

inline std::vector<float> Sine(std::size_t length, float amplitude)
{
    std::vector<float> samples(length);
    for (std::size_t n = 0; n < length; ++n)
        samples[n] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * static_cast<double>(n) / 48000.0));
    return samples;
}

inline float Peak(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float sample : samples)
        peak = std::max(peak, std::isfinite(sample) ? std::fabs(sample) : INFINITY);
    return peak;
}

} // namespace Velmor::Testing
