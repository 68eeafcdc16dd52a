#pragma once

#include "Velmor/Audio/DSP/IOutputDataSync.h"

namespace Velmor::Audio::DSP
{

/** Counts processed samples and says when outputs are due: every sample rate / refresh rate
    samples. Advance runs on the audio thread; no lock, its owner serialises the calls. */
class COutputDataSync final : public IOutputDataSync
{
public:
    bool IsDue() const noexcept override { return mCounter >= mPeriod; }
    void Reset() noexcept override { mCounter = 0; }
    /** A rate of 0 (or below) makes every check due. */
    void SetRefreshRate(double rate) noexcept override;
    double GetRefreshRate() const noexcept override { return mRefreshRate; }
    /** The next check is due at once. */
    void SetSampleRate(double sampleRate) noexcept;
    void Advance(int samplesCount) noexcept { mCounter += samplesCount; }

    long long GetPeriod() const noexcept { return mPeriod; }

private:
    void UpdatePeriod() noexcept;

    long long mCounter = 0;
    long long mPeriod = 0;
    double mRefreshRate = 0.0;
    double mSampleRate = 0.0;
};

} // namespace Velmor::Audio::DSP
