/*
 * Holds one block's parameter changes and events in storage sized beforehand. GetParameterIds
 * supplies identifiers that Prepare turns into one queue each, with the points of all queues in a
 * single array cut into equal slices. addParameterData then puts a queue on the block's list,
 * addPoint fills it in offset order, and Clear empties the listed queues. Prepare must come before
 * the first addParameterData, since an unprepared object knows no identifier.
 */
#include "BlockObjects.h"

#include <algorithm>

#include "HostObjects.h"

namespace Velmor::Platform::VST3Hosting
{

using namespace Platform::VST3;

std::vector<ParamID> GetParameterIds(IEditController& controller)
{
    std::vector<ParamID> ids;
    const int32 count = controller.getParameterCount();
    // A negative count reserves nothing, and the loop below does not run for it either.
    ids.reserve(static_cast<std::size_t>(std::max<int32>(count, 0)));
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        // A parameter whose info call fails is left out, so positions in the result need not match
        // the controller's indices.
        if (controller.getParameterInfo(i, info) == kResultOk)
            ids.push_back(info.id);
    }
    return ids;
}

tresult CParamValueQueue::queryInterface(const TUID interfaceId, void** obj)
{
    return QuerySelf<IParamValueQueue>(this, interfaceId, obj);
}

tresult CParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= mCount)
        return kResultFalse;
    sampleOffset = mPoints[index].offset;
    value = mPoints[index].value;
    return kResultOk;
}

tresult CParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    SPoint* const end = mPoints + mCount;
    // Finds the first point at or after the offset: among 0, 32 and 64, offset 32 hits the second
    // and replaces its value, while 40 stops at the third and is inserted before it.
    SPoint* at = std::lower_bound(mPoints, end, sampleOffset,
                                  [](const SPoint& point, int32 offset) { return point.offset < offset; });
    if (at != end && at->offset == sampleOffset)
        at->value = value;
    else
    {
        if (mCount >= mCapacity)
            return kResultFalse;
        // Shifts from the back because the two ranges overlap; the capacity check keeps end inside
        // the slice.
        std::move_backward(at, end, end + 1);
        *at = SPoint{sampleOffset, value};
        ++mCount;
    }
    index = static_cast<int32>(at - mPoints);
    return kResultOk;
}

void CParameterChanges::Prepare(const std::vector<ParamID>& ids, int32 pointCapacity)
{
    const std::size_t capacity = static_cast<std::size_t>(std::max<int32>(pointCapacity, 0));
    mQueueById.clear();
    mQueueById.reserve(ids.size());
    // emplace leaves an existing entry alone, so the slots stay dense: 7, 9, 7 gives 7 slot 0 and
    // 9 slot 1.
    for (const ParamID id : ids)
        mQueueById.emplace(id, mQueueById.size());
    // Sized before the queues take pointers into it, as a later reallocation would leave them
    // dangling.
    mPoints.assign(mQueueById.size() * capacity, CParamValueQueue::SPoint{0, 0.0});
    mQueues.clear();
    mQueues.reserve(mQueueById.size());
    for (const ParamID id : ids)
    {
        const std::size_t slot = mQueueById.at(id);
        // True at an identifier's first appearance only, which keeps mQueues in slot order.
        if (slot == mQueues.size())
            mQueues.emplace_back(id, mPoints.data() + slot * capacity, static_cast<int32>(capacity));
    }
    mActiveIndex.assign(mQueues.size(), -1);
    mActive.clear();
    mActive.reserve(mQueues.size());
}

tresult CParameterChanges::queryInterface(const TUID interfaceId, void** obj)
{
    return QuerySelf<IParameterChanges>(this, interfaceId, obj);
}

IParamValueQueue* CParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return mActive[static_cast<std::size_t>(index)];
}

IParamValueQueue* CParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    const auto found = mQueueById.find(id);
    if (found == mQueueById.end())
        return nullptr;
    int32& active = mActiveIndex[found->second];
    if (active < 0)
    {
        active = static_cast<int32>(mActive.size());
        mActive.push_back(&mQueues[found->second]);
    }
    index = active;
    return mActive[static_cast<std::size_t>(active)];
}

void CParameterChanges::Clear() noexcept
{
    for (CParamValueQueue* queue : mActive)
    {
        queue->Clear();
        // The distance from the start of mQueues is the queue's slot.
        mActiveIndex[static_cast<std::size_t>(queue - mQueues.data())] = -1;
    }
    mActive.clear();
}

tresult CEventList::queryInterface(const TUID interfaceId, void** obj)
{
    return QuerySelf<IEventList>(this, interfaceId, obj);
}

tresult CEventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= getEventCount())
        return kResultFalse;
    e = mEvents[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult CEventList::addEvent(Event& e)
{
    // Stops at the capacity so that push_back cannot reallocate.
    if (mEvents.size() >= mEvents.capacity())
        return kResultFalse;
    mEvents.push_back(e);
    return kResultOk;
}

} // namespace Velmor::Platform::VST3Hosting
