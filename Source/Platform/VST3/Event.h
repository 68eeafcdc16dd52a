/*
 * Gives note, data, expression, chord, scale and controller events one common 48-byte record. The
 * shared head says on which bus and at which sample offset the event falls, and its type field
 * tells which union member holds the rest.
 */
#pragma once

#include <cstddef>

#include "Platform/VST3/VST3Types.h"

// The event record a host and a plug-in exchange through event lists, with its per-type records.
namespace Velmor::Platform::VST3
{

struct NoteOnEvent
{
    int16 channel;
    int16 pitch;
    float tuning;
    float velocity;
    int32 length;
    int32 noteId;
};

// Not a prefix of NoteOnEvent: velocity comes before noteId, tuning comes last, and there is no
// length. The two must be filled field by field.
struct NoteOffEvent
{
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};

struct DataEvent
{
    uint32 size;
    uint32 type;
    // A pointer to size bytes held elsewhere, so a copied event still refers to the sender's
    // buffer. The text pointers of the expression, chord and scale events work the same way.
    const uint8* bytes;

    enum DataTypes : uint32
    {
        kMidiSysEx = 0
    };
};

struct PolyPressureEvent
{
    int16 channel;
    int16 pitch;
    float pressure;
    int32 noteId;
};

struct NoteExpressionValueEvent
{
    uint32 typeId;
    int32 noteId;
    double value;
};

struct NoteExpressionTextEvent
{
    uint32 typeId;
    int32 noteId;
    uint32 textLen;
    const TChar* text;
};

struct ChordEvent
{
    int16 root;
    int16 bassNote;
    int16 mask;
    uint16 textLen;
    const TChar* text;
};

struct ScaleEvent
{
    int16 root;
    int16 mask;
    uint16 textLen;
    const TChar* text;
};

/** Plug-in to host only: a controller, channel pressure, pitch bend or program change. */
struct LegacyMIDICCOutEvent
{
    uint8 controlNumber;
    int8 channel;
    int8 value;
    int8 value2;
};

struct Event
{
    enum EventFlags : uint16
    {
        kIsLive = 1 << 0,
        kUserReserved1 = 1 << 14,
        kUserReserved2 = 1 << 15
    };

    enum EventTypes : uint16
    {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
        kChordEvent = 6,
        kScaleEvent = 7,
        kLegacyMIDICCOutEvent = 65535
    };

    int32 busIndex;
    int32 sampleOffset;
    TQuarterNotes ppqPosition;
    uint16 flags;
    uint16 type;
    // Read only the member that type names. The doubles and pointers inside need 8-byte alignment,
    // so the union starts at 24 although type ends at 20; its largest member, the 24-byte text
    // event, brings the record to 48.
    union
    {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        NoteExpressionTextEvent noteExpressionText;
        ChordEvent chord;
        ScaleEvent scale;
        LegacyMIDICCOutEvent midiCCOut;
    };
};

// Control numbers of LegacyMIDICCOutEvent and of MIDI mappings above the 128 controllers.
enum ControllerNumbers : int16
{
    kAfterTouch = 128,
    kPitchBend = 129,
    // Counts the numbers 0 to 129, and so shares the value 130 with kCtrlProgramChange. An array
    // of this size has no slot for program change or the codes after it.
    kCountCtrlNumber = 130,
    kCtrlProgramChange = 130,
    kCtrlPolyPressure = 131,
    kCtrlQuarterFrame = 132
};

static_assert(sizeof(NoteOnEvent) == 20 && sizeof(NoteOffEvent) == 16 && sizeof(DataEvent) == 16);
static_assert(sizeof(PolyPressureEvent) == 12 && sizeof(NoteExpressionValueEvent) == 16);
// textLen ends at 12, and four bytes of padding put the pointer at 16. In ChordEvent four 16-bit
// fields fill the first 8 bytes exactly, so its text needs none.
static_assert(sizeof(NoteExpressionTextEvent) == 24 && offsetof(NoteExpressionTextEvent, text) == 16);
static_assert(sizeof(ChordEvent) == 16 && sizeof(ScaleEvent) == 16 && offsetof(ScaleEvent, text) == 8);
static_assert(sizeof(LegacyMIDICCOutEvent) == 4 && alignof(LegacyMIDICCOutEvent) == 1);
static_assert(sizeof(Event) == 48 && alignof(Event) == 8);
static_assert(offsetof(Event, ppqPosition) == 8 && offsetof(Event, flags) == 16 && offsetof(Event, type) == 18);
static_assert(offsetof(Event, noteOn) == 24);

} // namespace Velmor::Platform::VST3
