#pragma once

#include <cstdint>

// What the fixture plug-ins saw, read by the tests through the bundle's exported
// "VelmorFixtureCounters" (the bundle stays loaded, so the counters outlive the instances).
struct SFixtureCounters
{
    int initializeCalls;
    int terminateCalls;
    int connections;
    int announcedMaxBlock;
    int largestBlock;
    int blocksBeyondAnnounced;
    int processCalls;
    int processingStarts;
    int processingStops;
    int timesRecorded;
    double musicPositions[64];
    std::int64_t samplePositions[64];
    double barStarts[64];
    int echoEdits; // when set, the controllers echo each setParamNormalized as a performEdit
    int notesReceived;
    int noteOffsets[16]; // of the input notes, in order
    int noteBlockSizes[16];
    double programPoint; // the last point of "Program", -1 when none came
    int emptyCallsWithChanges;
    std::uint64_t lastArrangements[2]; // the last input and output arrangement accepted
};

using FixtureCountersFunction = SFixtureCounters* (*)();
// "VelmorFixtureEdit": the last controller given a handler makes a whole edit gesture on it.
using FixtureEditFunction = void (*)(unsigned id, double normalized);
