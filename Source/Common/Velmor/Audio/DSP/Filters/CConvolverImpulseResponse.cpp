// The convolver's background preparation: from the input property and values to a set of ready
// convolvers and the two display curves.

#include "Platform/Convolver/TwoStageFFTConvolver.h"
#include "Velmor/Audio/DSP/Algorithm/TFFT.h"
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Audio/DSP/AudioData/CAudioDataCurve.h"
#include "Velmor/Audio/DSP/AudioData/CAudioDataPropertyValue.h"
#include "Velmor/Audio/DSP/Filters/CBgFFTConvolver.h"
#include "Velmor/Audio/DSP/Filters/CConvolver.h"
#include "Velmor/Audio/DSP/Filters/CMixFunction.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Core/CAutoLock.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Math/CFunctionMTRefCountProxy.h"
#include "Velmor/Math/TLUTFunction.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velmor::Audio::DSP::Filters
{

namespace
{

// The numeric order is part of the contract: ReadSettings casts the rounded parameter 2 straight
// to this type, so 0, 1 and 2 select the entries in turn.
enum class ENormalize
{
    None,
    Energy,
    Amplitude
};

// The parameters converted from percent, decibels and octaves to plain factors. ReadSettings
// overwrites every field, so its fallbacks decide what a short parameter list gives, not the
// initialisers here.
struct SSettings
{
    // Multiplies the job's sample rate to give the resampling target. A shift of 1 gives 0.5: the
    // response is resampled to half the job rate, and its halved sample count makes it sound half
    // as long and an octave higher.
    double rateFactor = 1.0;
    double mix = 1.0;
    double start = 0.0;
    double length = 1.0;
    double fadeIn = 0.0;
    double fadeInRate = 0.0;
    double fadeOutRate = 0.0;
    double fadeOut = 0.0;
    float gain = 1.0f;
    ENormalize normalize = ENormalize::Energy;
    bool reverse = false;
};

// Reads the parameters by fixed index, so the indices must follow the filter's parameter order.
// The fade-out rate is at 10 and the fade-out length at 9, the reverse of the order of the fields.
SSettings ReadSettings(const Containers::IConstValueVector<double>& p)
{
    // A list shorter than expected is not an error: each missing index takes its own fallback.
    auto value = [&p](int i, double fallback) { return i < p.GetCount() ? p.GetValue(i) : fallback; };
    SSettings s;
    s.rateFactor = std::exp2(-value(1, 0.0));
    s.mix = value(0, 100.0) * 0.01;
    s.start = value(5, 0.0) * 0.01;
    s.length = value(6, 100.0) * 0.01;
    s.fadeIn = value(7, 0.0) * 0.01;
    // Scaled for FadeExponent: 100 becomes 9 and gives the exponent 40, -100 becomes -9 and gives
    // 0.4.
    s.fadeInRate = value(8, 0.0) * 0.09;
    s.fadeOutRate = value(10, 0.0) * 0.09;
    s.fadeOut = value(9, 0.0) * 0.01;
    // Decibels to a linear factor: 20 gives 10, 0 gives 1, -20 gives 0.1.
    s.gain = static_cast<float>(std::pow(10.0, value(3, 0.0) * 0.05));
    // Clamped before the cast so that the result is a declared entry whatever integer was rounded
    // to; a 7 becomes Amplitude.
    s.normalize = static_cast<ENormalize>(std::clamp(static_cast<int>(std::lround(value(2, 1.0))), 0, 2));
    s.reverse = value(4, 0.0) > 0.5;
    return s;
}

// Narrows to float and turns subnormal results into zero, since arithmetic on them can be very
// slow. Only an all-zero exponent field is caught, so a negative zero becomes a positive one,
// while infinities and NaN pass through unchanged.
float FlushFloat(double value) noexcept
{
    const auto f = static_cast<float>(value);
    return ((std::bit_cast<std::uint32_t>(f) >> 23) & 0xFF) == 0 ? 0.0f : f;
}

IAudioStream& Channel(const IAudioData& data, int i)
{
    // Reading only: the streams' read access is not const.
    return const_cast<IAudioData&>(data).GetChannels().GetItem(i);
}

/** Samples up to and including the last above threshold in magnitude, within the first n. */
int TrimmedLength(IAudioStream& stream, int n, float threshold) noexcept
{
    const float* data = stream.GetData();
    const int stride = stream.GetStride();
    // Missing data, a silent stream or a zero stride counts as a response of no samples.
    if (data == nullptr || stream.IsSilent() || stride == 0)
        return 0;
    // Scans from the end, so quiet samples inside the response are kept: 0.5, 0, 0.2, 0 gives 3.
    for (int k = std::min(n, stream.GetSize()); k > 0; --k)
        if (std::fabs(data[static_cast<std::ptrdiff_t>(k - 1) * stride]) > threshold)
            return k;
    return 0;
}

/** The fade exponent of a rate: 0.4 … 4 … 40. */
double FadeExponent(double rate) noexcept
{
    // Both branches give 4 at rate 0, so the curve has no jump there, and neither can divide by
    // zero: the first divides by 1 or more.
    return rate <= 0.0 ? 4.0 / (1.0 - rate) : 4.0 * (1.0 + rate);
}

/** Multiplies the first samples by shape(g), g growing from 0 by 1 / (fade × n) per sample; from
    the end backwards when backward. */
void Fade(float* data, int n, double fade, double rate, bool backward) noexcept
{
    const CMixFunction shape(FadeExponent(rate));
    const float length = static_cast<float>(fade * n);
    // A fade of no length gets a step of 1, so just one sample is shaped before the loop ends.
    // Otherwise a fade of 0.5 over 1000 samples steps by 0.002 and touches about 500.
    const float step = length > 0.0f ? 1.0f / length : 1.0f;
    float g = 0.0f;
    // Samples beyond the point where g reaches 1 are left as they are. A fade longer than the
    // response simply ends at the last sample, short of full level.
    for (int k = 0; k < n && g < 1.0f; ++k)
    {
        float& sample = data[backward ? n - 1 - k : k];
        sample = FlushFloat(static_cast<double>(sample) * FlushFloat(shape.Evaluate(g)));
        g = std::min(g + step, 1.0f);
    }
}

// Averages the channels into one buffer, zero-padded to a power of two, and tabulates the
// magnitude of its transform from 0 to 22000 Hz. The caller owns the returned curve.
Math::IFunction* NewSpectrumCurve(const IAudioData& ir, int length, double sampleRate)
{
    int size = 2;
    while (size < length && size < (1 << 30))
        size <<= 1;
    std::vector<float> buffer(static_cast<std::size_t>(size), 0.0f);
    const int channels = ir.GetChannels().GetCount();
    for (int c = 0; c < channels; ++c)
    {
        IAudioStream& stream = Channel(ir, c);
        const float* data = stream.GetData();
        // A channel without data adds nothing but still counts in the divisor, just as a silent
        // one would.
        if (data == nullptr)
            continue;
        const int n = std::min(length, stream.GetSize());
        const int stride = stream.GetStride();
        for (int k = 0; k < n; ++k)
            buffer[static_cast<std::size_t>(k)] += data[static_cast<std::ptrdiff_t>(k) * stride] / channels;
    }
    // Made for each response: plans are shared by size, and the buffers would otherwise stay for
    // the instance's life.
    Algorithm::TFFT<float> fft;
    (void)fft.SetCount(size);
    // Transforms in place. The loop below relies on the packed layout: the zero-frequency value at
    // 0, the half-rate value at 1, then real and imaginary pairs from index 2.
    fft.Transform(buffer.data());

    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    // One table point per transform bin up to 22000 Hz: size 1024 at 44100 Hz gives 510.8, rounded
    // to 511, plus the point at 0, so 512.
    const int count = static_cast<int>(size * 22000.0 / rate + 0.5) + 1;
    auto* function = new Math::TLUTFunction<Math::CDoubleSplineTable>(Math::CDoubleSplineTable(count, 0.0, 22000.0));
    double* values = function->GetTable().GetValues();
    for (int k = 0; k < count; ++k)
    {
        // Points above half the sample rate have no bin and stay 0. Size 1024 at 32000 Hz gives
        // 705 points, of which those after 512 are such.
        double magnitude = 0.0;
        if (k == 0)
            magnitude = std::fabs(buffer[0]);
        else if (k == size / 2)
            magnitude = std::fabs(buffer[1]);
        else if (k < size / 2)
        {
            const float re = buffer[static_cast<std::size_t>(2 * k)];
            const float im = buffer[static_cast<std::size_t>(2 * k + 1)];
            magnitude = std::sqrt(static_cast<double>(re * re + im * im));
        }
        values[k] = magnitude;
    }
    function->GetTable().UpdateGuards();
    return new Math::CFunctionMTRefCountProxy(function);
}

} // namespace

// Rounds the head size up to a power of two, then multiplies it by a factor that is larger for
// long responses and small heads, up to 16384. A head of 64 gives 512 for a short response and
// 4096 for one of 32001 samples or more; a head of 512 gives 4096 and 16384.
int CConvolver::GetTailBlockSize(int headBlockSize, int length) noexcept
{
    int p = 2;
    while (p < headBlockSize && p < (1 << 20))
        p <<= 1;
    int shift;
    if (length >= 32001)
        shift = p < 32 ? 7 : (p < 128 ? 6 : 5);
    else
        shift = p < 32 ? 4 : 3;
    return static_cast<int>(std::min<long long>(static_cast<long long>(p) << shift, 16384));
}

void CConvolver::PrepareImpulseResponse()
{
    // Read before the values are taken: every request up to here is answered by this run.
    const unsigned taken = mRequested.load(std::memory_order_acquire);
    // Whichever way this returns, the requests counted above are then marked as answered, so a
    // refused or unchanged response does not keep an offline block waiting. A request arriving
    // meanwhile is not in the count and keeps IsPreparing true.
    PrepareWorkingValues();
    {
        // The store is made under the mutex so that a waiter which has just tested the condition
        // under it, but is not yet asleep, cannot miss the notification.
        std::lock_guard<std::mutex> lock(mPreparedMutex);
        mPrepared.store(taken, std::memory_order_release);
    }
    mPreparedCondition.notify_all();
}

// Each way out ends with ReleaseWorkingValues and ClearTasks; a new early return must do the same.
// The early ones publish nothing, so the set and curves already handed over stay in use.
void CConvolver::PrepareWorkingValues()
{
    mState.SwapResults();
    const CFilterProperties& working = mState.GetWorkingValues();
    const Containers::IConstValueVector<IPropertyItem*>& properties = working.GetCustomProperties();
    IPropertyItem* property = properties.GetCount() > 0 ? properties.GetValue(0) : nullptr;
    if (!HasChanges(working) || property == nullptr)
    {
        // Without a property item the flag's claim no longer holds, so it is cleared and moving
        // values wake the job again. With an item but no changes it keeps its state.
        if (property == nullptr)
            mValuesChangeNothing.store(false, std::memory_order_relaxed);
        mState.ReleaseWorkingValues();
        mState.ClearTasks();
        return;
    }

    const SSettings settings = ReadSettings(working.GetParamsValues());
    // An item that is not audio data leaves source null and is handled like an empty response.
    const auto* source = static_cast<const IAudioData*>(property->GetItem().QueryInterface(IAudioData::InterfaceId));
    // A response without samples means no convolution, at every rate: nothing to resample.
    if (source != nullptr && (source->GetSamplesCount() <= 0 || source->GetChannels().GetCount() == 0))
        source = nullptr;
    // One with a sample that is not a finite number, or out of a response's bounds (checked on
    // the audio as stored, before any conversion), is refused: the set in use stays.
    const auto* stored = static_cast<const CAudioDataPropertyValue*>(
        property->GetItem().QueryInterface(CAudioDataPropertyValue::ClassId));
    const IAudioData* original =
        stored != nullptr && stored->GetSourceAudioData() != nullptr ? stored->GetSourceAudioData() : source;
    if (source != nullptr && (!CAudioDataPropertyValue::HasOnlyFiniteSamples(*source) ||
                              !CAudioDataPropertyValue::IsWithinBounds(*original)))
    {
        mValuesChangeNothing.store(false, std::memory_order_relaxed);
        mState.ReleaseWorkingValues();
        mState.ClearTasks();
        return;
    }
    // Values moving without a response, the same property in place: the set, curves and length
    // would be the ones already handed over, so nothing is (no fade, no curves to pick up).
    if (source == nullptr && mJobPublishedNoResponse &&
        !HasChanges(working, static_cast<int>(EFilterPropertyKind::CustomProperties)))
    {
        mValuesChangeNothing.store(true, std::memory_order_relaxed);
        mState.ReleaseWorkingValues();
        mState.ClearTasks();
        return;
    }
    const int channels = mJobChannels;

    // The response in use: the property's own data, a resampled copy, or a shaped working copy.
    const IAudioData* ir = source;
    // Owns whatever the job itself creates; ir only points at it or at the property's audio. The
    // property's samples must not be written, so all shaping goes through copy.
    std::unique_ptr<CAudioData> copy;
    // The largest sum of squares of any one channel, measured before resampling; ratio later
    // corrects it for the changed sample count.
    double energy = 1.0;
    double ratio = 1.0;
    if (source != nullptr)
    {
        const int count = source->GetChannels().GetCount();
        if (count > 0)
            energy = 0.0;
        for (int c = 0; c < count; ++c)
        {
            IAudioStream& stream = Channel(*source, c);
            const float* data = stream.GetData();
            const int n = static_cast<int>(std::min<std::int64_t>(source->GetSamplesCount(), stream.GetSize()));
            float sum = 0.0f;
            for (int k = 0; data != nullptr && k < n; ++k)
            {
                const float x = data[static_cast<std::ptrdiff_t>(k) * stream.GetStride()];
                sum += x * x;
            }
            energy = std::max(energy, static_cast<double>(sum));
        }
        // With a 48000 Hz job and a shift of 1 the target is 24000; a 48000 Hz source then gives a
        // ratio of 0.5.
        const double target = settings.rateFactor * mJobSampleRate;
        if (target != 0.0 && target != source->GetSampleRate())
        {
            copy.reset(CAudioData::Resample(*source, 1, target));
            ratio = source->GetSampleRate() > 0.0 ? target / source->GetSampleRate() : 1.0;
            ir = copy.get();
        }
    }

    // Entries stay null for channels that get no convolver; a response of two channels on a module
    // of four fills only the first two.
    std::vector<CConvolverPtr> set(static_cast<std::size_t>(channels), nullptr);
    int irLength = 0;
    int longest = 0;
    if (ir != nullptr)
    {
        const int irChannels = ir->GetChannels().GetCount();
        irLength = static_cast<int>(std::clamp<std::int64_t>(ir->GetSamplesCount(), 0, CAudioData::kMaxSamples));
        // Cut to the shortest channel, so that one length is a valid bound for the loops over all
        // of them.
        for (int c = 0; c < irChannels; ++c)
            irLength = std::min(irLength, Channel(*ir, c).GetSize());

        float g = 1.0f;
        // Energies below 1 count as 1, so a quiet response is not boosted on that account. Energy
        // 4 with ratio 0.5 gives 1 / (4 × 0.5) = 0.5.
        if (settings.normalize == ENormalize::Energy)
            g = FlushFloat(1.0 / (std::max(energy, 1.0) * ratio));
        else if (settings.normalize == ENormalize::Amplitude)
        {
            float peak = 0.0f;
            for (int c = 0; c < irChannels; ++c)
            {
                IAudioStream& stream = Channel(*ir, c);
                const float* data = stream.GetData();
                for (int k = 0; data != nullptr && k < irLength; ++k)
                    peak = std::max(peak, std::fabs(data[static_cast<std::ptrdiff_t>(k) * stream.GetStride()]));
            }
            // An all-zero response has no peak to divide by and keeps a factor of 1.
            g = peak != 0.0f ? FlushFloat(1.0 / peak) : 1.0f;
        }
        const float total = g * settings.gain;

        // With nothing to change, the audio is used as it is and no copy is made. The fade rates
        // are not tested because they have no effect without a fade length.
        if (total != 1.0f || settings.start != 0.0 || settings.fadeIn != 0.0 || settings.length != 1.0 ||
            settings.fadeOut != 0.0 || settings.mix != 1.0 || settings.reverse)
        {
            // A resampled copy already belongs to the job and is shaped in place, unless it is to
            // be reversed.
            if (copy == nullptr || settings.reverse)
            {
                auto shaped = std::make_unique<CAudioData>(*ir);
                // Reversal comes before the cuts and fades, so start and fade-in apply to what was
                // the end of the response.
                if (settings.reverse)
                    for (int c = 0; c < irChannels; ++c)
                    {
                        float* data = shaped->GetChannel(c).GetDataForWriting();
                        if (data != nullptr)
                            std::reverse(data, data + irLength);
                    }
                // This may free the resampled copy that ir points to. Until ir is set again below,
                // work only through copy and the counts already read.
                copy = std::move(shaped);
            }
            int n = irLength;
            // Start is a fraction of the whole response, length a fraction of what remains: of
            // 1000 samples, a start of 0.2 leaves 800 and a length of 0.5 then keeps 400.
            const int start = static_cast<int>(settings.start * n);
            if (start != 0)
            {
                for (int c = 0; c < irChannels; ++c)
                {
                    float* data = copy->GetChannel(c).GetDataForWriting();
                    if (data != nullptr && start < n)
                        std::copy(data + start, data + n, data);
                }
                n = std::max(n - start, 0);
            }
            if (settings.length < 1.0)
                n = static_cast<int>(settings.length * n);
            // The dry/wet mix is built into the response. With a total of 2 and a mix of 0.25
            // every sample is scaled by 0.5, and the first then gets 0.75 as the dry signal.
            const double scale = static_cast<double>(total) * settings.mix;
            for (int c = 0; c < irChannels && n > 0; ++c)
            {
                float* data = copy->GetChannel(c).GetDataForWriting();
                if (data == nullptr)
                    continue;
                for (int k = 0; k < n; ++k)
                    data[k] = FlushFloat(data[k] * scale);
                if (settings.fadeIn != 0.0)
                    Fade(data, n, settings.fadeIn, settings.fadeInRate, false);
                if (settings.fadeOut != 0.0)
                    Fade(data, n, settings.fadeOut, settings.fadeOutRate, true);
                // Added after the fades, otherwise a fade-in would attenuate the dry signal along
                // with the first sample.
                data[0] += static_cast<float>(1.0 - settings.mix);
            }
            copy->SetSamplesCount(n);
            irLength = n;
            ir = copy.get();
        }

        // One convolver per channel the response has; a mono response serves every channel.
        for (int c = 0; c < channels && c < irChannels; ++c)
        {
            IAudioStream& stream = Channel(*ir, c);
            const int length = TrimmedLength(stream, irLength, 1e-10f);
            const int tail = GetTailBlockSize(mJobHeadBlockSize, length);
            // Responses short relative to the tail block use the plain convolver. A head of 512
            // and 48000 samples give a tail of 16384 and a limit of 65536, so plain; 100000
            // samples get the other kind.
            CConvolverPtr convolver = length < 2 * tail + std::max(2 * tail, 1024)
                                          ? new Platform::Convolver::TwoStageFFTConvolver()
                                          : new CBgFFTConvolver();
            (void)convolver->Init(mJobHeadBlockSize, tail, stream.GetData(), length, stream.GetStride());
            set[static_cast<std::size_t>(c)] = convolver;
            longest = std::max(longest, length);
        }
        // Each channel needs a convolver of its own, since a convolver carries the history of its
        // input from block to block.
        if (irChannels == 1 && set.size() >= 2 && set[0] != nullptr)
            for (std::size_t c = 1; c < set.size(); ++c)
            {
                set[c] = new Platform::Convolver::TwoStageFFTConvolver();
                set[c]->CopyFrom(*set[0]);
            }
    }

    // Hand-over: a set never taken is retired, the new one waits for the audio thread.
    std::vector<CConvolverPtr> overflow;
    {
        Core::CAutoLock lock(mState.GetResultsLock());
        for (std::size_t c = 0; c < mHandOver.size(); ++c)
        {
            // A non-null entry was never taken by the audio thread. If it cannot be queued for
            // deletion it is kept aside and deleted after the lock is released, because live
            // blocks only try this lock.
            if (mHandOver[c] != nullptr && !mState.AddTask(mHandOver[c], &DeleteConvolver))
                overflow.push_back(mHandOver[c]);
            // The exchange moves ownership and leaves null behind, so the cleanup of set below
            // frees only convolvers that found no slot.
            mHandOver[c] = c < set.size() ? std::exchange(set[c], nullptr) : nullptr;
        }
        // Counted even when all entries are null: that is how the audio thread learns that the
        // response is gone.
        ++mPublished;
    }
    for (CConvolverPtr convolver : overflow)
        delete convolver;
    for (CConvolverPtr convolver : set)
        delete convolver;

    Math::IFunction* waveform;
    Math::IFunction* spectrum;
    if (ir != nullptr)
    {
        auto* curve = new CAudioDataCurve();
        // The curve takes over the shaped audio, and ir still points at it for the spectrum below.
        // Without a copy the curve shares the property's audio instead.
        if (copy != nullptr)
            curve->SetAudioData(copy.release());
        else
            curve->SetSharedAudioData(property);
        curve->SetMaxSamplesCount(irLength);
        waveform = new Math::CFunctionMTRefCountProxy(curve);
        // Covers only the longest trimmed response; one that is silent throughout gets the flat
        // curve instead.
        spectrum = ir->GetChannels().GetCount() > 0 && longest >= 1
                       ? NewSpectrumCurve(*ir, longest, mJobSampleRate)
                       : GetOneCurve().Clone();
    }
    else
    {
        waveform = GetZeroCurve().Clone();
        spectrum = GetOneCurve().Clone();
    }
    Math::IFunction* retired[2] = {nullptr, nullptr};
    {
        Core::CAutoLock lock(mState.GetResultsLock());
        // Curves that were never picked up are retired like the convolvers, and those that cannot
        // be queued are deleted outside the lock.
        if (mPendingSpectrum != nullptr && !mState.AddTask(mPendingSpectrum, &DeleteCurve))
            retired[0] = mPendingSpectrum;
        if (mPendingWaveform != nullptr && !mState.AddTask(mPendingWaveform, &DeleteCurve))
            retired[1] = mPendingWaveform;
        mPendingSpectrum = spectrum;
        mPendingWaveform = waveform;
        // Stored under the same lock as the curves, so that the length and the curves change
        // together.
        mIRLength.store(irLength, std::memory_order_relaxed);
    }
    mJobPublishedNoResponse = ir == nullptr;
    // Tests source, not ir as the line above does: as long as the property holds samples, a change
    // of values can still alter the result.
    mValuesChangeNothing.store(source == nullptr, std::memory_order_relaxed);
    delete retired[0];
    delete retired[1];

    copy.reset();
    // Released only now because ir may have been reading the audio of the property these values
    // hold.
    mState.ReleaseWorkingValues();
    mState.ClearTasks();
}

} // namespace Velmor::Audio::DSP::Filters
