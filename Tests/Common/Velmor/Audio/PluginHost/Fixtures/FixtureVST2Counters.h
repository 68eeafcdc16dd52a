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
};

using FixtureVST2CountersFunction = SFixtureVST2Counters* (*)();
using FixtureVST2EditFunction = void (*)(int index, float value);
