/*
 * Renders a processor's impulse response into memory and writes such captures to numbered WAV
 * files. CaptureImpulseResponse drives the processor through one pair of reusable CBlock buffers:
 * warm-up blocks whose output is dropped, one block with the impulse, then silent blocks until the
 * tail has died away or a block limit is reached. It gathers the output per channel, trims it and
 * copies it into a new CAudioData. SaveImpulseCapture works on its own and shares only
 * gCaptureCounter between calls, which may come from several threads.
 */
#include "Velmor/Audio/PluginHost/ImpulseCapture.h"

#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Audio/DSP/Streams/CAudioStream.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/IIOConfiguration.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

namespace Velmor::Audio::PluginHost
{

namespace
{

// Full scale is 1.0, so this is -200 dB (20 * log10(1e-10)). A sample exactly at the limit still
// counts as silent.
constexpr float kSilence = 1e-10f;
// Starts at 1 in each process, so names left by earlier runs are passed over in SaveImpulseCapture
// when the file turns out to exist.
std::atomic<int> gCaptureCounter{1};

/** Channels of one block with stream views over them. */
class CBlock
{
public:
    CBlock(int channels, int samples)
        : mSamples(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(samples), 0.0f)),
          mViews(channels > 0 ? new DSP::CAudioStream[static_cast<size_t>(channels)] : nullptr),
          mStreams(channels, mViews, true)
    {
        // Each view points into the vector of its channel, so those vectors must keep their size
        // for as long as the block is in use.
        for (int c = 0; c < channels; ++c)
            mViews[c].SetView(mSamples[static_cast<size_t>(c)].data(), samples, 0, 1, false);
    }
    DSP::CAudioStreams& Streams() noexcept { return mStreams; }
    std::vector<float>& operator[](int channel) { return mSamples[static_cast<size_t>(channel)]; }
    int Count() const noexcept { return static_cast<int>(mSamples.size()); }
    void Clear()
    {
        for (std::vector<float>& channel : mSamples)
            std::fill(channel.begin(), channel.end(), 0.0f);
    }

private:
    // The declaration order matters: mStreams is built from mViews, so mViews has to be
    // initialised before it.
    std::vector<std::vector<float>> mSamples;
    DSP::CAudioStream* mViews;
    DSP::CAudioStreams mStreams;
};

} // namespace

std::unique_ptr<Audio::CAudioData> CaptureImpulseResponse(Plugin::IAudioProcessor& processor, int blockSize,
                                                        double sampleRate)
{
    // The negated comparison also turns away NaN, for which every ordered comparison is false.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return nullptr;
    const int block = blockSize > 0 ? blockSize : 4096;
    const DSP::IIOConfiguration& configuration = processor.GetCurrentIOConfiguration();
    CBlock inputs(configuration.GetInputs().GetCount(), block);
    CBlock outputs(configuration.GetOutputs().GetCount(), block);
    DSP::CProcessContext context;
    // The context points at the two blocks, so the same context serves every Process call and only
    // the samples behind it change.
    context.inputs = &inputs.Streams();
    context.outputs = &outputs.Streams();
    context.samplesCount = block;

    processor.Start();
    // The number of blocks in one second, rounded: 48000 / 4096 is 11.7 and gives 12. It is 0 when
    // a block is longer than two seconds. It sets both the warm-up and the length of silence that
    // ends the capture.
    const int second = static_cast<int>(sampleRate / block + 0.5);
    for (int i = 0; i < second; ++i)
        processor.Process(context);
    // Asked for after the warm-up. A negative latency counts as 0, and a huge one is capped so
    // that it cannot stretch the block limit without end.
    const double latency = std::min<double>(std::max(processor.GetLatencySamples(), 0),
                                            kMaxCaptureLatencySeconds * sampleRate);
    // At 48000 Hz, blocks of 4096 and no latency this is 1440000 / 4096 = 351.6, rounded to 352
    // blocks. It is at least 1, for the block with the impulse.
    const long long maxBlocks = std::max<long long>(1, static_cast<long long>((latency + 30.0 * sampleRate) / block + 0.5));

    std::vector<std::vector<float>> result(static_cast<size_t>(outputs.Count()));
    auto keep = [&] {
        for (int c = 0; c < outputs.Count(); ++c)
            result[static_cast<size_t>(c)].insert(result[static_cast<size_t>(c)].end(), outputs[c].begin(),
                                                  outputs[c].end());
    };
    for (int c = 0; c < inputs.Count(); ++c)
        inputs[c][0] = 1.0f;
    // Cleared before each kept block, so a channel the processor leaves unwritten yields silence
    // and not samples of the block before.
    outputs.Clear();
    processor.Process(context);
    keep();
    // The impulse is a single sample. Without this the same buffer would send it again with every
    // following block.
    inputs.Clear();
    long long captured = 1;
    int silentBlocks = 0;
    // The silent blocks have to follow one another, as a single louder one sets the count back to
    // 0. When second is 0 the loop is skipped and the impulse block is the whole capture.
    while (second > 0 && silentBlocks < second && captured < maxBlocks)
    {
        outputs.Clear();
        processor.Process(context);
        keep();
        ++captured;
        bool silent = true;
        // Written as a negated <= so that a NaN sample counts as sound, not as silence.
        for (int c = 0; c < outputs.Count() && silent; ++c)
            for (float sample : outputs[c])
                if (!(std::fabs(sample) <= kSilence))
                {
                    silent = false;
                    break;
                }
        silentBlocks = silent ? silentBlocks + 1 : 0;
    }
    processor.Stop();

    // One length for all channels, set by the longest. Each scan runs backwards and stops at the
    // length found so far, so a shorter channel cannot reduce it.
    size_t length = 0;
    for (const std::vector<float>& channel : result)
        for (size_t i = channel.size(); i > length; --i)
            if (!(std::fabs(channel[i - 1]) <= kSilence))
            {
                length = i;
                break;
            }
    // Compares exact sample values over the trimmed length only. A wholly silent capture has
    // length 0, so its channels count as equal and one empty channel is returned.
    bool allEqual = !result.empty();
    for (size_t c = 1; c < result.size() && allEqual; ++c)
        allEqual = std::equal(result[c].begin(), result[c].begin() + static_cast<long>(length), result[0].begin());
    const int channels = result.empty() || allEqual ? 1 : static_cast<int>(result.size());

    auto data = std::make_unique<Audio::CAudioData>();
    data->SetSampleRate(sampleRate);
    data->SetChannelsCount(channels);
    data->SetSamplesCount(static_cast<std::int64_t>(length));
    for (int c = 0; c < channels; ++c)
    {
        // At least one zeroed element is allocated, so the stream has a real buffer even when the
        // length is 0.
        auto* samples = new float[std::max<size_t>(length, 1)]();
        if (!result.empty())
            std::copy(result[static_cast<size_t>(c)].begin(), result[static_cast<size_t>(c)].begin() + static_cast<long>(length),
                      samples);
        data->GetChannel(c) = DSP::CAudioStream(samples, static_cast<int>(length), 0, 1, true);
    }
    return data;
}

std::string SaveImpulseCapture(const DSP::IAudioData& capture, const std::string& folder)
{
    for (int attempt = 0; attempt < 100000; ++attempt)
    {
        // If "IRCapture1.wav" exists, O_EXCL makes the open fail with EEXIST, the counter moves to
        // 2 and the next round tries "IRCapture2.wav". Any other error ends the attempt at once,
        // since another number would not help.
        const int number = gCaptureCounter.load();
        const std::string path = folder + "/IRCapture" + std::to_string(number) + ".wav";
        // Claiming the name first keeps an earlier capture, ours or another process's, as it is.
        const int claimed = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (claimed < 0)
        {
            if (errno != EEXIST)
                return {};
            // Moves the counter only if it still holds the number just tried. When another thread
            // has already advanced it, the exchange does nothing and the next round loads the
            // newer value.
            int expected = number;
            gCaptureCounter.compare_exchange_strong(expected, number + 1);
            continue;
        }
        ::close(claimed);
        // The claimed name stays an empty file while the data goes to the ".part" file beside it.
        // The rename then replaces it in one step, within the same folder.
        const std::string temporary = path + ".part";
        const bool saved = Audio::CAudioData::SaveToFile(temporary.c_str(), capture) &&
                           std::rename(temporary.c_str(), path.c_str()) == 0;
        // Both files go, the partial one and the empty claim, so the number is free for the next
        // try.
        if (!saved)
        {
            ::unlink(temporary.c_str());
            ::unlink(path.c_str());
            return {};
        }
        int expected = number;
        gCaptureCounter.compare_exchange_strong(expected, number + 1);
        return path;
    }
    return {};
}

} // namespace Velmor::Audio::PluginHost
