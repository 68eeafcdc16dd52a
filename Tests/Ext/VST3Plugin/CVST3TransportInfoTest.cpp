/*
 * Checks what the transport object answers from a host's process context: a value the host flagged
 * valid, or zero when the flag or the whole context is absent. FullContext fills the fields but
 * raises no flags, so each test sets state itself and an unflagged value that leaks through shows
 * up as nonzero. The object reads the context through the pointer it was given, so the context has
 * to outlive it and later changes to it show in the answers.
 */
#include <gtest/gtest.h>

#include "Ext/VST3Plugin/CVST3TransportInfo.h"

namespace VelmorExt::VST3Plugin
{
namespace
{

using Velmor::Platform::VST3::FrameRate;
using Velmor::Platform::VST3::ProcessContext;

ProcessContext FullContext()
{
    ProcessContext context{};
    context.sampleRate = 44100.0;
    context.projectTimeSamples = 44100;
    context.projectTimeMusic = 8.5;
    context.barPositionMusic = 8.0;
    context.cycleStartMusic = 4.0;
    context.cycleEndMusic = 12.0;
    context.tempo = 120.0;
    context.timeSigNumerator = 6;
    context.timeSigDenominator = 8;
    context.smpteOffsetSubframes = 40;
    context.frameRate = FrameRate{25, 0};
    return context;
}

TEST(CVST3TransportInfo, AnswersOnlyWhatTheHostMarkedValid)
{
    ProcessContext context = FullContext();
    context.state = 0;
    const CVST3TransportInfo unmarked(&context);
    EXPECT_EQ(unmarked.GetTempo(), 0.0);
    EXPECT_EQ(unmarked.GetTimeSignatureNumerator(), 0);
    EXPECT_EQ(unmarked.GetPositionInQuarterNotes(), 0.0);
    EXPECT_EQ(unmarked.GetBarStartPosition(), 0.0);
    EXPECT_EQ(unmarked.GetCycleEnd(), 0.0);
    EXPECT_EQ(unmarked.GetSMPTEFrameRate(), 0);
    EXPECT_FALSE(unmarked.IsPlaying());
    EXPECT_EQ(unmarked.GetPositionInSamples(), 44100) << "samples have no validity flag";
    EXPECT_DOUBLE_EQ(unmarked.GetPositionInSeconds(), 1.0);

    // The unmarked object points at this same context, so its zero answers have to be checked
    // before the flags go up here.
    context.state = ProcessContext::kPlaying | ProcessContext::kRecording | ProcessContext::kTempoValid |
                    ProcessContext::kTimeSigValid | ProcessContext::kProjectTimeMusicValid |
                    ProcessContext::kBarPositionValid | ProcessContext::kCycleValid | ProcessContext::kSmpteValid;
    const CVST3TransportInfo marked(&context);
    EXPECT_EQ(marked.GetTempo(), 120.0);
    EXPECT_EQ(marked.GetTimeSignatureNumerator(), 6);
    EXPECT_EQ(marked.GetTimeSignatureDenominator(), 8);
    EXPECT_TRUE(marked.IsPlaying());
    EXPECT_TRUE(marked.IsRecording());
    // Valid cycle bounds do not mean an active cycle: kCycleValid is raised, the flag for an
    // active cycle is not.
    EXPECT_FALSE(marked.IsCycleActive());
    EXPECT_EQ(marked.GetPositionInQuarterNotes(), 8.5);
    EXPECT_EQ(marked.GetBarStartPosition(), 8.0);
    EXPECT_EQ(marked.GetCycleStart(), 4.0);
    EXPECT_EQ(marked.GetCycleEnd(), 12.0);
    EXPECT_EQ(marked.GetSMPTEFrameRate(), 2);
    EXPECT_DOUBLE_EQ(marked.GetSMPTEOffset(), 0.5);

    // Seconds are samples divided by the rate, so a zero rate needs an answer of its own.
    context.sampleRate = 0.0;
    EXPECT_EQ(marked.GetPositionInSeconds(), 0.0);
}

TEST(CVST3TransportInfo, NoContextAnswersZeroEverywhere)
{
    const CVST3TransportInfo none(nullptr);
    EXPECT_EQ(none.GetTempo(), 0.0);
    EXPECT_EQ(none.GetPositionInSamples(), 0);
    EXPECT_EQ(none.GetPositionInSeconds(), 0.0);
    EXPECT_EQ(none.GetSMPTEFrameRate(), 0);
    EXPECT_FALSE(none.IsPlaying());
}

TEST(CVST3TransportInfo, MapsFrameRatesToTheFrameworkCodes)
{
    // Drop wins over pull-down when both flags are set, and a rate without a code, such as 48,
    // gives 0 just as an unflagged rate does.
    const struct
    {
        unsigned fps;
        unsigned flags;
        int code;
    } cases[] = {{24, 0, 1},
                 {25, 0, 2},
                 {30, FrameRate::kPullDownRate, 5},
                 {30, FrameRate::kDropRate, 6},
                 {30, FrameRate::kDropRate | FrameRate::kPullDownRate, 6},
                 {60, 0, 10},
                 {48, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fps);
        ProcessContext context = FullContext();
        context.state = ProcessContext::kSmpteValid;
        context.frameRate = FrameRate{c.fps, c.flags};
        EXPECT_EQ(CVST3TransportInfo(&context).GetSMPTEFrameRate(), c.code);
    }
}

} // namespace
} // namespace VelmorExt::VST3Plugin
