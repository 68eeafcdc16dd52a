#pragma once

#include "Velmor/Core/Array.h"

namespace PluginsFilters
{

/** A halfband lowpass made of two chains of allpass sections in polyphase form,
    gain · (A(z²) + z⁻¹·B(z²)), with one state per channel. Designs come from two built-in
    families (steep and gentle) of orders 1 to 6. Sized off the audio thread; Design and Process
    allocate nothing once the states hold six sections, and run on the audio thread. */
class CPolyphaseHalfbandFilter
{
public:
    static constexpr int kMaxOrder = 6;

    /** The six memories of one allpass section, newest first. */
    struct SectionState
    {
        double x0 = 0.0, x1 = 0.0, x2 = 0.0;
        double y0 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    struct ChannelState
    {
        Velmor::Core::Array<SectionState> sectionsA;
        Velmor::Core::Array<SectionState> sectionsB;
        /** Path B's output of the previous sample. */
        double delayedB = 0.0;
    };

    /** Section-count zero coefficients per path (not designed), output gain 0.5, gentle. */
    CPolyphaseHalfbandFilter(int channelsCount, int sectionsCount);

    /** The table row of the family and order; an order above 6 (and 0 in the gentle family) gives
        order 4, 0 in the steep family no coefficients. States are kept. */
    void Design(int order, bool steep) noexcept;
    /** Both paths get order entries, then Design with the stored family. */
    void SetOrder(int order);

    /** [audio thread] One sample of one channel, in place. */
    void Process(ChannelState& state, double& sample) const noexcept;
    static void ResetChannel(ChannelState& state) noexcept;

    const Velmor::Core::Array<double>& GetCoefficientsA() const noexcept { return mCoefficientsA; }
    const Velmor::Core::Array<double>& GetCoefficientsB() const noexcept { return mCoefficientsB; }
    double GetOutputGain() const noexcept { return mOutputGain; }
    void SetOutputGain(double gain) noexcept { mOutputGain = gain; }
    bool IsSteep() const noexcept { return mSteep; }
    Velmor::Core::Array<ChannelState>& GetChannelStates() noexcept { return mChannelStates; }
    ChannelState& GetChannelState(int channel) noexcept { return mChannelStates[channel]; }

private:
    Velmor::Core::Array<double> mCoefficientsA;
    Velmor::Core::Array<double> mCoefficientsB;
    double mOutputGain = 0.5;
    bool mSteep = false;
    Velmor::Core::Array<ChannelState> mChannelStates;
};

} // namespace PluginsFilters
