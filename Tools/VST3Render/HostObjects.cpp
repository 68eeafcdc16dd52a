/*
 * Implements the objects a plug-in calls back into while a host runs it: a byte stream for state,
 * queues of parameter points, an event list and the host's name. Every queryInterface goes through
 * QuerySelf, which knows FUnknown and the one interface the class offers. Parameter changes have
 * two levels: the outer object owns one queue per parameter id, and each queue keeps its own
 * points in order. Queue pointers handed out hold until Clear or the destructor deletes the
 * queues.
 */
#include "HostObjects.h"

#include <algorithm>
#include <cstring>

namespace Velmor::Tools::VST3Render
{

using namespace Platform::VST3;

namespace
{

// Casting to TInterface before the pointer becomes void* matters, as the caller reads it back as
// that interface. An unknown id clears the caller's pointer.
template <typename TInterface, typename TObject>
tresult QuerySelf(TObject* self, const TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (IsSameId(interfaceId, FUnknown::iid) || IsSameId(interfaceId, TInterface::iid))
    {
        *obj = static_cast<TInterface*>(self);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

} // namespace

tresult CHostApplication::queryInterface(const TUID interfaceId, void** obj)
{
    return QuerySelf<IHostApplication>(this, interfaceId, obj);
}

tresult CHostApplication::getName(String128 name)
{
    static const char text[] = "vst3-render";
    // Zeroing all 128 units first ends the name, since the loop leaves out the terminator and
    // copies 11 characters.
    std::fill(name, name + 128, char16{0});
    for (std::size_t i = 0; i + 1 < sizeof(text); ++i)
        name[i] = static_cast<char16>(text[i]);
    return kResultOk;
}

tresult CHostApplication::createInstance(TUID, TUID, void** obj)
{
    // The pointer is cleared so that a caller ignoring the result does not use an old value.
    if (obj != nullptr)
        *obj = nullptr;
    return kResultFalse;
}

tresult CComponentHandler::queryInterface(const TUID interfaceId, void** obj)
{
    return QuerySelf<IComponentHandler>(this, interfaceId, obj);
}

tresult CMemoryStream::queryInterface(const TUID interfaceId, void** obj)
{
    return QuerySelf<IBStream>(this, interfaceId, obj);
}

tresult CMemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    int32 count = 0;
    if (buffer != nullptr && numBytes > 0 && mPosition >= 0 && mPosition < static_cast<int64>(mBytes.size()))
    {
        // A read near the end is cut short: with 10 bytes, position 7 and 5 asked for, it gives 3.
        // At the end it gives 0 bytes and still succeeds, so callers have to look at numBytesRead.
        count = static_cast<int32>(std::min<int64>(numBytes, static_cast<int64>(mBytes.size()) - mPosition));
        std::memcpy(buffer, mBytes.data() + mPosition, static_cast<std::size_t>(count));
        mPosition += count;
    }
    if (numBytesRead != nullptr)
        *numBytesRead = count;
    return numBytes < 0 || (numBytes > 0 && buffer == nullptr) ? kInvalidArgument : kResultOk;
}

tresult CMemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten != nullptr)
        *numBytesWritten = 0;
    if (numBytes < 0 || (numBytes > 0 && buffer == nullptr) || mPosition < 0)
        return kInvalidArgument;
    // Writing overwrites from the position and grows the stream only past its end. After a seek
    // beyond the end, resize fills the gap with zeros: size 4, position 6 and 2 bytes written give
    // size 8 with bytes 4 and 5 zero.
    const auto end = static_cast<std::size_t>(mPosition) + static_cast<std::size_t>(numBytes);
    if (end > mBytes.size())
        mBytes.resize(end);
    if (numBytes > 0)
        std::memcpy(mBytes.data() + mPosition, buffer, static_cast<std::size_t>(numBytes));
    mPosition += numBytes;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult CMemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    int64 base = 0;
    if (mode == kIBSeekCur)
        base = mPosition;
    else if (mode == kIBSeekEnd)
        base = static_cast<int64>(mBytes.size());
    else if (mode != kIBSeekSet)
        return kInvalidArgument;
    // A target before the start is refused and the position stays as it was; one past the end is
    // allowed.
    if (base + pos < 0)
        return kInvalidArgument;
    mPosition = base + pos;
    if (result != nullptr)
        *result = mPosition;
    return kResultOk;
}

tresult CMemoryStream::tell(int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = mPosition;
    return kResultOk;
}

tresult CParamValueQueue::queryInterface(const TUID interfaceId, void** obj)
{
    return QuerySelf<IParamValueQueue>(this, interfaceId, obj);
}

tresult CParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kResultFalse;
    sampleOffset = mPoints[static_cast<std::size_t>(index)].offset;
    value = mPoints[static_cast<std::size_t>(index)].value;
    return kResultOk;
}

tresult CParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // The binary search finds the first point not before sampleOffset, so inserting there keeps
    // the order. With points at 0 and 64, adding 32 gives index 1, and the point at 64 moves to
    // index 2.
    auto at = std::lower_bound(mPoints.begin(), mPoints.end(), sampleOffset,
                               [](const SPoint& point, int32 offset) { return point.offset < offset; });
    if (at != mPoints.end() && at->offset == sampleOffset)
        at->value = value;
    else
        at = mPoints.insert(at, SPoint{sampleOffset, value});
    index = static_cast<int32>(at - mPoints.begin());
    return kResultOk;
}

CParameterChanges::~CParameterChanges()
{
    Clear();
}

tresult CParameterChanges::queryInterface(const TUID interfaceId, void** obj)
{
    return QuerySelf<IParameterChanges>(this, interfaceId, obj);
}

IParamValueQueue* CParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return mQueues[static_cast<std::size_t>(index)];
}

IParamValueQueue* CParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    // Asking again for an id returns its existing queue, so there is one queue per parameter.
    for (std::size_t i = 0; i < mQueues.size(); ++i)
    {
        if (mQueues[i]->getParameterId() == id)
        {
            index = static_cast<int32>(i);
            return mQueues[i];
        }
    }
    mQueues.push_back(new CParamValueQueue(id));
    index = static_cast<int32>(mQueues.size() - 1);
    return mQueues.back();
}

void CParameterChanges::Clear()
{
    // The queues are owned here, so pointers from getParameterData and addParameterData end with
    // this call.
    for (CParamValueQueue* queue : mQueues)
        delete queue;
    mQueues.clear();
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
    // A full list refuses the event, so push_back does not allocate here. Clearing the list keeps
    // its capacity.
    if (mEvents.size() >= mEvents.capacity())
        return kResultFalse;
    mEvents.push_back(e);
    return kResultOk;
}

} // namespace Velmor::Tools::VST3Render
