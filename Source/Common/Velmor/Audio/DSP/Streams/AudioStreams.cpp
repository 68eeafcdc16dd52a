#include "Velmor/Audio/DSP/Streams/AudioStreams.h"

#include "Velmor/Audio/DSP/Streams/CEmptyStream.h"
#include "Velmor/Audio/DSP/Detail/FlushToZero.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Math/IFunction.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <functional>

#include <emmintrin.h>

namespace Velmor::Audio::DSP
{

namespace
{

/** Read access that answers 0 past the stream's size or without data. */
struct SReader
{
    [[gnu::always_inline]] explicit SReader(IAudioStream& stream) noexcept
        : data(stream.GetData()), stride(stream.GetStride()), size(stream.GetSize())
    {
    }
    SReader(const float* first, int step, int count) noexcept : data(first), stride(step), size(count) {}
    float At(std::int64_t k) const noexcept { return data != nullptr && k >= 0 && k < size ? data[k * stride] : 0.0f; }

    const float* data;
    int stride;
    int size;
};

void ZeroSamples(float* data, int stride, int count) noexcept
{
    if (data == nullptr || count <= 0)
        return;
    if (stride == 1)
        std::fill_n(data, count, 0.0f);
    else if (stride == 0)
        data[0] = 0.0f;
    else
        for (std::int64_t k = 0; k < count; ++k)
            data[k * stride] = 0.0f;
}

float Clamp01(float value) noexcept
{
    return std::clamp(value, 0.0f, 1.0f);
}

bool IsRunning(float position) noexcept
{
    return position > 0.0f && position < 1.0f;
}

template <bool Backward>
bool Fade(IAudioStreams& sources, IAudioStreams& destinations, int n, float& position, const Math::IFunction* shape,
          float step) noexcept
{
    const float start = position;
    float reached = position;
    const int sourcesCount = sources.GetCount();
    for (int i = 0; i < destinations.GetCount(); ++i)
    {
        CEmptyStream silence(n);
        IAudioStream& destination = destinations.GetItem(i);
        const SReader source(i < sourcesCount ? sources.GetItem(i) : silence);
        const int stride = destination.GetStride();
        const int size = destination.GetSize();
        float* out = destination.GetDataForWriting();
        float p = start;
        const int count = std::min(n, size);
        for (int k = 0; out != nullptr && k < count; ++k)
        {
            const float gain = shape != nullptr ? Detail::NarrowAndFlush(shape->Evaluate(p)) : p;
            const std::int64_t in = Backward ? source.size - 1 - k : k;
            const std::int64_t at = Backward ? size - 1 - k : k;
            out[at * stride] = Detail::FlushToZero(gain * source.At(in));
            p = Clamp01(p + step);
        }
        reached = p;
    }
    position = reached;
    return IsRunning(position);
}

} // namespace

void CopyBetweenAudioStreams(IAudioStream& source, IAudioStream& destination, int n) noexcept
{
    // Each property asked once: these are calls through the interface, a few every block.
    const float* in = source.GetData();
    const int inStride = source.GetStride();
    const int stride = destination.GetStride();
    if (in == destination.GetData() && inStride == stride)
        return;
    const int inSize = source.GetSize();
    const int outSize = destination.GetSize();
    if (inSize >= n && outSize == n && source.IsSilent())
    {
        destination.SetSilent(true);
        return;
    }
    float* out = destination.GetDataForWriting();
    if (out == nullptr)
        return;
    const int count = std::min(stride == 0 ? std::min(n, 1) : n, outSize);
    if (count <= 0)
        return;
    if (stride == 1 && inStride == 1 && in != nullptr)
    {
        const int copied = std::min(count, inSize);
        if (copied > 0)
            std::memmove(out, in, static_cast<std::size_t>(copied) * sizeof(float));
        if (count > copied)
            std::fill_n(out + std::max(copied, 0), count - std::max(copied, 0), 0.0f);
        return;
    }
    const SReader reader{in, inStride, inSize};
    for (std::int64_t k = 0; k < count; ++k)
        out[k * stride] = reader.At(k);
}

void CopyAudioStreams(IAudioStreams& sources, IAudioStreams& destinations, int n) noexcept
{
    const int sourcesCount = sources.GetCount();
    if (sourcesCount == 0)
        return;
    for (int i = 0; i < destinations.GetCount(); ++i)
        CopyAudioStream(sources.GetItem(std::min(i, sourcesCount - 1)), destinations.GetItem(i), n);
}

void CopyOrClearAudioStreams(IAudioStreams& sources, IAudioStreams& destinations, int n) noexcept
{
    const int sourcesCount = sources.GetCount();
    for (int i = 0; i < destinations.GetCount(); ++i)
    {
        if (i < sourcesCount)
            CopyAudioStream(sources.GetItem(i), destinations.GetItem(i), n);
        else
            ClearAudioStream(destinations.GetItem(i), n);
    }
}

void ClearAudioStream(IAudioStream& stream, int n) noexcept
{
    if (stream.GetData() == nullptr)
        return;
    if (n == stream.GetSize())
    {
        stream.SetSilent(true);
        return;
    }
    const int stride = stream.GetStride();
    const int count = std::min(stride == 0 ? std::min(n, 1) : n, stream.GetSize());
    ZeroSamples(stream.GetDataForWriting(), stride, count);
}

void SilenceAudioStream(IAudioStream& stream) noexcept
{
    if (stream.GetData() != nullptr)
        ZeroSamples(stream.GetDataForWriting(), stream.GetStride(), stream.GetSize());
    stream.SetSilent(true);
}

void SilenceAudioStreams(IAudioStreams& streams) noexcept
{
    for (int i = 0; i < streams.GetCount(); ++i)
        SilenceAudioStream(streams.GetItem(i));
}

bool AreAudioStreamsSilent(IAudioStreams& streams, float threshold) noexcept
{
    for (int i = 0; i < streams.GetCount(); ++i)
    {
        IAudioStream& stream = streams.GetItem(i);
        if (stream.IsSilent())
            continue;
        const SReader reader(stream);
        if (reader.data == nullptr || reader.size <= 0)
            continue;
        if (reader.stride == 0)
        {
            if (!(std::fabs(reader.data[0]) < threshold))
                return false;
            continue;
        }
        for (std::int64_t k = 0; k < reader.size; ++k)
            if (std::fabs(reader.data[k * reader.stride]) > threshold)
                return false;
    }
    return true;
}

bool AreAudioStreamsEqual(IAudioStream& first, IAudioStream& second, std::int64_t n) noexcept
{
    const std::int64_t firstSize = first.GetSize();
    const std::int64_t secondSize = second.GetSize();
    if (n < 0)
        n = std::max(firstSize, secondSize);
    if ((n < firstSize) != (n < secondSize))
        return false;
    n = std::min({n, firstSize, secondSize});
    const SReader a(first);
    const SReader b(second);
    if (a.data == b.data && a.stride == b.stride)
        return true;
    if (a.data == nullptr || b.data == nullptr || n <= 0)
        return true;
    for (std::int64_t k = 0; k < n; ++k)
    {
        const float x = a.At(k);
        const float y = b.At(k);
        if (x < y || x > y)
            return false;
    }
    return true;
}

bool AreAudioStreamVectorsEqual(IAudioStreams& first, IAudioStreams& second, std::int64_t n) noexcept
{
    if (first.GetCount() != second.GetCount())
        return false;
    for (int i = 0; i < first.GetCount(); ++i)
        if (!AreAudioStreamsEqual(first.GetItem(i), second.GetItem(i), n))
            return false;
    return true;
}

float* GetInterleavedBuffer(IAudioStreams& streams, std::int64_t* length) noexcept
{
    if (length != nullptr)
        *length = 0;
    const int count = streams.GetCount();
    if (count == 0)
        return nullptr;
    float* lowest = nullptr;
    int largestSize = 0;
    int largestStride = 0;
    for (int i = 0; i < count; ++i)
    {
        IAudioStream& stream = streams.GetItem(i);
        float* data = stream.GetDataForWriting();
        if (data == nullptr)
            return nullptr;
        if (lowest == nullptr || std::less<const float*>()(data, lowest))
            lowest = data;
        largestSize = std::max(largestSize, stream.GetSize());
        largestStride = std::max(largestStride, stream.GetStride());
    }
    // Compared as addresses: the streams may be separate buffers.
    const auto base = reinterpret_cast<std::uintptr_t>(lowest);
    std::int64_t largestOffset = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(streams.GetItem(i).GetDataForWriting());
        const std::uintptr_t distance = address - base;
        if (distance % sizeof(float) != 0 || distance / sizeof(float) >= static_cast<std::uintptr_t>(largestStride))
            return nullptr;
        largestOffset = std::max<std::int64_t>(largestOffset, static_cast<std::int64_t>(distance / sizeof(float)));
    }
    if (length != nullptr)
        *length = static_cast<std::int64_t>(largestStride) * (largestSize - 1) + largestOffset + 1;
    return lowest;
}

int GetInterleavedChannelOffset(IAudioStreams& streams, int channel) noexcept
{
    if (channel < 0 || channel >= streams.GetCount())
        return -1;
    float* base = GetInterleavedBuffer(streams, nullptr);
    if (base == nullptr)
        return -1;
    const auto distance = reinterpret_cast<std::uintptr_t>(streams.GetItem(channel).GetDataForWriting()) -
                          reinterpret_cast<std::uintptr_t>(base);
    return static_cast<int>(distance / sizeof(float));
}

int GetAudioStreamSignalLength(IAudioStream& stream, float threshold) noexcept
{
    if (stream.IsSilent())
        return 0;
    const SReader reader(stream);
    if (reader.data == nullptr || reader.size <= 0)
        return 0;
    if (reader.stride == 0)
        return std::fabs(reader.data[0]) >= threshold ? reader.size : 0;
    for (std::int64_t k = reader.size - 1; k >= 0; --k)
        if (std::fabs(reader.data[k * reader.stride]) > threshold)
            return static_cast<int>(k + 1);
    return 0;
}

int GetAudioStreamsSignalLength(IAudioStreams& streams, float threshold) noexcept
{
    int length = 0;
    for (int i = 0; i < streams.GetCount(); ++i)
        length = std::max(length, GetAudioStreamSignalLength(streams.GetItem(i), threshold));
    return length;
}

namespace
{

/** What a cross-fade's fast loop reads a stream as over count samples: its own samples side by
    side, its one sample throughout (stride 0), or silence (no data or no size); otherwise none
    of these, and the general loop runs. */
enum class EFadeRead
{
    kGeneral,
    kUnit,
    kConstant,
    kSilence,
};

EFadeRead ClassifyFadeRead(const SReader& reader, int count) noexcept
{
    if (reader.data == nullptr || reader.size <= 0)
        return EFadeRead::kSilence;
    if (reader.size < count)
        return EFadeRead::kGeneral;
    if (reader.stride == 1)
        return EFadeRead::kUnit;
    return reader.stride == 0 ? EFadeRead::kConstant : EFadeRead::kGeneral;
}

/** Sample k exactly as SReader::At answers it within the size, for a read the fast loop takes. */
/** Where a fast loop's read comes from: the stream's own samples, or one value throughout (its
    one sample, or 0 for silence). */
struct SFadeRead
{
    SFadeRead(const SReader& reader, EFadeRead kind) noexcept
        : data(kind == EFadeRead::kUnit ? reader.data : nullptr),
          fill(kind == EFadeRead::kConstant ? reader.data[0] : 0.0f)
    {
    }
    const float* data;
    float fill;
};

/** The output's samples touch a read's only where the loop reads and writes the same sample
    (an output that is its input) or not at all: then four at a time read and write what one at a
    time would. */
bool FadeReadFitsOutput(const SReader& reader, EFadeRead kind, const float* out, int count) noexcept
{
    if (kind == EFadeRead::kSilence)
        return true;
    const auto begin = reinterpret_cast<std::uintptr_t>(reader.data);
    const auto end = begin + sizeof(float) * static_cast<std::size_t>(kind == EFadeRead::kUnit ? count : 1);
    const auto outBegin = reinterpret_cast<std::uintptr_t>(out);
    const auto outEnd = outBegin + sizeof(float) * static_cast<std::size_t>(count);
    return (kind == EFadeRead::kUnit && begin == outBegin) || end <= outBegin || outEnd <= begin;
}

/** FlushToZero of four floats: those whose exponent bits are all zero become +0. */
__m128 FlushQuadToZero(__m128 value) noexcept
{
    const __m128i exponent = _mm_and_si128(_mm_castps_si128(value), _mm_set1_epi32(0x7F800000));
    const __m128 flushed = _mm_castsi128_ps(_mm_cmpeq_epi32(exponent, _mm_setzero_si128()));
    return _mm_andnot_ps(flushed, value);
}

/** Clamp01(p + step) where only its upper end can act: p at or above 0 and step not negative
    keep every sum at or above 0. */
struct SRisingPosition
{
    float operator()(float p, float step) const noexcept
    {
        const float v = p + step;
        return 1.0f < v ? 1.0f : v;
    }
};

/** Clamp01(p + step) where only its lower end can act: p at most 1 and step negative. A sum of
    -0 stays -0 there too. */
struct SFallingPosition
{
    float operator()(float p, float step) const noexcept
    {
        const float v = p + step;
        return v < 0.0f ? 0.0f : v;
    }
};

/** The sample loop's positions one after another: each from the one before by the sum and the
    end of the clamp that can act. */
template <class Next>
class CSteppedPositions
{
public:
    CSteppedPositions(float position, float step) noexcept : mPosition(position), mStep(step) {}
    __m128 NextQuad() noexcept
    {
        const float p0 = mPosition;
        const float p1 = mNext(p0, mStep);
        const float p2 = mNext(p1, mStep);
        const float p3 = mNext(p2, mStep);
        mPosition = mNext(p3, mStep);
        return _mm_setr_ps(p0, p1, p2, p3);
    }
    float NextOne() noexcept
    {
        const float p = mPosition;
        mPosition = mNext(p, mStep);
        return p;
    }
    float Position() const noexcept { return mPosition; }

private:
    float mPosition;
    float mStep;
    Next mNext;
};

/** The same positions where every one of them lies in the binade of the first, below 1 and
    above 0: there the grid of floats is one ulp apart, so each sum rounds the step to the same
    whole number of ulps (a step halfway between two is left out: its rounding would follow the
    position's last bit), the clamp never acts, and position k is the first plus k of those
    quanta, exactly, whatever order they are computed in. */
class CQuantumPositions
{
public:
    /** False when the count's positions would leave the binade or the step is a tie. */
    static bool Find(float position, float step, int count, float& quantum) noexcept
    {
        // A positive normal position below 1, in [2^exponent, 2^(exponent + 1)), one ulp being
        // 2^(exponent - 23); powers of two built from their bits, without library calls.
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(position);
        const int biased = static_cast<int>((bits >> 23) & 0xFFu);
        if ((bits >> 31) != 0 || biased == 0 || biased >= 127 || !std::isfinite(step))
            return false;
        const int exponent = biased - 127;
        const auto power = [](int e) { return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52); };
        const double low = power(exponent);
        const double high = power(exponent + 1);
        // Twice the step in ulps, exact: an odd whole number is a tie.
        const double halfUlps = 2.0 * static_cast<double>(step) * power(23 - exponent);
        if (!(std::fabs(halfUlps) < 0x1p52))
            return false;
        const auto whole = static_cast<std::int64_t>(halfUlps);
        if (static_cast<double>(whole) == halfUlps && (whole & 1) != 0)
            return false;
        // Sterbenz: the sum lies within a factor of two of the position, so the difference is exact.
        quantum = (position + step) - position;
        // Strictly inside: a sum rounding to either end may have been rounded on the grid beyond.
        const double last = static_cast<double>(position) + static_cast<double>(count) * quantum;
        return last > low && last < high;
    }
    CQuantumPositions(float position, float quantum) noexcept
        : mFirst(position),
          mQuantum(quantum),
          mQuad(
              _mm_add_ps(_mm_set1_ps(position), _mm_mul_ps(_mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f), _mm_set1_ps(quantum)))),
          mQuadStep(_mm_set1_ps(4.0f * quantum))
    {
    }
    /** Each quad from the one before by four quanta: every position on the way is one of the
        exact ones, so the sums are exact too. */
    __m128 NextQuad() noexcept
    {
        const __m128 quad = mQuad;
        mQuad = _mm_add_ps(mQuad, mQuadStep);
        mIndex += 4;
        return quad;
    }
    float NextOne() noexcept { return mFirst + static_cast<float>(mIndex++) * mQuantum; }
    float Position() const noexcept { return mFirst + static_cast<float>(mIndex) * mQuantum; }

private:
    float mFirst;
    float mQuantum;
    __m128 mQuad;
    __m128 mQuadStep;
    int mIndex = 0;
};

/** The cross-fade on a unit-stride output from reads the fast loop takes, at the positions
    given; the blend of four samples is four of the sample loop's operations side by side (no
    fused multiply-add: the same roundings). Answers the position after the last sample. */
template <bool FromUnit, bool ToUnit, class Positions>
float CrossFadeQuads(SFadeRead a, SFadeRead b, float* out, int count, Positions positions) noexcept
{
    const __m128 aFill = _mm_set1_ps(a.fill);
    const __m128 bFill = _mm_set1_ps(b.fill);
    std::int64_t k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const __m128 p = positions.NextQuad();
        const __m128 x = FromUnit ? _mm_loadu_ps(a.data + k) : aFill;
        const __m128 y = ToUnit ? _mm_loadu_ps(b.data + k) : bFill;
        const __m128 mixed = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(y, x), p), x);
        _mm_storeu_ps(out + k, FlushQuadToZero(mixed));
    }
    for (; k < count; ++k)
    {
        const float x = FromUnit ? a.data[k] : a.fill;
        const float y = ToUnit ? b.data[k] : b.fill;
        out[k] = Detail::FlushToZero((y - x) * positions.NextOne() + x);
    }
    return positions.Position();
}

template <class Positions>
float CrossFadeQuadsFrom(SFadeRead a, SFadeRead b, float* out, int count, Positions positions) noexcept
{
    if (a.data != nullptr)
        return b.data != nullptr ? CrossFadeQuads<true, true>(a, b, out, count, positions)
                                 : CrossFadeQuads<true, false>(a, b, out, count, positions);
    return b.data != nullptr ? CrossFadeQuads<false, true>(a, b, out, count, positions)
                             : CrossFadeQuads<false, false>(a, b, out, count, positions);
}

} // namespace

bool CrossFadeAudioStream(IAudioStream& from, IAudioStream& to, IAudioStream& output, int n, float& position,
                          float step) noexcept
{
    const SReader a(from);
    const SReader b(to);
    const int stride = output.GetStride();
    const int count = std::min(n, output.GetSize());
    float* out = output.GetDataForWriting();
    float p = position;
    const EFadeRead aKind = ClassifyFadeRead(a, count);
    const EFadeRead bKind = ClassifyFadeRead(b, count);
    // A position that starts within 0 .. 1 moving one way takes only one end of the clamp.
    const bool rising = step >= 0.0f && p >= 0.0f;
    const bool falling = step < 0.0f && p <= 1.0f;
    if (out != nullptr && count > 0 && stride == 1 && (rising || falling) && aKind != EFadeRead::kGeneral &&
        bKind != EFadeRead::kGeneral && FadeReadFitsOutput(a, aKind, out, count) &&
        FadeReadFitsOutput(b, bKind, out, count))
    {
        const SFadeRead fromRead(a, aKind);
        const SFadeRead toRead(b, bKind);
        // Within one binade the positions need not wait for each other.
        float quantum = 0.0f;
        if (CQuantumPositions::Find(p, step, count, quantum))
            position = CrossFadeQuadsFrom(fromRead, toRead, out, count, CQuantumPositions(p, quantum));
        else if (rising)
            position = CrossFadeQuadsFrom(fromRead, toRead, out, count, CSteppedPositions<SRisingPosition>(p, step));
        else
            position = CrossFadeQuadsFrom(fromRead, toRead, out, count, CSteppedPositions<SFallingPosition>(p, step));
        return IsRunning(position);
    }
    for (std::int64_t k = 0; out != nullptr && k < count; ++k)
    {
        const float x = a.At(k);
        out[k * stride] = Detail::FlushToZero((b.At(k) - x) * p + x);
        p = Clamp01(p + step);
    }
    position = p;
    return IsRunning(position);
}

bool CrossFadeAudioStreams(IAudioStreams& from, IAudioStreams& to, IAudioStreams& outputs, int n, float& position,
                           int channelLimit, float step) noexcept
{
    int channels = outputs.GetCount();
    if (channelLimit >= 0)
        channels = std::min(channels, channelLimit);
    const float start = position;
    float reached = position;
    // The silent stand-ins are only read: one of each serves every channel.
    CEmptyStream silentFrom(n);
    CEmptyStream silentTo(n);
    const int fromCount = from.GetCount();
    const int toCount = to.GetCount();
    for (int i = 0; i < channels; ++i)
    {
        float p = start;
        CrossFadeAudioStream(i < fromCount ? from.GetItem(i) : silentFrom, i < toCount ? to.GetItem(i) : silentTo,
                             outputs.GetItem(i), n, p, step);
        reached = p;
    }
    position = reached;
    return IsRunning(position);
}

bool FadeAudioStreams(IAudioStreams& sources, IAudioStreams& destinations, int n, float& position,
                      const Math::IFunction* shape, float step) noexcept
{
    return Fade<false>(sources, destinations, n, position, shape, step);
}

bool FadeAudioStreamsBackward(IAudioStreams& sources, IAudioStreams& destinations, int n, float& position,
                              const Math::IFunction* shape, float step) noexcept
{
    return Fade<true>(sources, destinations, n, position, shape, step);
}

} // namespace Velmor::Audio::DSP
