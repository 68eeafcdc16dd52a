#pragma once

#include "Platform/VST3/IBStream.h"
#include "Platform/VST3/IEventList.h"
#include "Platform/VST3/IParamValueQueue.h"
#include "Platform/VST3/IParameterChanges.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

// Host objects for the wrapper's tests: not reference-counted, living on the test's stack.
namespace VelmorExt::VST3Plugin::Testing
{

namespace VST3 = Velmor::Platform::VST3;

template <class Interface>
class TUncounted : public Interface
{
public:
    VST3::tresult queryInterface(const VST3::TUID, void** obj) override
    {
        *obj = nullptr;
        return VST3::kNoInterface;
    }
    VST3::uint32 addRef() override { return 1; }
    VST3::uint32 release() override { return 1; }
};

/** An event list of fixed room that refuses events past it. Room is reserved up front, so
    adding never allocates. */
class CEventList final : public TUncounted<VST3::IEventList>
{
public:
    explicit CEventList(std::size_t room = 4096) { events.reserve(room); }

    VST3::int32 getEventCount() override { return static_cast<VST3::int32>(events.size()); }
    VST3::tresult getEvent(VST3::int32 index, VST3::Event& e) override
    {
        if (index < 0 || index >= getEventCount())
            return VST3::kInvalidArgument;
        e = events[static_cast<std::size_t>(index)];
        return VST3::kResultOk;
    }
    VST3::tresult addEvent(VST3::Event& e) override
    {
        if (events.size() == events.capacity())
            return VST3::kResultFalse;
        events.push_back(e);
        return VST3::kResultOk;
    }

    std::vector<VST3::Event> events;
};

/** A byte stream over a vector. A read answers kResultOk with fewer bytes than asked when the
    data ends (as some hosts do) or, with readChunk set, hands out at most that many bytes each
    time; failures can be set for the nth write, the nth read or any read. */
class CMemoryStream final : public TUncounted<VST3::IBStream>
{
public:
    CMemoryStream() = default;
    explicit CMemoryStream(std::vector<char> bytes) : data(std::move(bytes)) {}

    VST3::tresult read(void* buffer, VST3::int32 numBytes, VST3::int32* numBytesRead) override
    {
        ++reads;
        if (failReads || reads == failingRead || numBytes < 0)
            return VST3::kResultFalse;
        const std::size_t left = data.size() - std::min(position, data.size());
        std::size_t n = std::min(left, static_cast<std::size_t>(numBytes));
        if (readChunk > 0)
            n = std::min(n, static_cast<std::size_t>(readChunk));
        if (n > 0)
            std::memcpy(buffer, data.data() + position, n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<VST3::int32>(n);
        return VST3::kResultOk;
    }
    VST3::tresult write(void* buffer, VST3::int32 numBytes, VST3::int32* numBytesWritten) override
    {
        ++writes;
        if (writes == failingWrite || numBytes < 0)
            return VST3::kResultFalse;
        const std::size_t n = writes == shortWrite ? static_cast<std::size_t>(numBytes) / 2 : numBytes;
        const char* bytes = static_cast<const char*>(buffer);
        data.insert(data.end(), bytes, bytes + n);
        if (numBytesWritten != nullptr)
            *numBytesWritten = static_cast<VST3::int32>(n);
        return VST3::kResultOk;
    }
    VST3::tresult seek(VST3::int64 pos, VST3::int32 mode, VST3::int64* result) override
    {
        if (mode != kIBSeekSet || pos < 0)
            return VST3::kResultFalse;
        position = static_cast<std::size_t>(pos);
        if (result != nullptr)
            *result = pos;
        return VST3::kResultOk;
    }
    VST3::tresult tell(VST3::int64* pos) override
    {
        if (pos != nullptr)
            *pos = static_cast<VST3::int64>(position);
        return VST3::kResultOk;
    }

    std::vector<char> data;
    std::size_t position = 0;
    int writes = 0;
    int failingWrite = 0; // 1-based; 0 for none
    int shortWrite = 0;   // 1-based: that write takes half the bytes and still answers kResultOk
    int reads = 0;
    int failingRead = 0; // 1-based; 0 for none
    int readChunk = 0;   // the most bytes one read hands out; 0 for no limit
    bool failReads = false;
};

using SPoints = std::vector<std::pair<VST3::int32, VST3::ParamValue>>;

/** The points of one parameter, in the room its points vector has. */
class CQueue final : public TUncounted<VST3::IParamValueQueue>
{
public:
    explicit CQueue(VST3::ParamID identifier = 0, SPoints room = {}) : id(identifier), points(std::move(room))
    {
        if (points.capacity() == 0)
            points.reserve(16);
    }
    VST3::ParamID getParameterId() override { return id; }
    VST3::int32 getPointCount() override { return static_cast<VST3::int32>(points.size()); }
    VST3::tresult getPoint(VST3::int32 index, VST3::int32& offset, VST3::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return VST3::kResultFalse;
        offset = points[static_cast<std::size_t>(index)].first;
        value = points[static_cast<std::size_t>(index)].second;
        return VST3::kResultOk;
    }
    VST3::tresult addPoint(VST3::int32 offset, VST3::ParamValue value, VST3::int32& index) override
    {
        if (points.size() == points.capacity())
            return VST3::kResultFalse;
        index = getPointCount();
        points.emplace_back(offset, value);
        return VST3::kResultOk;
    }
    VST3::ParamID id;
    SPoints points;
};

/** The queues of one block, in a fixed room made up front, so that a plug-in adding its output
    changes allocates nothing here; a parameter added again gets its queue back. */
class CChanges final : public TUncounted<VST3::IParameterChanges>
{
public:
    static constexpr std::size_t kRoom = 16;

    CChanges()
    {
        queues.reserve(kRoom);
        mSpare.reserve(kRoom);
        for (std::size_t i = 0; i < kRoom; ++i)
            mSpare.emplace_back().reserve(16);
    }
    VST3::int32 getParameterCount() override { return static_cast<VST3::int32>(queues.size()); }
    VST3::IParamValueQueue* getParameterData(VST3::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<std::size_t>(index)] : nullptr;
    }
    VST3::IParamValueQueue* addParameterData(const VST3::ParamID& id, VST3::int32& index) override
    {
        for (std::size_t i = 0; i < queues.size(); ++i)
            if (queues[i].id == id)
                return index = static_cast<VST3::int32>(i), &queues[i];
        if (queues.size() == queues.capacity() || mSpare.empty())
            return nullptr;
        index = getParameterCount();
        SPoints room = std::move(mSpare.back());
        mSpare.pop_back();
        return &queues.emplace_back(id, std::move(room));
    }
    void Add(VST3::ParamID id, SPoints points)
    {
        VST3::int32 index = 0;
        VST3::IParamValueQueue* queue = addParameterData(id, index);
        for (const auto& [offset, value] : points)
            queue->addPoint(offset, value, index);
    }
    /** Empties the list for the next block, keeping the room. */
    void Clear()
    {
        for (CQueue& queue : queues)
        {
            queue.points.clear();
            mSpare.push_back(std::move(queue.points));
        }
        queues.clear();
    }
    std::vector<CQueue> queues;

private:
    std::vector<SPoints> mSpare;
};

} // namespace VelmorExt::VST3Plugin::Testing
