#pragma once

#include "Platform/VST3/IBStream.h"
#include "Platform/VST3/IEventList.h"

#include <algorithm>
#include <cstring>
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
    data ends (as some hosts do); failures can be set for the nth write or any read. */
class CMemoryStream final : public TUncounted<VST3::IBStream>
{
public:
    CMemoryStream() = default;
    explicit CMemoryStream(std::vector<char> bytes) : data(std::move(bytes)) {}

    VST3::tresult read(void* buffer, VST3::int32 numBytes, VST3::int32* numBytesRead) override
    {
        if (failReads || numBytes < 0)
            return VST3::kResultFalse;
        const std::size_t left = data.size() - std::min(position, data.size());
        const std::size_t n = std::min(left, static_cast<std::size_t>(numBytes));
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
    bool failReads = false;
};

} // namespace VelmorExt::VST3Plugin::Testing
