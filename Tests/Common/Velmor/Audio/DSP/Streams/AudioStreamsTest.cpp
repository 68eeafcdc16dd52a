/*
 * Checks the free functions that copy, clear, compare, cross-fade and fade audio streams, then the
 * stream classes they work on. A stream is built from a pointer, a size, an offset and a stride,
 * so sample k sits at offset + k * stride and a stride of 0 lets one float stand for every sample.
 * Next to the samples it carries a silent flag, and many tests check that flag and memory agree
 * after a call. Buffers are prefilled with marker values such as 9 so that a stray write shows.
 * The cross-fades are held bit for bit to a plain sample loop defined between the tests.
 */
#include "Velmor/Audio/DSP/Streams/AudioStreams.h"

#include "Velmor/Audio/DSP/Streams/CAudioStream.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Velmor/Audio/DSP/Streams/CEmptyStream.h"
#include "Velmor/Audio/DSP/Streams/CEmptyStreams.h"
#include "Velmor/Math/CConstantFunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace Velmor::Audio::DSP;

namespace
{

/** Streams over vectors the test owns. */
struct SBuffers
{
    // Members initialise in declaration order, so streams has to stay declared before vector,
    // whose initialiser reads the pointer.
    SBuffers(int channels, int size, float value = 0.0f)
        : data(channels, std::vector<float>(size, value)),
          streams(new CAudioStream[channels]),
          vector(channels, streams, true)
    {
        // Each stream keeps a raw pointer into its channel's vector, so a test may change samples
        // in data but must not resize it.
        for (int i = 0; i < channels; ++i)
            streams[i] = CAudioStream(data[i].data(), size);
    }
    std::vector<std::vector<float>> data;
    // The same array that vector was built on, kept so that a test can set or read one channel's
    // silent flag directly.
    CAudioStream* streams;
    CAudioStreams vector;
};

} // namespace

// The flag covers a whole stream, so a destination may take it over only if the copy replaces
// every sample: 64 of 64 does, 32 of 64 leaves old sound in the second half.
TEST(CopyAudioStream, SilentSourceOnlyMarksAWholeDestination)
{
    std::vector<float> source(64, 0.0f);
    CAudioStream silent(source.data(), 64);
    silent.SetSilent(true);
    const struct
    {
        int n;
        bool destinationSilent;
    } cases[] = {{64, true}, {32, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.n);
        // Filled with ones, because the source is all zeros and a skipped write would otherwise go
        // unnoticed.
        std::vector<float> target(64, 1.0f);
        CAudioStream destination(target.data(), 64);
        CopyAudioStream(silent, destination, c.n);
        EXPECT_EQ(destination.IsSilent(), c.destinationSilent);
        EXPECT_EQ(target[0], 0.0f);
        // Index 31 is the last sample of the 32-sample copy and index 32 the first one beyond it,
        // so the two checks pin the boundary exactly.
        EXPECT_EQ(target[31], 0.0f);
        // Marking silent zeroes the whole stream; a partial copy writes only its samples.
        EXPECT_EQ(target[32], c.destinationSilent ? 0.0f : 1.0f);
    }
}

TEST(CopyAudioStream, HonoursStridesAndNeverWritesPastTheDestination)
{
    const float source[6] = {1, 2, 3, 4, 5, 6};
    // Offset 1 and stride 2 pick indices 1, 3 and 5, the values 2, 4 and 6. The const_cast only
    // satisfies the constructor, as the stream is used here purely as a source.
    CAudioStream interleavedRight(const_cast<float*>(source), 3, 1, 2);
    float target[4] = {9, 9, 9, 9};
    CAudioStream destination(target, 3);
    CopyAudioStream(interleavedRight, destination, 3);
    EXPECT_EQ(target[0], 2.0f);
    EXPECT_EQ(target[1], 4.0f);
    EXPECT_EQ(target[2], 6.0f);
    EXPECT_EQ(target[3], 9.0f);

    float one[2] = {0, 9};
    // With stride 0 all eight samples share one[0]. The copy must leave the first source sample
    // there, 2, and not the last, 6, as a plain loop over the same address would.
    CAudioStream constant(one, 8, 0, 0);
    CopyAudioStream(interleavedRight, constant, 3);
    EXPECT_EQ(one[0], 2.0f);
    EXPECT_EQ(one[1], 9.0f);

    // More samples asked than either holds: the destination's size bounds the writes, the
    // source reads as zero past its end.
    float shortSource[2] = {7, 8};
    CAudioStream small(shortSource, 2);
    float wide[5] = {9, 9, 9, 9, 9};
    CAudioStream bounded(wide, 4);
    // Asked for 10 with 2 source samples and room for 4, the copy yields 7, 8, 0, 0 and leaves the
    // marker at index 4.
    CopyAudioStream(small, bounded, 10);
    EXPECT_EQ(wide[1], 8.0f);
    EXPECT_EQ(wide[2], 0.0f);
    EXPECT_EQ(wide[3], 0.0f);
    EXPECT_EQ(wide[4], 9.0f);
}

TEST(CopyAudioStream, ViewsOfTheSameSamplesAreLeftAlone)
{
    float samples[4] = {1, 2, 3, 4};
    // Flagged silent without zeroing, as the host may hand a channel: copied anywhere else it
    // would silence the destination.
    CAudioStream source;
    source.SetView(samples, 4, 0, 1, true);
    CopyAudioStream(source, source, 4);
    // A second stream object over the same memory: the copy has to recognise shared samples by
    // address, not by comparing the stream objects.
    CAudioStream view(samples, 4);
    CopyAudioStream(source, view, 4);
    EXPECT_FALSE(view.IsSilent());
    EXPECT_EQ(samples[3], 4.0f);
}

// The two functions differ only in what surplus destinations receive: CopyAudioStreams repeats the
// last source channel, CopyOrClearAudioStreams clears them.
TEST(CopyAudioStreams, ExtraDestinationsGetTheLastSourceOrAreCleared)
{
    SBuffers source(1, 8, 0.5f);
    SBuffers copied(3, 8, 2.0f);
    CopyAudioStreams(source.vector, copied.vector, 8);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(copied.data[i][7], 0.5f) << i;

    SBuffers cleared(3, 8, 2.0f);
    CopyOrClearAudioStreams(source.vector, cleared.vector, 8);
    EXPECT_EQ(cleared.data[0][7], 0.5f);
    EXPECT_TRUE(cleared.streams[1].IsSilent());
    EXPECT_EQ(cleared.data[2][7], 0.0f);

    // With no source channel there is nothing to repeat, so the plain copy leaves the destinations
    // alone while the clearing one still zeroes the requested samples.
    CAudioStreams none(0, nullptr);
    SBuffers untouched(2, 8, 2.0f);
    CopyAudioStreams(none, untouched.vector, 8);
    EXPECT_EQ(untouched.data[1][0], 2.0f);
    CopyOrClearAudioStreams(none, untouched.vector, 4);
    EXPECT_EQ(untouched.data[1][3], 0.0f);
    EXPECT_EQ(untouched.data[1][4], 2.0f);
    // Only 4 of the 8 samples were cleared, so the stream still holds 2.0 from index 4 on and must
    // not be flagged silent.
    EXPECT_FALSE(untouched.streams[1].IsSilent());
}

TEST(ClearAudioStream, MarksSilentOnlyOverTheWholeStream)
{
    SBuffers buffers(1, 8, 1.0f);
    ClearAudioStream(buffers.streams[0], 4);
    EXPECT_FALSE(buffers.streams[0].IsSilent());
    EXPECT_EQ(buffers.data[0][3], 0.0f);
    EXPECT_EQ(buffers.data[0][4], 1.0f);
    ClearAudioStream(buffers.streams[0], 8);
    EXPECT_TRUE(buffers.streams[0].IsSilent());
    EXPECT_EQ(buffers.data[0][7], 0.0f);

    float constant[2] = {3, 3};
    // Sixteen samples backed by a single float: silencing may write constant[0] only, although the
    // size says 16. The second element guards against a loop that ignores the stride.
    CAudioStream stride0(constant, 16, 0, 0);
    SilenceAudioStream(stride0);
    EXPECT_TRUE(stride0.IsSilent());
    EXPECT_EQ(constant[0], 0.0f);
    EXPECT_EQ(constant[1], 3.0f);

    // A stream can have a size and no memory. Both calls must do without touching the null
    // pointer, and the silent flag must still be set.
    CAudioStream empty(nullptr, 16);
    ClearAudioStream(empty, 4);
    SilenceAudioStream(empty);
    EXPECT_TRUE(empty.IsSilent());
}

TEST(AreAudioStreamsSilent, ComparesWithTheThreshold)
{
    const float t = 1e-10f;
    // Every sample equals the threshold exactly, which still counts as silent for ordinary strided
    // streams.
    SBuffers quiet(2, 16, t);
    EXPECT_TRUE(AreAudioStreamsSilent(quiet.vector, t));
    quiet.data[1][15] = 2e-10f;
    EXPECT_FALSE(AreAudioStreamsSilent(quiet.vector, t));
    // One sample of this channel is above the threshold, but a channel marked silent no longer
    // counts against the result.
    quiet.streams[1].SetSilent(true);
    EXPECT_TRUE(AreAudioStreamsSilent(quiet.vector, t));

    float value = t;
    // For a stride of 0 the comparison is strict: a value equal to the threshold is not silent,
    // and only a smaller one such as 0.5e-10 is.
    CAudioStream constant(&value, 32, 0, 0);
    CAudioStreams constants(1, &constant);
    EXPECT_FALSE(AreAudioStreamsSilent(constants, t));
    value = 0.5e-10f;
    EXPECT_TRUE(AreAudioStreamsSilent(constants, t));

    CAudioStreams none(0, nullptr);
    // No channel can be loud in an empty set, so the answer is true.
    EXPECT_TRUE(AreAudioStreamsSilent(none, t));
}

TEST(GetAudioStreamSignalLength, EndsAtTheLastSampleAboveThreshold)
{
    // The length is the index of the last loud sample plus one: 0.5 at index 1 gives 2. At a
    // threshold of 0.5 the sample is equal, not above, and the length drops to 0.
    float samples[4] = {0, 0.5f, 0, 0};
    CAudioStream stream(samples, 4);
    EXPECT_EQ(GetAudioStreamSignalLength(stream, 0.1f), 2);
    EXPECT_EQ(GetAudioStreamSignalLength(stream, 0.5f), 0);

    // A constant stream is either full length or empty. Unlike the strided case, a value equal to
    // the threshold counts as signal here, hence 10.
    float value = 0.1f;
    CAudioStream constant(&value, 10, 0, 0);
    EXPECT_EQ(GetAudioStreamSignalLength(constant, 0.1f), 10);
    EXPECT_EQ(GetAudioStreamSignalLength(constant, 0.2f), 0);

    CAudioStream streams[] = {CAudioStream(samples, 4), CAudioStream(&value, 10, 0, 0)};
    CAudioStreams vector(2, streams);
    // The result is the longest channel, 10 against 2. Once the constant channel is silent it
    // contributes nothing and 2 remains.
    EXPECT_EQ(GetAudioStreamsSignalLength(vector, 0.05f), 10);
    streams[1].SetSilent(true);
    EXPECT_EQ(GetAudioStreamsSignalLength(vector, 0.05f), 2);
}

// The sizes are 10 and 20, and all samples match. A stream counts as ended when its size is at
// most n, and the results fit the rule that both or neither must have ended: 10 and 15 end only
// the first, 20 ends both, 5 ends neither. A length of -1 compares just the common part.
TEST(AreAudioStreamsEqual, LengthRules)
{
    std::vector<float> a(10, 1.0f), b(20, 1.0f);
    CAudioStream first(a.data(), 10), second(b.data(), 20);
    const struct
    {
        long long n;
        bool equal;
    } cases[] = {{-1, true}, {15, false}, {10, false}, {5, true}, {0, true}, {20, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(AreAudioStreamsEqual(first, second, c.n), c.equal);
    }
    // Index 9 is the last sample both streams have, so this change must be seen even when the
    // lengths are left out of the comparison.
    b[9] = 2.0f;
    EXPECT_FALSE(AreAudioStreamsEqual(first, second, -1));
    // A NaN against 1.0 is not reported as a difference, so equality here does not mean identical
    // bits.
    b[9] = NAN;
    EXPECT_TRUE(AreAudioStreamsEqual(first, second, -1));

    CAudioStream x[] = {CAudioStream(a.data(), 10)}, y[] = {CAudioStream(b.data(), 20), CAudioStream(b.data(), 20)};
    CAudioStreams one(1, x), two(2, y);
    // Differing channel counts make the sets unequal even though the shared channel matches.
    EXPECT_FALSE(AreAudioStreamVectorsEqual(one, two, -1));
    CAudioStreams none(0, nullptr), alsoNone(0, nullptr);
    EXPECT_TRUE(AreAudioStreamVectorsEqual(none, alsoNone, -1));
}

TEST(GetInterleavedBuffer, FindsTheSharedBuffer)
{
    float interleaved[8] = {};
    // Two channels of 4 samples, at offsets 0 and 1 with stride 2, fill one buffer of 2 * 4 = 8
    // floats.
    CAudioStream channels[] = {CAudioStream(interleaved, 4, 0, 2), CAudioStream(interleaved, 4, 1, 2)};
    CAudioStreams stereo(2, channels);
    // Starts at a value that is no valid length, so the check proves the function wrote it.
    std::int64_t length = -1;
    EXPECT_EQ(GetInterleavedBuffer(stereo, &length), interleaved);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(GetInterleavedChannelOffset(stereo, 1), 1);
    // Channel 2 does not exist, and the query answers -1 as it does for streams that are not
    // interleaved.
    EXPECT_EQ(GetInterleavedChannelOffset(stereo, 2), -1);

    float left[4] = {}, right[4] = {};
    CAudioStream separate[] = {CAudioStream(left, 4), CAudioStream(right, 4)};
    CAudioStreams apart(2, separate);
    EXPECT_EQ(GetInterleavedBuffer(apart, &length), nullptr);
    // A failed search must overwrite the 8 left from the stereo call, or a caller could take the
    // old length for a valid one.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(GetInterleavedChannelOffset(apart, 0), -1);
}

// The position is passed by reference and lets a fade continue across blocks. The return value
// says whether it still lies strictly between 0 and 1. For 100 samples, a step of 0.004 reaches
// 0.4 and goes on, while 0.02 would reach 2 and stops at 1.
TEST(CrossFadeAudioStream, PositionMovesAndStaysClamped)
{
    const struct
    {
        float step;
        float end;
        bool running;
    } cases[] = {{0.004f, 0.4f, true}, {0.02f, 1.0f, false}, {-0.01f, 0.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        SBuffers from(1, 100, 0.0f), to(1, 100, 1.0f), out(1, 100);
        // A falling fade needs room to fall: from 0.5, a step of -0.01 hits 0 halfway through the
        // block and must stay there.
        float position = c.step < 0 ? 0.5f : 0.0f;
        EXPECT_EQ(CrossFadeAudioStream(from.streams[0], to.streams[0], out.streams[0], 100, position, c.step),
                  c.running);
        EXPECT_NEAR(position, c.end, 1e-5);
    }
    SBuffers from(1, 100, 0.0f), to(1, 100, 1.0f), out(1, 100);
    float position = 0.0f;
    CrossFadeAudioStream(from.streams[0], to.streams[0], out.streams[0], 100, position, 0.02f);
    EXPECT_EQ(out.data[0][0], 0.0f);
    // Sample k is mixed before the position advances, so it uses k * 0.02: 0 at the first sample,
    // 0.5 at sample 25 and the clamped 1 at the last.
    EXPECT_NEAR(out.data[0][25], 0.5f, 1e-5);
    EXPECT_EQ(out.data[0][99], 1.0f);
}

namespace
{

/** The cross-fade one sample at a time, as documented: the reference the fast loops must match
    bit for bit. */
float ReferenceCrossFade(const std::vector<float>& a, const std::vector<float>& b, std::vector<float>& out,
                         int count, float p, float step)
{
    for (int k = 0; k < count; ++k)
    {
        const float x = a[static_cast<std::size_t>(k)];
        // The order of operations is part of the reference. An algebraically equal form such as x
        // * (1 - p) + y * p rounds differently and would break the bit comparison.
        const float y = (b[static_cast<std::size_t>(k)] - x) * p + x;
        // The mask selects the exponent bits. They are all zero for zeros and denormals, and both
        // become +0, including -0.
        out[static_cast<std::size_t>(k)] = (std::bit_cast<std::uint32_t>(y) & 0x7F800000u) == 0 ? 0.0f : y;
        // Clamping follows the step, so a start outside the range is used unclamped for the first
        // sample: from 1.2 with a step of 0.01, the second sample is mixed at 1.
        p = std::clamp(p + step, 0.0f, 1.0f);
    }
    return p;
}

// Repeatable noise from a wrapping 32-bit recurrence. The upper 24 bits convert to float exactly,
// and dividing by 8388608 and subtracting 1 maps them to -1 up to just below 1 before scaling.
std::vector<float> FadeSignal(int size, float scale, std::uint32_t seed)
{
    std::vector<float> v(static_cast<std::size_t>(size));
    for (auto& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x = scale * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

// Comparing integers instead of floats tells +0 from -0 and lets identical NaNs match, which a
// float comparison would get wrong in both cases.
std::vector<std::uint32_t> Bits(const std::vector<float>& v, int count)
{
    std::vector<std::uint32_t> bits;
    for (int k = 0; k < count; ++k)
        bits.push_back(std::bit_cast<std::uint32_t>(v[static_cast<std::size_t>(k)]));
    return bits;
}

} // namespace

// Runs each parameter row through each memory arrangement. The inputs are first shaped into what
// the streams will present, so that one plain loop can predict all the arrangements except the
// overlapping one.
TEST(CrossFadeAudioStream, EveryLayoutMatchesTheSampleLoopBitForBit)
{
    // Positions near either end (the clamp acts within the block), outside 0 .. 1, steps of both
    // signs and none, counts off a multiple of four, signals whose blends land on denormals.
    const struct
    {
        int count;
        float position;
        float step;
        float scale;
    } cases[] = {
        {32, 0.0f, 1.0f / 960.0f, 1.0f},   {32, 1.0f, -1.0f / 960.0f, 1.0f}, {37, 0.99f, 0.003f, 1.0f},
        {37, 0.01f, -0.003f, 1.0f},        {5, 0.5f, 0.0f, 1.0f},            {3, 0.25f, 0.1f, 1.0f},
        {64, 1.2f, 0.01f, 1.0f},           {64, -0.2f, -0.01f, 1.0f},        {64, -0.2f, 0.01f, 1.0f},
        {64, 1.2f, -0.01f, 1.0f},          {48, 0.3f, 0.02f, 1e-38f},        {48, -0.0f, -0.0f, 1.0f},
        {16, 0.5f, std::nanf(""), 1.0f},   {16, std::nanf(""), 0.1f, 1.0f},  {40, 0.1f, 0.5f, 1.0f},
    };
    // The arrangements decide which shortcuts are legal: writing in place is harmless sample by
    // sample, while an output one sample ahead of its input feeds results back into later reads.
    enum ELayout
    {
        kApart,
        kOutputIsFrom,
        kOutputIsTo,
        kFromSilent,
        kFromConstant,
        kOutputOverlapsFrom,
        kFromShort,
    };
    for (const auto& c : cases)
        for (const ELayout layout :
             {kApart, kOutputIsFrom, kOutputIsTo, kFromSilent, kFromConstant, kOutputOverlapsFrom, kFromShort})
        {
            SCOPED_TRACE(testing::Message() << "count " << c.count << " position " << c.position << " step "
                                            << c.step << " layout " << layout);
            // The extra sample is a guard behind the output, and it also gives the output shifted
            // by one sample enough room for the full count.
            const int size = c.count + 1;
            std::vector<float> from = FadeSignal(size, c.scale, 1u);
            std::vector<float> to = FadeSignal(size, c.scale, 2u);
            if (layout == kFromSilent)
                std::fill(from.begin(), from.end(), 0.0f);
            if (layout == kFromConstant)
                std::fill(from.begin(), from.end(), from[0]);
            // The stream made below ends at count / 2 and reads as zero from there, so the vector
            // used by the reference gets the same zeros.
            if (layout == kFromShort)
                std::fill(from.begin() + c.count / 2, from.end(), 0.0f);

            // The reference on copies; for an overlapped output, the loop's reads of samples it
            // already wrote, one at a time.
            std::vector<float> expected(static_cast<std::size_t>(size), 9.0f);
            float expectedPosition = c.position;
            if (layout == kOutputOverlapsFrom)
            {
                std::vector<float> shared = from;
                float p = c.position;
                for (int k = 0; k < c.count; ++k)
                {
                    const float x = shared[static_cast<std::size_t>(k)];
                    const float y = (to[static_cast<std::size_t>(k)] - x) * p + x;
                    // The result of sample k lands where sample k + 1 is read next, so the mix
                    // depends on its own earlier output. Loading several samples ahead would use
                    // stale values.
                    shared[static_cast<std::size_t>(k) + 1] =
                        (std::bit_cast<std::uint32_t>(y) & 0x7F800000u) == 0 ? 0.0f : y;
                    p = std::clamp(p + c.step, 0.0f, 1.0f);
                }
                expectedPosition = p;
                expected.assign(shared.begin() + 1, shared.end());
            }
            else
            {
                // Has to run before the call under test, because two of the arrangements overwrite
                // from or to with the output.
                expectedPosition = ReferenceCrossFade(from, to, expected, c.count, c.position, c.step);
            }

            std::vector<float> target(static_cast<std::size_t>(size), 9.0f);
            CAudioStream toStream(to.data(), size);
            CAudioStream fromStream(from.data(), layout == kFromShort ? c.count / 2 : size);
            CEmptyStream silence(size);
            CAudioStream outStream(target.data(), size);
            IAudioStream* fromRead = &fromStream;
            IAudioStream* output = &outStream;
            // Tracks the vector that really receives the output, so the checks at the end do not
            // need to know the arrangement.
            std::vector<float>* written = &target;
            if (layout == kOutputIsFrom)
            {
                output = &fromStream;
                written = &from;
            }
            if (layout == kOutputIsTo)
            {
                output = &toStream;
                written = &to;
            }
            if (layout == kFromSilent)
                fromRead = &silence;
            CAudioStream constant(from.data(), size, 0, 0);
            if (layout == kFromConstant)
                fromRead = &constant;
            // Views the same vector one float later: output k is from[k + 1].
            CAudioStream shifted(from.data() + 1, c.count);
            if (layout == kOutputOverlapsFrom)
            {
                output = &shifted;
                written = &from;
            }

            float position = c.position;
            const bool running = CrossFadeAudioStream(*fromRead, toStream, *output, c.count, position, c.step);
            // Compared as bits because two rows drive the position to NaN, which would never equal
            // itself as a float.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(position), std::bit_cast<std::uint32_t>(expectedPosition));
            // Both comparisons are false for a NaN position, so such a fade must be reported as
            // finished.
            EXPECT_EQ(running, expectedPosition > 0.0f && expectedPosition < 1.0f);
            if (layout == kOutputOverlapsFrom)
            {
                // Drops the first float, which the shifted output does not cover, to line up with
                // expected.
                const std::vector<float> tail(written->begin() + 1, written->end());
                EXPECT_EQ(Bits(tail, c.count), Bits(expected, c.count));
            }
            else
            {
                EXPECT_EQ(Bits(*written, c.count), Bits(expected, c.count));
                // Only the separate target still holds the marker after the count. The in-place
                // outputs have signal there.
                if (written == &target)
                {
                    EXPECT_EQ(target[static_cast<std::size_t>(c.count)], 9.0f); // nothing past the count
                }
            }
        }
}

// Positions that stay within one binade of floats are computed side by side instead of one after
// another: at the binades' ends, with steps of a half, a quarter and one and a half ulps (a tie
// must not be taken as one quantum), steps that round to nothing, and a sweep of fades as the
// bypass manager runs them, every position and sample must still be the sample loop's. A fade that
// ends on a binade's lower end may have rounded its last sum on the finer grid below it.
TEST(CrossFadeAudioStream, PositionsComputedSideBySideMatchTheSampleLoop)
{
    // Includes the ends of the binades and points two and three ulps above 0.5, since the parity
    // of the last bit decides how a tie rounds.
    std::vector<float> starts = {0.5f, std::nextafter(0.5f, 1.0f), std::nextafter(0.5f, 0.0f), 0.75f,
                                 std::nextafter(1.0f, 0.0f), 0.25f, std::nextafter(0.25f, 1.0f), 1e-3f, 1.0f, 0.0f,
                                 0.5f + 0x1p-23f, 0.5f + 0x1.8p-23f, 0.25f + 0x1p-24f};
    std::vector<float> steps = {1.0f / 960.0f, -1.0f / 960.0f, 0.0f, -0.0f, 1.0f / 48.0f, -1.0f / 48.0f, 0.3f, -0.3f};
    // The float spacing in the binades starting at 0.5, 0.25 and 0.125. Half an ulp added to 0.5
    // is a tie and rounds back to 0.5, but added to the next float it rounds up, so one step can
    // act differently from sample to sample.
    for (const float ulp : {0x1p-24f, 0x1p-25f, 0x1p-26f})
        for (const float f : {0.25f, 0.5f, 0.75f, 1.1f, 1.3f, 1.4f, 1.5f, 2.5f})
        {
            steps.push_back(ulp * f);
            steps.push_back(-ulp * f);
        }
    std::uint32_t seed = 7u;
    for (int i = 0; i < 60; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        starts.push_back(static_cast<float>(seed >> 8) / 16777216.0f);
        seed = seed * 1664525u + 1013904223u;
        // Random steps within 0.005 either way, so that many fades cross a binade or reach an end
        // inside 64 samples while others do not.
        steps.push_back((static_cast<float>(seed >> 8) / 8388608.0f - 1.0f) / 200.0f);
    }
    // Lengths just below, on and just above multiples of 4 and 32, so that leftover samples are
    // handled on every path.
    const int counts[] = {1, 2, 3, 4, 5, 31, 32, 33, 64};
    const std::vector<float> from = FadeSignal(64, 1.0f, 3u);
    const std::vector<float> to = FadeSignal(64, 1.0f, 4u);
    // The loops cover 73 starts, 116 steps and 9 counts, over 76000 runs. Failures are therefore
    // counted, and the test gives up at the eleventh instead of flooding the log.
    int mismatches = 0;
    for (const float start : starts)
        for (const float step : steps)
            for (const int count : counts)
            {
                std::vector<float> expected(64, 9.0f);
                const float expectedPosition = ReferenceCrossFade(from, to, expected, count, start, step);
                std::vector<float> fromCopy = from, toCopy = to, target(64, 9.0f);
                CAudioStream fromStream(fromCopy.data(), 64), toStream(toCopy.data(), 64), outStream(target.data(), 64);
                float position = start;
                CrossFadeAudioStream(fromStream, toStream, outStream, count, position, step);
                if (std::bit_cast<std::uint32_t>(position) != std::bit_cast<std::uint32_t>(expectedPosition) ||
                    Bits(target, count) != Bits(expected, count))
                {
                    ADD_FAILURE() << "start " << start << " step " << step << " count " << count;
                    if (++mismatches > 10)
                        return;
                }
            }
}

TEST(CrossFadeAudioStreams, MissingChannelsAreSilenceAndTheLimitHolds)
{
    SBuffers from(1, 4, 1.0f), to(2, 4, 1.0f), out(3, 4, 9.0f);
    float position = 0.5f;
    // The position advances once per block, not once per channel: 0.5 + 4 * 0.1 = 0.9. Advancing
    // it for both channels would have reached the clamp at 1 and returned false.
    EXPECT_TRUE(CrossFadeAudioStreams(from.vector, to.vector, out.vector, 4, position, 2, 0.1f));
    EXPECT_NEAR(position, 0.9f, 1e-6);
    EXPECT_EQ(out.data[0][0], 1.0f);
    EXPECT_NEAR(out.data[1][0], 0.5f, 1e-6); // from silence towards 1 at 0.5
    EXPECT_EQ(out.data[2][0], 9.0f);         // beyond the limit
}

TEST(FadeAudioStreams, ForwardAndBackwardRamps)
{
    SBuffers source(1, 4, 1.0f), forward(1, 4), backward(1, 4);
    float position = 0.0f;
    // With no curve the position itself is the gain. Three samples get 0, 0.25 and 0.5, and the
    // fourth is outside the count. Steps that are powers of two keep the sums exact, which permits
    // equality checks.
    EXPECT_TRUE(FadeAudioStreams(source.vector, forward.vector, 3, position, nullptr, 0.25f));
    EXPECT_EQ(forward.data[0], (std::vector<float>{0.0f, 0.25f, 0.5f, 0.0f}));
    EXPECT_EQ(position, 0.75f);
    position = 0.0f;
    // The ramp runs from the last sample to the first: index 3 gets 0, index 2 gets 0.5, and the
    // two before it get the clamped 1. The position ends at 1, so the fade is over.
    EXPECT_FALSE(FadeAudioStreamsBackward(source.vector, backward.vector, 4, position, nullptr, 0.5f));
    EXPECT_EQ(backward.data[0], (std::vector<float>{1.0f, 1.0f, 0.5f, 0.0f}));
    EXPECT_EQ(position, 1.0f);
}

TEST(FadeAudioStreams, DenormalGainsAndProductsBecomeZero)
{
    // As a float, 1e-40 is below the smallest normal value of about 1.2e-38, so the gain itself is
    // denormal.
    Velmor::Math::CConstantFunction denormal(1e-40);
    SBuffers source(1, 4, 1.0f), out(2, 4, 9.0f);
    float position = 0.5f;
    FadeAudioStreams(source.vector, out.vector, 4, position, &denormal, 0.0f);
    for (int i = 0; i < 2; ++i)
        for (float sample : out.data[i])
            EXPECT_EQ(std::bit_cast<std::uint32_t>(sample), 0u); // +0, not a denormal
    // Here both factors are normal and only the product, 1e-30 * 1e-10 = 1e-40, is denormal, so
    // the result has to be flushed as well as the gain.
    SBuffers tiny(1, 2, 1e-30f), scaled(1, 2);
    position = 1e-10f;
    FadeAudioStreams(tiny.vector, scaled.vector, 2, position, nullptr, 0.0f);
    EXPECT_EQ(scaled.data[0][0], 0.0f);
}

TEST(CAudioStream, SilenceZeroesAtOnceOrWhenDataIsNextAsked)
{
    float samples[6] = {1, 1, 1, 1, 1, 1};
    // Covers indices 0, 2 and 4 only. Index 1 belongs to another channel of an interleaved buffer
    // and must survive.
    CAudioStream strided(samples, 3, 0, 2);
    strided.SetSilent(true);
    EXPECT_EQ(samples[0], 0.0f);
    EXPECT_EQ(samples[1], 1.0f);
    EXPECT_EQ(samples[4], 0.0f);

    float deferred[2] = {1, 1};
    CAudioStream lazy(deferred, 2);
    // Deferred clearing sets the flag at once but leaves memory stale until GetData is called, so
    // code that reads the raw buffer directly still sees the old samples.
    lazy.SetDeferredClearing(true);
    lazy.SetSilent(true);
    EXPECT_EQ(deferred[0], 1.0f);
    EXPECT_EQ(lazy.GetData()[1], 0.0f);
    EXPECT_TRUE(lazy.IsSilent());
    // Asking for writable data is enough to end the silence, even if nothing is written. Reading
    // through GetData keeps it.
    lazy.GetDataForWriting();
    EXPECT_FALSE(lazy.IsSilent());
}

TEST(CAudioStream, OwnedCopiesHoldExactlyTheSamplesTheyView)
{
    const struct
    {
        int size, offset, stride;
        // The length runs up to the last sample in use: offset + (size - 1) * stride + 1, as in 1
        // + 2 * 2 + 1 = 6. An empty stream still gets 1.
        long long length;
    } cases[] = {{4, 0, 1, 4}, {4, 3, 1, 7}, {4, 0, 0, 1}, {0, 0, 1, 1}, {3, 1, 2, 6}, {8, 2, 0, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << "/" << c.offset << "/" << c.stride);
        ASSERT_EQ(CAudioStream::GetBufferLength(c.size, c.offset, c.stride), c.length);
        // Allocated with exactly the computed length, so a copy that reads one float too many
        // leaves the buffer. Each float holds its index plus one and so reveals where a sample
        // came from.
        float* buffer = new float[c.length];
        for (int i = 0; i < c.length; ++i)
            buffer[i] = static_cast<float>(i + 1);
        // The final true hands the buffer to the stream, which is why the test does not delete it.
        const CAudioStream owner(buffer, c.size, c.offset, c.stride, true);
        CAudioStream copy(owner);
        ASSERT_TRUE(copy.IsOwned());
        const float* data = copy.GetData();
        // An owning stream must be copied deeply, since two owners of one buffer would free it
        // twice.
        ASSERT_NE(data, const_cast<CAudioStream&>(owner).GetData());
        // ASan reports any read past either buffer.
        for (int k = 0; k < c.size; ++k)
            EXPECT_EQ(data[static_cast<long long>(k) * c.stride], static_cast<float>(c.offset + k * c.stride + 1));
    }
}

TEST(CAudioStream, TheFirstSampleFollowsMovesViewsAndCopies)
{
    float samples[4] = {1, 2, 3, 4};
    // The first sample is at samples + 1. Both moves below must carry the offset along with the
    // pointer, or GetData would return samples itself.
    CAudioStream view(samples, 2, 1, 2);
    CAudioStream moved(std::move(view));
    EXPECT_EQ(moved.GetData(), samples + 1);
    EXPECT_EQ(view.GetData(), nullptr); // a moved-from stream has no samples
    CAudioStream assigned;
    EXPECT_EQ(assigned.GetDataForWriting(), nullptr);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.GetDataForWriting(), samples + 1);
    EXPECT_EQ(moved.GetData(), nullptr);

    auto* owned = new float[3]{5, 6, 7};
    CAudioStream owner(owned, 2, 1, 1, true);
    const CAudioStream copy(owner);
    EXPECT_EQ(const_cast<CAudioStream&>(copy).GetData()[0], 6.0f);
    // Turns an owning stream into a view of memory it does not own. The earlier copy has its own
    // buffer and stays usable for the assignment that follows.
    owner.SetView(samples, 4, 3, 1, false);
    EXPECT_EQ(owner.GetData(), samples + 3);
    assigned = copy;
    EXPECT_NE(assigned.GetData(), const_cast<CAudioStream&>(copy).GetData());
    EXPECT_EQ(assigned.GetData()[1], 7.0f);
}

// All channels are one stream object with one float behind it, so a write or a change of the flag
// through any index shows in all of them.
TEST(CEmptyStreams, EveryIndexIsOneSilentConstant)
{
    CEmptyStreams streams(3, 64);
    EXPECT_EQ(streams.GetCount(), 3);
    EXPECT_EQ(&streams.GetItem(0), &streams.GetItem(2));
    IAudioStream& stream = streams.GetItem(1);
    EXPECT_EQ(stream.GetSize(), 64);
    EXPECT_EQ(stream.GetStride(), 0);
    EXPECT_TRUE(stream.IsSilent());
    stream.GetDataForWriting()[0] = 0.5f;
    EXPECT_FALSE(stream.IsSilent());
    stream.SetSilent(false);
    EXPECT_FALSE(stream.IsSilent());
    // Going silent has to wipe the 0.5 written above, or every channel would go on reading it.
    stream.SetSilent(true);
    EXPECT_EQ(stream.GetData()[0], 0.0f);
}

TEST(CDynamicAudioStream, SizeKeepsSamplesAndSilenceChangesZeroThem)
{
    CDynamicAudioStream stream;
    ASSERT_TRUE(stream.SetSize(4, false));
    float* data = stream.GetDataForWriting();
    for (int i = 0; i < 4; ++i)
        data[i] = static_cast<float>(i + 1);
    // Growing may move the samples, so they are read through the stream again and not through the
    // data pointer taken earlier.
    ASSERT_TRUE(stream.SetSize(6, false));
    EXPECT_EQ(stream.GetData()[3], 4.0f);
    EXPECT_EQ(stream.GetCapacity(), 6);
    // Passing true lets the capacity follow the size down to 2, and the samples that still fit are
    // kept.
    ASSERT_TRUE(stream.SetSize(2, true));
    EXPECT_EQ(stream.GetCapacity(), 2);
    EXPECT_EQ(stream.GetData()[1], 2.0f);

    stream.SetSilent(true);
    EXPECT_EQ(stream.GetData()[0], 0.0f);
    // This write ends the silence, so the next SetSilent(true) is a real change again and zeroes
    // the 3.
    stream.GetDataForWriting()[0] = 3.0f;
    stream.SetSilent(true);
    stream.SetSilent(false); // any change zeroes
    EXPECT_EQ(stream.GetData()[0], 0.0f);

    stream.SetSilent(true);
    stream.GetDataForWriting()[1] = 5.0f; // write access ends the silence
    EXPECT_FALSE(stream.IsSilent());

    CDynamicAudioStream copy;
    // Assigning to an empty stream has to bring over the size as well as the samples.
    copy = stream;
    EXPECT_EQ(copy.GetSize(), 2);
    EXPECT_EQ(copy.GetData()[1], 5.0f);
}
