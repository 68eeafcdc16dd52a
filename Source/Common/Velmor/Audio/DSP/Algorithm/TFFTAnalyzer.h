#pragma once

#include "Velmor/Audio/DSP/Algorithm/TFFT.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace Velmor::Audio::DSP::Algorithm
{

/** One analysed signal of a spectrum analyzer: overlapping Hann-windowed FFT frames whose bin
    powers are smoothed with attack and release into an accumulator (TPower), then read out as
    levels in dB into an instant table and a peak-holding max table (TTable, x in Hz, point k at
    bin k's frequency). Every call belongs to one background job at a time; Setup allocates,
    AddSample and UpdateSpectrum do not. */
template <class TPower, class TSample, class TTable>
class TFFTAnalyzer
{
public:
    /** One overlapping frame: N samples being filled and the index of the next one (negative:
        samples still to skip before the frame starts). */
    struct CFFTLocalData
    {
        std::vector<TSample> buffer;
        int position = 0;
    };

    TFFTAnalyzer() = default;

    double GetPhase() const noexcept { return mPhase; }
    void SetPhase(double phase) noexcept { mPhase = phase; }
    double GetFloor() const noexcept { return mFloor; }
    /** True, marking new data, when the floor changed. */
    bool SetFloor(double floor) noexcept
    {
        if (floor == mFloor)
            return false;
        mFloor = floor;
        mNewData = true;
        return true;
    }
    /** A power ratio, put in force. */
    void SetAbsThreshold(double ratio) noexcept
    {
        mNewData = mNewData || ratio != mAbsThreshold || !mAbsThresholdOn;
        mAbsThreshold = ratio;
        mAbsThresholdOn = true;
    }
    /** A fraction of the way from the floor to the strongest point, put in force. */
    void SetRelThreshold(double fraction) noexcept
    {
        mNewData = mNewData || fraction != mRelThreshold || !mRelThresholdOn;
        mRelThreshold = fraction;
        mRelThresholdOn = true;
    }
    /** dB per analysed sample. */
    void SetPeakDecay(double decay) noexcept { mPeakDecay = decay; }

    int GetFFTSize() const noexcept { return mSize; }
    int GetFramesCount() const noexcept { return static_cast<int>(mFrames.size()); }
    double GetReleaseSamples() const noexcept { return mReleaseSamples; }
    float GetAttackCoefficient() const noexcept { return mAttackCoefficient; }
    float GetReleaseCoefficient() const noexcept { return mReleaseCoefficient; }
    const TTable& GetInstantTable() const noexcept { return mInstant; }
    const TTable& GetMaxTable() const noexcept { return mMax; }
    const std::vector<CFFTLocalData>& GetFrames() const noexcept { return mFrames; }
    /** Samples still to add before a frame is transformed, so before UpdateSpectrum can show
        anything new; 0 before Setup. */
    int GetSamplesToNextFrame() const noexcept
    {
        if (mSize <= 0 || mFrames.empty())
            return 0;
        int fewest = mSize - mFrames.front().position;
        for (const CFFTLocalData& frame : mFrames)
            fewest = std::min(fewest, mSize - frame.position);
        return fewest;
    }

    /** Configures size, overlap and smoothing; points up to maxFrequency. */
    void Setup(int fftSize, int framesCount, double sampleRate, int attackSamples, int releaseSamples,
               double maxFrequency)
    {
        framesCount = std::max(framesCount, 1);
        fftSize = std::max(fftSize, 0);
        const bool sizeChanged = fftSize != mSize;
        if (sizeChanged || framesCount != GetFramesCount())
        {
            mNewData = true;
            mSize = fftSize;
            mFrames.resize(static_cast<std::size_t>(framesCount));
            for (int i = 0; i < framesCount; ++i)
            {
                mFrames[static_cast<std::size_t>(i)].buffer.resize(static_cast<std::size_t>(mSize));
                mFrames[static_cast<std::size_t>(i)].position = -(i * mSize) / framesCount;
            }
            if (mFFT.GetCount() != mSize)
                (void)mFFT.SetCount(mSize);
            if (static_cast<int>(mWindow.size()) != mSize && mSize > 0)
            {
                mWindow.resize(static_cast<std::size_t>(mSize));
                const double last = mSize > 1 ? static_cast<double>(mSize - 1) : 1.0;
                mNormalisation = 0.0;
                for (int i = 0; i < mSize; ++i)
                {
                    mWindow[static_cast<std::size_t>(i)] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / last);
                    mNormalisation += 1.0;
                }
            }
        }

        const int points =
            sampleRate > 0.0 && mSize > 0 ? static_cast<int>(mSize * maxFrequency / sampleRate + 0.5) + 1 : 0;
        if (points != mInstant.GetCount())
        {
            mNewData = true;
            (void)mInstant.SetCount(points);
            (void)mMax.SetCount(points);
            // Point k lies at bin k's frequency, k × fs / N.
            const double xMax = points > 1 ? (points - 1) * (sampleRate / mSize) : 0.0;
            for (TTable* table : {&mInstant, &mMax})
            {
                table->SetMin(0.0);
                table->SetMax(xMax);
                std::fill_n(table->GetValues(), points, mFloor);
                table->UpdateGuards();
            }
            mAccumulator.assign(static_cast<std::size_t>(points), TPower(0));
        }

        mReleaseSamples = releaseSamples;
        mReleaseCoefficient = Coefficient(releaseSamples);
        mAttackCoefficient = Coefficient(attackSamples);

        if (sizeChanged)
        {
            Restart();
            for (int k = 0; k < mMax.GetCount(); ++k)
                mMax.GetValues()[k] = mInstant.GetValues()[k];
            mMax.UpdateGuards();
        }
    }

    /** Zeroes the accumulator and restaggers the frames with the phase; the tables stay. */
    void Restart() noexcept
    {
        std::fill(mAccumulator.begin(), mAccumulator.end(), TPower(0));
        const int frames = GetFramesCount();
        for (int i = 0; i < frames; ++i)
            mFrames[static_cast<std::size_t>(i)].position = (-i * mSize) / frames - static_cast<int>(mSize * mPhase);
        mSamplesSinceUpdate = 0;
        mNewData = true;
    }

    void AddSample(float x) noexcept
    {
        ++mSamplesSinceUpdate;
        for (CFFTLocalData& frame : mFrames)
        {
            if (frame.position >= 0)
                frame.buffer[static_cast<std::size_t>(frame.position)] =
                    mWindow[static_cast<std::size_t>(frame.position)] * static_cast<TSample>(x);
            if (++frame.position >= mSize)
            {
                mNewData = true;
                frame.position = 0;
                Accumulate(frame.buffer.data());
            }
        }
    }

    /** n samples of silence: the frames advance over zeros without a transform. */
    void AddSilence(int n) noexcept
    {
        if (n <= 0 || mSize <= 0)
            return;
        mSamplesSinceUpdate += n;
        for (CFFTLocalData& frame : mFrames)
        {
            int left = n;
            if (frame.position < 0)
            {
                const int skipped = std::min(left, -frame.position);
                frame.position += skipped;
                left -= skipped;
            }
            // Whole turns write every sample once; the rest continues from the position.
            const int writes = std::min(left, mSize);
            for (int k = 0; k < writes; ++k)
                frame.buffer[static_cast<std::size_t>((frame.position + k) % mSize)] = TSample(0);
            frame.position = static_cast<int>((static_cast<std::int64_t>(frame.position) + left) % mSize);
        }
    }

    /** Writes the levels of the accumulator into the tables; false when nothing is new. */
    bool UpdateSpectrum() noexcept
    {
        if (!mNewData)
            return false;
        mNewData = false;
        const double floorPower = std::pow(10.0, 2.0 * mFloor / 20.0);
        double threshold = floorPower;
        if (mAbsThresholdOn)
            threshold = std::max(threshold, mAbsThreshold);
        if (mRelThresholdOn)
        {
            float strongest = 0.0f;
            for (TPower p : mAccumulator)
                strongest = std::max(strongest, static_cast<float>(p));
            strongest = std::max(strongest, static_cast<float>(floorPower));
            const double level = 20.0 * std::log10(static_cast<double>(strongest));
            threshold =
                std::max(threshold, std::pow(10.0, ((level - 2.0 * mFloor) * mRelThreshold + 2.0 * mFloor) / 20.0));
        }
        const double decay = mPeakDecay * mSamplesSinceUpdate;
        const int points = std::min(mInstant.GetCount(), static_cast<int>(mAccumulator.size()));
        auto* instant = mInstant.GetValues();
        auto* maximum = mMax.GetValues();
        for (int k = 0; k < points; ++k)
        {
            const double p = static_cast<double>(mAccumulator[static_cast<std::size_t>(k)]);
            const double level = p >= threshold ? 0.5 * 20.0 * std::log10(p) : mFloor;
            maximum[k] = std::max(static_cast<double>(maximum[k]) - decay, level);
            instant[k] = level;
        }
        mInstant.UpdateGuards();
        mMax.UpdateGuards();
        mSamplesSinceUpdate = 0;
        return true;
    }

private:
    float Coefficient(int samples) const noexcept
    {
        if (samples == 0)
            return 0.0f;
        return static_cast<float>(
            std::exp(-std::numbers::ln10 * mSize / (samples * 0.5 * static_cast<double>(GetFramesCount()))));
    }

    void Accumulate(TSample* a) noexcept
    {
        mFFT.Transform(a);
        const int half = mSize / 2;
        const int bins = std::min(static_cast<int>(mAccumulator.size()), half + 1);
        const double scale = 4.0 / (mNormalisation * mNormalisation);
        for (int j = 0; j < bins; ++j)
        {
            float power;
            if (j == 0)
                power = static_cast<float>(a[0] * a[0]);
            else if (j == half)
                power = static_cast<float>(a[1] * a[1]);
            else
                power = static_cast<float>(a[2 * j] * a[2 * j] + a[2 * j + 1] * a[2 * j + 1]);
            const double p = power * scale;
            const double old = static_cast<double>(mAccumulator[static_cast<std::size_t>(j)]);
            const float coefficient = p >= old ? mAttackCoefficient : mReleaseCoefficient;
            const auto value = static_cast<TPower>((old - p) * coefficient + p);
            mAccumulator[static_cast<std::size_t>(j)] =
                ((std::bit_cast<std::uint32_t>(static_cast<float>(value)) >> 23) & 0xFF) == 0 ? TPower(0) : value;
        }
    }

    double mPhase = 0.0;
    std::vector<TPower> mAccumulator;
    TTable mInstant;
    TTable mMax;
    float mAttackCoefficient = 0.0f;
    float mReleaseCoefficient = 0.0f;
    double mReleaseSamples = 0.0;
    int mSize = 0;
    double mFloor = -120.0;
    double mAbsThreshold = 0.0;
    double mRelThreshold = 0.0;
    double mPeakDecay = 0.0;
    bool mAbsThresholdOn = false;
    bool mRelThresholdOn = false;
    bool mNewData = true;
    int mSamplesSinceUpdate = 0;
    std::vector<CFFTLocalData> mFrames;
    TFFT<TSample> mFFT;
    std::vector<TSample> mWindow;
    double mNormalisation = 0.0;
};

} // namespace Velmor::Audio::DSP::Algorithm
