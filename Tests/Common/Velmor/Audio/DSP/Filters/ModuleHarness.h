#pragma once

// Runs processing modules on plain sample buffers: blocks of streams over vectors, parameter
// application and ramps, impulse responses and their magnitude at a frequency.

#include "Support/AudioBlock.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterPropertiesVariations.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/IFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

namespace Velmor::Audio::DSP::Testing
{

using SBlock = Velmor::Testing::SAudioBlock;

inline void InitModule(IFilter& filter, double sampleRate, int maxBlockSize = 256)
{
    CProcessSetup setup;
    setup.resetToDefaults = true;
    setup.maxBlockSize = maxBlockSize;
    setup.variationsCount = 1;
    filter.Init(setup, sampleRate);
}

/** Applies every parameter value at once (all flagged). */
inline void ApplyParams(IFilter& filter, const std::vector<double>& values)
{
    CFilterProperties properties;
    properties.SetDefaults(filter);
    for (std::size_t i = 0; i < values.size(); ++i)
        properties.GetParams().SetValue(static_cast<int>(i), values[i]);
    filter.SetInputParamsValues(properties);
    properties.ReleaseValues();
}

/** A block-by-block parameter ramp as a chain drives it: the block's start values, the values it
    ends on and the per-sample increments between them. */
class CRamp
{
public:
    explicit CRamp(IFilter& filter) { mVariations.SetDefaults(filter, 1); }
    /** Moves the current values to start (flagged) without increments. */
    void SetStart(const std::vector<double>& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            mVariations.GetCurrentSet().GetParams().SetValue(static_cast<int>(i), values[i]);
            mVariations.GetCurrentSet().GetDirtyFlags(0).GetItem(static_cast<int>(i)).SetDirty();
        }
    }
    /** Targets for the next block of n samples. */
    const IConstFilterPropertiesVariations& To(const std::vector<double>& values, int n)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            mVariations.GetNextSet().GetParams().SetValue(static_cast<int>(i), values[i]);
            mVariations.GetNextSet().GetDirtyFlags(0).GetItem(static_cast<int>(i)).SetDirty();
        }
        mVariations.ComputeIncrements(n, nullptr);
        return mVariations;
    }
    /** After the block: the end values become the current ones. */
    void Commit() { mVariations.ApplyChanges(true); }
    ~CRamp() { mVariations.ReleaseValues(); }

private:
    CFilterPropertiesVariations mVariations;
};

/** A one-channel module beside a two-channel twin that runs the general frame loop, both driven
    by the same ramps from start: what the one channel gives must be what the twin's first does. */
class CTwinRamps
{
public:
    CTwinRamps(IFilter& mono, IFilter& stereo, const std::vector<double>& start)
        : mMono(mono), mStereo(stereo), mMonoRamp(mono), mStereoRamp(stereo)
    {
        mMonoRamp.SetStart(start);
        mStereoRamp.SetStart(start);
    }
    /** A block of n samples through each, ramping to target. */
    void Process(SBlock& one, SBlock& two, const std::vector<double>& target, int n)
    {
        one.context.variations = &mMonoRamp.To(target, n);
        two.context.variations = &mStereoRamp.To(target, n);
        mMono.Process(one.context);
        mStereo.Process(two.context);
        mMonoRamp.Commit();
        mStereoRamp.Commit();
    }

private:
    IFilter& mMono;
    IFilter& mStereo;
    CRamp mMonoRamp;
    CRamp mStereoRamp;
};

/** The module's output of channel 0 for a mono input, processed in blocks. */
inline std::vector<float> RunMono(IFilter& filter, const std::vector<float>& input, int blockSize = 256)
{
    std::vector<float> output;
    output.reserve(input.size());
    SBlock block(1, 1, blockSize);
    for (std::size_t start = 0; start < input.size(); start += static_cast<std::size_t>(blockSize))
    {
        const int n = static_cast<int>(std::min<std::size_t>(blockSize, input.size() - start));
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(start), n, block.in[0].begin());
        block.context.samplesCount = n;
        block.inStreams[0].SetSilent(false);
        filter.Process(block.context);
        output.insert(output.end(), block.out[0].begin(), block.out[0].begin() + n);
    }
    return output;
}

inline std::vector<float> ImpulseResponse(IFilter& filter, int length)
{
    std::vector<float> impulse(static_cast<std::size_t>(length), 0.0f);
    impulse[0] = 1.0f;
    return RunMono(filter, impulse);
}

/** |Σ h[n]·e^(−jωn)| at frequency f. */
inline double MagnitudeAt(const std::vector<float>& h, double frequency, double sampleRate)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    for (std::size_t n = 0; n < h.size(); ++n)
        sum += static_cast<double>(h[n]) * std::polar(1.0, -w * static_cast<double>(n));
    return std::abs(sum);
}

inline double TodB(double x)
{
    return 20.0 * std::log10(x);
}

} // namespace Velmor::Audio::DSP::Testing
