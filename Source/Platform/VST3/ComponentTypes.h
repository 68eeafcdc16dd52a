/*
 * Describes a component's audio and event buses and the channel routing between them as
 * fixed-layout records, with the integer codes that fill their fields.
 */
#pragma once

#include <cstddef>

#include "Platform/VST3/VST3Types.h"

// Buses, routing and modes of a processing component.
namespace Velmor::Platform::VST3
{

enum MediaTypes : int32
{
    kAudio = 0,
    kEvent = 1,
    kNumMediaTypes = 2
};

enum BusDirections : int32
{
    kInput = 0,
    kOutput = 1
};

enum BusTypes : int32
{
    kMain = 0,
    kAux = 1
};

enum IoModes : int32
{
    kSimple = 0,
    kAdvanced = 1,
    kOfflineProcessing = 2
};

struct BusInfo
{
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;

    enum BusFlags : uint32
    {
        kDefaultActive = 1 << 0,
        kIsControlVoltage = 1 << 1
    };
};

struct RoutingInfo
{
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

// String128 occupies 256 bytes, so name runs from 12 to 268 and busType and flags end the record
// at 276. The enum nested in BusInfo adds no storage.
static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4);
static_assert(offsetof(BusInfo, name) == 12 && offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12);

} // namespace Velmor::Platform::VST3
