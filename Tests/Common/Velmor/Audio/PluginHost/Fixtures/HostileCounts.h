#pragma once

#include <cstdint>

// How the hostile fixture module misbehaves, set by the tests through its exported
// "VelmorHostileConfig" (the host's own loads keep the module, so a test holding a handle of its
// own configures the module the host then uses). Zero everywhere: a well-behaved mono effect of
// one parameter and one program list of two programs.
struct SHostileConfig
{
    int entryFails;            // ModuleEntry answers false
    int entryCalls;            // ModuleEntry calls seen
    std::int32_t classCount;   // countClasses; every index answers the effect class
    std::int32_t parameterCount;
    std::int32_t unitCount;
    std::int32_t programListCount;
    std::int32_t programCount; // of each list
    std::int32_t audioBuses;   // of each direction
    std::int32_t eventBuses;   // of each direction
    std::int32_t channelCount; // what each audio bus reports
    std::uint32_t latency;
    int acceptEveryArrangement; // and keep reporting channelCount
    std::int64_t stateSeek;    // getState seeks there before it writes one byte
    std::int64_t probeCalls;   // setBusArrangements, getBusInfo and getBusArrangement seen
    std::int32_t stateSeekAnswer; // what that seek answered
};

using HostileConfigFunction = SHostileConfig* (*)();
