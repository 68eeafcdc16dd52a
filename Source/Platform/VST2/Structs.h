/*
 * Defines the plain records that a VST2 host and plug-in pass each other by pointer, with the
 * flags and codes stored in their integer fields. Nothing here executes: both sides read the same
 * memory, so field order, width and padding are the contract, and the static_asserts stop the
 * build when a layout moves. The sizes of the records that hold pointers work out only with 8-byte
 * pointers. Event records share one 16-byte prefix and are told apart by their type field, while
 * other records carry flags that say which of their fields mean something.
 */
#pragma once

#include "Platform/VST2/AEffect.h"

namespace Velmor::Platform::VST2
{

/** The editor's rectangle; the plug-in hands out a pointer to its own. */
struct ERect
{
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};
// Vertical comes before horizontal: top, left, bottom, right. Four 16-bit fields give 8 bytes, so
// a rectangle built in left, top order would still compile but swap its axes.
static_assert(sizeof(ERect) == 8 && alignof(ERect) == 2);
static_assert(offsetof(ERect, left) == 2 && offsetof(ERect, bottom) == 4 && offsetof(ERect, right) == 6);

enum VstEventTypes : VstInt32
{
    kVstMidiType = 1,
    kVstAudioType,
    kVstVideoType,
    kVstParameterType,
    kVstTriggerType,
    kVstSysExType,
};

// The general view of an event. A reader looks at type first and only then casts the pointer to
// the matching record, which repeats these first four fields at the same offsets.
struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    // Bytes 16 to 31, whose meaning depends on type. They bring the record to the 32 bytes of
    // VstMidiEvent; a sysex event is larger at 48, so copying a VstEvent by value would cut it
    // short.
    char data[16];
};
static_assert(sizeof(VstEvent) == 32);
static_assert(offsetof(VstEvent, deltaFrames) == 8 && offsetof(VstEvent, data) == 16);

enum VstMidiEventFlags : VstInt32
{
    kVstMidiEventIsRealtime = 1,
};

struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize; // hosts write the full 32; never read it
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // The raw message with its status byte first. Unsigned bytes keep a status such as 0x90 at
    // 144; a signed char would turn it negative and break comparisons and shifts.
    unsigned char midiData[4];
    signed char detune;
    unsigned char noteOffVelocity;
    unsigned char reserved1;
    unsigned char reserved2;
};
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8 && offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, midiData) == 24 && offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);

struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    // Length in bytes of the block at sysexDump. This 4-byte field ends at offset 20, and four
    // bytes of padding follow so that the pointer-sized resvd1 starts at 24.
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    // The message bytes live outside the record. Copying the struct copies this pointer alone, so
    // anyone who keeps the event for later must also copy dumpBytes bytes.
    char* sysexDump;
    VstIntPtr resvd2;
};
static_assert(sizeof(VstMidiSysexEvent) == 48);
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16 && offsetof(VstMidiSysexEvent, resvd1) == 24);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32 && offsetof(VstMidiSysexEvent, resvd2) == 40);

/** Declared with two slots; a list of n events takes kVstEventsHeaderSize + n pointers. */
struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    // Pointers, not inline records, which lets events of different sizes share a list. Five events
    // take 16 + 5 * 8 = 56 bytes, so sizeof(VstEvents), which is 32, fits no more than two.
    VstEvent* events[2];
};
static_assert(sizeof(VstEvents) == 32);
static_assert(offsetof(VstEvents, reserved) == 8 && offsetof(VstEvents, events) == 16);
inline constexpr std::size_t kVstEventsHeaderSize = offsetof(VstEvents, events);

// Bits for VstTimeInfo::flags, mixing transport state with marks for the fields that hold real
// values. A playing transport with a valid position and tempo gives 2 + 512 + 1024 = 1538. Bits 4
// and 5 are not assigned here.
enum VstTimeInfoFlags : VstInt32
{
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

// Codes, not rates, for VstTimeInfo::smpteFrameRate. The numbering jumps from 7 to 10, so a table
// indexed by these values needs entries for the gap or a range check.
enum VstSmpteFrameRate : VstInt32
{
    kVstSmpte24fps = 0,
    kVstSmpte25fps = 1,
    kVstSmpte2997fps = 2,
    kVstSmpte30fps = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    kVstSmpte239fps = 10,
    kVstSmpte249fps = 11,
    kVstSmpte599fps = 12,
    kVstSmpte60fps = 13,
};

/** Host-owned answer of audioMasterGetTime. */
struct VstTimeInfo
{
    // samplePos and sampleRate have no validity bit in VstTimeInfoFlags. The musical, clock and
    // SMPTE fields do, and must be tested against flags before use.
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    // Both ends of the cycle depend on the single kVstCyclePosValid bit, as both halves of the
    // time signature do on kVstTimeSigValid.
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};
// Eight doubles take 64 bytes and six 32-bit integers 24, which makes 88 without padding. Placing
// an integer among the doubles would shift the fields after it.
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, ppqPos) == 24 && offsetof(VstTimeInfo, tempo) == 32);
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56 && offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 68 && offsetof(VstTimeInfo, smpteOffset) == 72);
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80 && offsetof(VstTimeInfo, flags) == 84);

enum VstPinPropertiesFlags : VstInt32
{
    kVstPinIsActive = 1,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};
// The offsets also pin the text limits: flags at 64 requires kVstMaxLabelLen to be 64, and 72 to
// 80 requires kVstMaxShortLabelLen to be 8.
static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, flags) == 64 && offsetof(VstPinProperties, arrangementType) == 68);
static_assert(offsetof(VstPinProperties, shortLabel) == 72 && offsetof(VstPinProperties, future) == 80);

// Each bit announces an optional group of fields in VstParameterProperties, such as the integer
// range or the float steps. A reader should ignore a group whose bit is clear.
enum VstParameterFlags : VstInt32
{
    kVstParameterIsSwitch = 1,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6,
};

struct VstParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    VstInt16 displayIndex;
    VstInt16 category;
    VstInt16 numParametersInCategory;
    VstInt16 reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
};
// The four 16-bit fields fill offsets 104 to 111, so categoryLabel starts at 112 without padding.
// Its 24 bytes end at 136, and the 16 bytes of future complete the 152.
static_assert(sizeof(VstParameterProperties) == 152);
static_assert(offsetof(VstParameterProperties, label) == 12 && offsetof(VstParameterProperties, flags) == 76);
static_assert(offsetof(VstParameterProperties, largeStepInteger) == 92);
static_assert(offsetof(VstParameterProperties, shortLabel) == 96);
static_assert(offsetof(VstParameterProperties, displayIndex) == 104);
static_assert(offsetof(VstParameterProperties, category) == 106);
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112);
static_assert(offsetof(VstParameterProperties, future) == 136);

// Values after kSpeakerArrMono are numbered by position, so an entry inserted in the middle would
// renumber the later ones and break the exchange with hosts. kNumSpeakerArr comes out as 29 and
// leaves out the two negative codes.
enum VstSpeakerArrangementType : VstInt32
{
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo,
    kSpeakerArrStereoSurround,
    kSpeakerArrStereoCenter,
    kSpeakerArrStereoSide,
    kSpeakerArrStereoCLfe,
    kSpeakerArr30Cine,
    kSpeakerArr30Music,
    kSpeakerArr31Cine,
    kSpeakerArr31Music,
    kSpeakerArr40Cine, // 10
    kSpeakerArr40Music,
    kSpeakerArr41Cine,
    kSpeakerArr41Music,
    kSpeakerArr50,
    kSpeakerArr51,
    kSpeakerArr60Cine,
    kSpeakerArr60Music,
    kSpeakerArr61Cine,
    kSpeakerArr61Music,
    kSpeakerArr70Cine, // 20
    kSpeakerArr70Music,
    kSpeakerArr71Cine,
    kSpeakerArr71Music,
    kSpeakerArr80Cine,
    kSpeakerArr80Music,
    kSpeakerArr81Cine,
    kSpeakerArr81Music,
    kSpeakerArr102,
    kNumSpeakerArr,
};

enum VstSpeakerType : VstInt32
{
    // The largest 32-bit value comes first, so kSpeakerM must set its own 0; counting on from here
    // would overflow the underlying type.
    kSpeakerUndefined = 0x7FFFFFFF,
    kSpeakerM = 0,
    kSpeakerL,
    kSpeakerR,
    kSpeakerC,
    kSpeakerLfe,
    kSpeakerLs,
    kSpeakerRs,
    kSpeakerLc,
    kSpeakerRc,
    kSpeakerS,
    // An alias: both names are 9 and kSpeakerSl continues at 10. A switch that lists both as cases
    // does not compile.
    kSpeakerCs = kSpeakerS,
    kSpeakerSl,
    kSpeakerSr,
    kSpeakerTm,
    kSpeakerTfl,
    kSpeakerTfc,
    kSpeakerTfr,
    kSpeakerTrl,
    kSpeakerTrc,
    kSpeakerTrr,
    kSpeakerLfe2,
};

struct VstSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kVstMaxNameLen];
    VstInt32 type;
    char future[28];
};
static_assert(sizeof(VstSpeakerProperties) == 112);
static_assert(offsetof(VstSpeakerProperties, name) == 16 && offsetof(VstSpeakerProperties, type) == 80);

/** Declared with eight speakers; more channels need 8 + 112 * n bytes, never less than the declared size. */
struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    // Eight entries give 8 + 8 * 112 = 904 bytes, which a stereo arrangement also occupies. Ten
    // channels need 8 + 10 * 112 = 1128, so they take a larger allocation, and assigning the
    // struct would copy only the first eight.
    VstSpeakerProperties speakers[8];
};
static_assert(sizeof(VstSpeakerArrangement) == 904);
static_assert(offsetof(VstSpeakerArrangement, numChannels) == 4 && offsetof(VstSpeakerArrangement, speakers) == 8);

enum VstMidiProgramNameFlags : VstInt32
{
    kMidiIsOmni = 1,
};

struct MidiProgramName
{
    VstInt32 thisProgramIndex;
    char name[kVstMaxNameLen];
    signed char midiProgram;
    signed char midiBankMsb;
    signed char midiBankLsb;
    signed char reserved;
    VstInt32 parentCategoryIndex;
    VstInt32 flags;
};
// The four single-byte fields at 68 to 71 keep parentCategoryIndex aligned at 72. Dropping the
// reserved byte would leave a padding byte in its place.
static_assert(sizeof(MidiProgramName) == 80);
static_assert(offsetof(MidiProgramName, midiProgram) == 68 && offsetof(MidiProgramName, parentCategoryIndex) == 72);
static_assert(offsetof(MidiProgramName, flags) == 76);

struct MidiProgramCategory
{
    VstInt32 thisCategoryIndex;
    char name[kVstMaxNameLen];
    VstInt32 parentCategoryIndex;
    VstInt32 flags;
};
static_assert(sizeof(MidiProgramCategory) == 76);
static_assert(offsetof(MidiProgramCategory, parentCategoryIndex) == 68 && offsetof(MidiProgramCategory, flags) == 72);

struct MidiKeyName
{
    VstInt32 thisProgramIndex;
    VstInt32 thisKeyNumber;
    char keyName[kVstMaxNameLen];
    VstInt32 reserved;
    VstInt32 flags;
};
static_assert(sizeof(MidiKeyName) == 80);
static_assert(offsetof(MidiKeyName, keyName) == 8 && offsetof(MidiKeyName, reserved) == 72);
static_assert(offsetof(MidiKeyName, flags) == 76);

/** Header of a preset file handed to effBeginLoadBank / effBeginLoadProgram. */
struct VstPatchChunkInfo
{
    // These four integers follow the order of the file header's fields at offsets 12, 16, 20 and
    // 24. The file stores them big-endian and this record holds native integers, so a
    // little-endian machine must swap each one rather than copy the block.
    VstInt32 version;
    VstInt32 pluginUniqueID;
    VstInt32 pluginVersion;
    VstInt32 numElements;
    char future[48];
};
static_assert(sizeof(VstPatchChunkInfo) == 64);
static_assert(offsetof(VstPatchChunkInfo, numElements) == 12 && offsetof(VstPatchChunkInfo, future) == 16);

} // namespace Velmor::Platform::VST2
