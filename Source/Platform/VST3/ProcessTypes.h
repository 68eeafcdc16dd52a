/*
 * Defines the plain records a host passes to the processor: ProcessSetup before processing, then
 * one ProcessData per block, which points to the bus buffers, parameter changes, events and
 * transport. ProcessData holds raw pointers and frees nothing. Both sides read the same memory, so
 * field order, widths and padding are fixed by the assertions at the end.
 */
#pragma once

#include <cstddef>

#include "Platform/VST3/VST3Types.h"

// The records of audio processing: the setup, one block's buffers and the host's transport.
namespace Velmor::Platform::VST3
{

class IParameterChanges;
class IEventList;

enum SymbolicSampleSizes : int32
{
    kSample32 = 0,
    kSample64 = 1
};

enum ProcessModes : int32
{
    kRealtime = 0,
    kPrefetch = 1,
    kOffline = 2
};

inline constexpr uint32 kNoTail = 0;
// The largest uint32 is a marker and not a length, so test for it before doing arithmetic on a
// tail.
inline constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

struct ProcessSetup
{
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

struct AudioBusBuffers
{
    int32 numChannels = 0;
    // For a stereo bus with both channels silent the mask is 0b11 = 3; 64 bits cover channels 0 to
    // 63.
    uint64 silenceFlags = 0; // bit n: channel n is all zeros
    // Both members share one pointer's storage; symbolicSampleSize in the ProcessData tells which
    // one may be read.
    union
    {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };

    // The union has no initializer of its own, so without this constructor a default-made bus
    // would hold an indeterminate pointer.
    AudioBusBuffers() : channelBuffers32(nullptr) {}
};

struct FrameRate
{
    uint32 framesPerSecond;
    uint32 flags;

    enum FrameRateFlags : uint32
    {
        kPullDownRate = 1 << 0,
        kDropRate = 1 << 1
    };
};

struct Chord
{
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

struct ProcessContext
{
    // Bits 1 to 3 report transport states, while the Valid bits tell which fields of the record
    // are filled. Test the matching bit before reading a field, for example kTempoValid before
    // tempo.
    enum StatesAndFlags : uint32
    {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18
    };

    uint32 state;
    SampleRate sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};

struct ProcessData
{
    int32 processMode = kRealtime;
    int32 symbolicSampleSize = kSample32;
    int32 numSamples = 0;
    int32 numInputs = 0;
    int32 numOutputs = 0;
    AudioBusBuffers* inputs = nullptr;
    AudioBusBuffers* outputs = nullptr;
    IParameterChanges* inputParameterChanges = nullptr;
    IParameterChanges* outputParameterChanges = nullptr;
    IEventList* inputEvents = nullptr;
    IEventList* outputEvents = nullptr;
    // May be null, as may the other pointers by default, so check before use.
    ProcessContext* processContext = nullptr;
};

static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8);
// Three int32 end at byte 12, and the 8-byte alignment of the sample rate moves it to 16.
static_assert(offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(AudioBusBuffers) == 24 && alignof(AudioBusBuffers) == 8);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 && offsetof(AudioBusBuffers, channelBuffers32) == 16);
static_assert(sizeof(FrameRate) == 8 && alignof(FrameRate) == 4);
static_assert(sizeof(Chord) == 4 && alignof(Chord) == 2);
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8);
static_assert(offsetof(ProcessContext, sampleRate) == 8 && offsetof(ProcessContext, tempo) == 72);
static_assert(offsetof(ProcessContext, chord) == 88 && offsetof(ProcessContext, smpteOffsetSubframes) == 92);
// frameRate takes bytes 96 to 103, samplesToNextClock ends at 108, and tail padding brings the
// record to 112.
static_assert(offsetof(ProcessContext, frameRate) == 96 && offsetof(ProcessContext, samplesToNextClock) == 104);
static_assert(sizeof(ProcessData) == 80 && alignof(ProcessData) == 8);
// Five int32 end at 20, so four padding bytes come before the first pointer at 24.
static_assert(offsetof(ProcessData, inputs) == 24 && offsetof(ProcessData, inputParameterChanges) == 40);
static_assert(offsetof(ProcessData, inputEvents) == 56 && offsetof(ProcessData, processContext) == 72);

} // namespace Velmor::Platform::VST3
