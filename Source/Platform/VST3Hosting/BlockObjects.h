#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IEventList.h"
#include "Platform/VST3/IParamValueQueue.h"
#include "Platform/VST3/IParameterChanges.h"

// The per-block objects a host hands to process. Everything is sized at setup, so filling,
// reading and clearing them on the audio thread allocates nothing.
namespace Velmor::Platform::VST3Hosting
{

namespace VST3 = Platform::VST3;

/** The identifiers of the controller's parameters, in its order, to prepare queues for. */
std::vector<VST3::ParamID> GetParameterIds(VST3::IEditController& controller);

/** The points of one parameter in a block, sorted by offset, up to a fixed capacity; a point at
    an offset already present replaces it. The storage belongs to the owning CParameterChanges. */
class CParamValueQueue final : public VST3::IParamValueQueue
{
public:
    struct SPoint
    {
        VST3::int32 offset;
        VST3::ParamValue value;
    };

    CParamValueQueue(VST3::ParamID id, SPoint* points, VST3::int32 capacity) noexcept
        : mId(id), mPoints(points), mCapacity(capacity)
    {
    }

    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return 1; }
    VST3::uint32 release() override { return 1; }
    VST3::ParamID getParameterId() override { return mId; }
    VST3::int32 getPointCount() override { return mCount; }
    VST3::tresult getPoint(VST3::int32 index, VST3::int32& sampleOffset, VST3::ParamValue& value) override;
    /** Answers kResultFalse when the queue is full and the offset is new. */
    VST3::tresult addPoint(VST3::int32 sampleOffset, VST3::ParamValue value, VST3::int32& index) override;

    void Clear() noexcept { mCount = 0; }

private:
    VST3::ParamID mId;
    SPoint* mPoints;
    VST3::int32 mCapacity;
    VST3::int32 mCount = 0;
};

/** The queues of one block: one per parameter named at setup, found by identifier in constant
    time and listed in the order they were first asked for. An identifier not named at setup gets
    no queue (null). Queues stay at their addresses until the next Prepare. */
class CParameterChanges final : public VST3::IParameterChanges
{
public:
    CParameterChanges() = default;
    CParameterChanges(const CParameterChanges&) = delete;
    CParameterChanges& operator=(const CParameterChanges&) = delete;

    /** Makes a queue of pointCapacity points for each identifier (repeats are ignored) and
        empties the list. Not for the audio thread. */
    void Prepare(const std::vector<VST3::ParamID>& ids, VST3::int32 pointCapacity);

    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return 1; }
    VST3::uint32 release() override { return 1; }
    VST3::int32 getParameterCount() override { return static_cast<VST3::int32>(mActive.size()); }
    VST3::IParamValueQueue* getParameterData(VST3::int32 index) override;
    VST3::IParamValueQueue* addParameterData(const VST3::ParamID& id, VST3::int32& index) override;

    /** Empties the list for the next block. */
    void Clear() noexcept;

private:
    std::vector<CParamValueQueue::SPoint> mPoints;
    std::vector<CParamValueQueue> mQueues;
    // Per queue: its place in mActive, or -1 while it is not in this block's list.
    std::vector<VST3::int32> mActiveIndex;
    std::vector<CParamValueQueue*> mActive;
    std::unordered_map<VST3::ParamID, std::size_t> mQueueById;
};

/** The events of one block, up to a fixed capacity. */
class CEventList final : public VST3::IEventList
{
public:
    explicit CEventList(std::size_t capacity) { mEvents.reserve(capacity); }

    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return 1; }
    VST3::uint32 release() override { return 1; }
    VST3::int32 getEventCount() override { return static_cast<VST3::int32>(mEvents.size()); }
    VST3::tresult getEvent(VST3::int32 index, VST3::Event& e) override;
    /** Answers kResultFalse when the list is full. */
    VST3::tresult addEvent(VST3::Event& e) override;

    void Clear() noexcept { mEvents.clear(); }

private:
    std::vector<VST3::Event> mEvents;
};

} // namespace Velmor::Platform::VST3Hosting
