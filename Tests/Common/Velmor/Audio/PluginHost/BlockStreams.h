/*
 * Builds what a processing call needs without a host: zeroed channel buffers with stream views
 * over them, a transport that answers from plain fields, and a context pointing at the streams of
 * both sides. A test fills the input buffers by channel, hands the result of MakeContext to the
 * code it examines and reads the output buffers back. Views and buffers share their memory, so
 * neither direction needs a copy.
 */
#pragma once

#include "Velmor/Audio/DSP/Streams/CAudioStream.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/ITransportInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Velmor::Testing
{

/** Channels of samples with stream views over them, as a host hands them for one block. */
class CBlockStreams
{
public:
    CBlockStreams(int channels, int samples)
        : mSamples(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(samples), 0.0f)),
          mViews(new Audio::DSP::CAudioStream[static_cast<size_t>(channels > 0 ? channels : 1)]),
          mStreams(channels, mViews, true)
    {
        for (int c = 0; c < channels; ++c)
            mViews[c].SetView(mSamples[c].data(), samples, 0, 1, false);
    }
    // Writing elements or assigning a vector of the same length is fine; growing a channel could
    // move its storage, while the view keeps the pointer taken in the constructor.
    std::vector<float>& operator[](int channel) { return mSamples[static_cast<size_t>(channel)]; }
    Audio::DSP::CAudioStreams& Streams() { return mStreams; }
    Audio::DSP::CAudioStream& View(int channel) { return mViews[channel]; }

private:
    std::vector<std::vector<float>> mSamples;
    // Must stay declared before mStreams, whose initializer reads it.
    Audio::DSP::CAudioStream* mViews;
    Audio::DSP::CAudioStreams mStreams;
};

/** A host's transport with the values a test sets. */
class CTransport final : public Audio::DSP::ITransportInfo
{
public:
    // No field is derived from another: a test that wants 120 BPM at 48 kHz after one second sets
    // samples to 48000 and quarters to 2.0 itself.
    double tempo = 0.0;
    int numerator = 0, denominator = 0;
    bool playing = true;
    std::int64_t samples = 0;
    double quarters = 0.0, barStart = 0.0;

    double GetTempo() const override { return tempo; }
    std::int32_t GetTimeSignatureNumerator() const override { return numerator; }
    std::int32_t GetTimeSignatureDenominator() const override { return denominator; }
    bool IsPlaying() const override { return playing; }
    bool IsCycleActive() const override { return false; }
    bool IsRecording() const override { return false; }
    std::int64_t GetPositionInSamples() const override { return samples; }
    double GetPositionInSeconds() const override { return 0.0; }
    double GetPositionInQuarterNotes() const override { return quarters; }
    double GetBarStartPosition() const override { return barStart; }
    double GetCycleStart() const override { return 0.0; }
    double GetCycleEnd() const override { return 0.0; }
    std::int32_t GetSMPTEFrameRate() const override { return 0; }
    double GetSMPTEOffset() const override { return 0.0; }
};

// A null side becomes a null stream pointer. The context only borrows the streams, so both blocks
// must outlive it.
inline Audio::DSP::CProcessContext MakeContext(CBlockStreams* in, CBlockStreams* out, int samples)
{
    Audio::DSP::CProcessContext context;
    context.inputs = in != nullptr ? &in->Streams() : nullptr;
    context.outputs = out != nullptr ? &out->Streams() : nullptr;
    context.samplesCount = samples;
    return context;
}

} // namespace Velmor::Testing
