#pragma once

#include <memory>
#include <string>

namespace Velmor::Audio
{
class CAudioData;
namespace DSP
{
class IAudioData;
}
} // namespace Velmor::Audio

namespace Velmor::Audio::Plugin
{
class IAudioProcessor;
}

namespace Velmor::Audio::PluginHost
{

/** A reported latency beyond this is not believed when the capture is sized. */
inline constexpr double kMaxCaptureLatencySeconds = 10.0;

/** The processor's response to a unit impulse on every input, rendered offline: one second of
    silence first, then the impulse and its tail until one second stays below 1e-10 or 30 s plus
    the latency have passed; trimmed after the last sample above 1e-10, and one channel when every
    output answered the same. The latency stays as leading samples. Null without a sample rate. */
std::unique_ptr<Audio::CAudioData> CaptureImpulseResponse(Plugin::IAudioProcessor& processor, int blockSize,
                                                        double sampleRate);

/** Saves a capture as "IRCapture<n>.wav" in the folder, n the first number from the process's
    counter whose file does not exist yet, so earlier captures are never overwritten; the file
    appears only once it is whole. The path saved, or "" when saving failed (the counter then
    stays). */
std::string SaveImpulseCapture(const DSP::IAudioData& capture, const std::string& folder);

} // namespace Velmor::Audio::PluginHost
