#pragma once

// What the VST 2 fixture plug-ins saw, read through their exported "VelmorFixtureVST2Counters".
struct SFixtureVST2Counters
{
    long versionDuringEntry;
    long sampleRateDuringOpen;
    long blockSizeDuringOpen;
    long vendorVersion;
    char vendor[64];
    char product[64];
    int announcedBlock;
    int largestBlock;
    int blocksBeyondAnnounced;
    int processCalls;
    int speakerInputs;
    int speakerOutputs;
    int speakerInputType;
    int speakerOutputType;
    double tempo;
    double ppq;
    int timeFlags;
    double toldSampleRate;         // the last effSetSampleRate, else the answer during effOpen
    bool resumed;                  // effMainsChanged
    int settingsWhileResumed;      // effSetSampleRate and effSetBlockSize while processing
    int outOfRangePrograms;        // effSetProgram past the programs
    int outOfRangeValues;          // setParameter with NaN, infinite or outside 0...1
    int eventsCount;               // MIDI events received, each with the process call it preceded
    int eventBeforeCall[16];
    int eventDelta[16];
    int editRects;                 // effEditGetRect
    int editIdles;                 // effEditIdle
    void* editParent;              // the parent of the last effEditOpen
};

// What the hostile build ("FixtureHostile.so", exported "VelmorFixtureVST2Hostile") does
// differently: set before the plug-in is created; zero counts keep the usual ones.
struct SFixtureVST2Hostile
{
    int numParams;
    int numPrograms;
    int numInputs;
    int numOutputs;
    int initialDelay;
    bool noReplacing;        // neither processReplacing nor its flag
    bool chunks;             // state as chunks
    bool reloadOnSetProgram; // selecting a program brings back its stored values, as some plug-ins do
    bool longNames;          // every string it is asked for fills 256 bytes
    bool shell;              // a shell of two, whose names are long with longNames
    int inputsOnResume;      // the inputs it reports from effMainsChanged(1) on
    bool editor;             // an editor (effFlagsHasEditor)
    int editorSizeWindow;    // in effEditOpen: 1 resizes to 400 by 300 (audioMasterSizeWindow),
                             // 2 asks whether the host can "sizeWindow"
    bool chunkLeavesLastParam; // a chunk it is given sets every parameter but the last
};

using FixtureVST2CountersFunction = SFixtureVST2Counters* (*)();
using FixtureVST2HostileFunction = SFixtureVST2Hostile* (*)();
using FixtureVST2EditFunction = void (*)(int index, float value);
