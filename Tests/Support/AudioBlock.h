#pragma once

// One block of samples over vectors, with the streams and the processing context over them, for
// tests and benchmarks that run processors directly.
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"

#include <memory>
#include <vector>

namespace Velmor::Testing
{

/** inputs × n and outputs × n samples, zero at first, with streams and a context over them. */
struct SAudioBlock
{
    SAudioBlock(int inputsCount, int outputsCount, int n)
        : in(static_cast<std::size_t>(inputsCount), std::vector<float>(static_cast<std::size_t>(n), 0.0f)),
          out(static_cast<std::size_t>(outputsCount), std::vector<float>(static_cast<std::size_t>(n), 0.0f))
    {
        for (auto& channel : in)
            inStreams.emplace_back(channel.data(), n);
        for (auto& channel : out)
            outStreams.emplace_back(channel.data(), n);
        inputs = std::make_unique<Audio::DSP::CAudioStreams>(inputsCount, inStreams.data());
        outputs = std::make_unique<Audio::DSP::CAudioStreams>(outputsCount, outStreams.data());
        context.inputs = inputs.get();
        context.outputs = outputs.get();
        context.samplesCount = n;
    }
    SAudioBlock(const SAudioBlock&) = delete;
    SAudioBlock& operator=(const SAudioBlock&) = delete;

    std::vector<std::vector<float>> in, out;
    std::vector<Audio::DSP::CAudioStream> inStreams, outStreams;
    std::unique_ptr<Audio::DSP::CAudioStreams> inputs, outputs;
    Audio::DSP::CProcessContext context;
};

} // namespace Velmor::Testing
