/*
 * Implements what a host hands to a plug-in: a named application context, an edit handler and a
 * memory stream, all answering interface queries through QuerySelf. The stream's calls share one
 * position, which seek may place past the last byte: a read there gives nothing, and a write there
 * fills the gap with zeros.
 */
#include "HostObjects.h"

#include <algorithm>
#include <cstring>

namespace Velmor::Platform::VST3Hosting
{

using namespace Platform::VST3;

tresult CHostApplication::queryInterface(const TUID interfaceId, void** obj)
{
    return QuerySelf<IHostApplication>(this, interfaceId, obj);
}

tresult CHostApplication::getName(String128 name)
{
    // Everything after the copied characters is zero, and the cap of 127 leaves the last element
    // as terminator.
    std::fill(name, name + 128, char16{0});
    const std::size_t length = std::min<std::size_t>(mName.size(), 127);
    // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9 instead of sign-extending it
    // to 0xFFE9.
    for (std::size_t i = 0; i < length; ++i)
        name[i] = static_cast<char16>(static_cast<unsigned char>(mName[i]));
    return kResultOk;
}

tresult CHostApplication::createInstance(TUID, TUID, void** obj)
{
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
        // With 10 bytes held and the position at 8, a request for 4 copies 2 and still answers
        // kResultOk; the caller learns of the short read from numBytesRead.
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
    int64 end = 0;
    if (__builtin_add_overflow(mPosition, static_cast<int64>(numBytes), &end) || end > mMaxBytes)
        return kResultFalse;
    try
    {
        // A write inside the existing bytes overwrites them and leaves the size alone. A write of
        // 0 bytes with the position past the end still grows the stream up to that position.
        if (static_cast<std::size_t>(end) > mBytes.size())
            mBytes.resize(static_cast<std::size_t>(end));
    }
    catch (...) // never through the plug-in's frames
    {
        return kOutOfMemory;
    }
    // A null buffer is accepted for 0 bytes and must not reach memcpy.
    if (numBytes > 0)
        std::memcpy(mBytes.data() + mPosition, buffer, static_cast<std::size_t>(numBytes));
    mPosition = end;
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
    int64 target = 0;
    if (__builtin_add_overflow(base, pos, &target))
        return pos < 0 ? kInvalidArgument : kResultFalse;
    if (target < 0)
        return kInvalidArgument;
    // Up to the bound a target past the last byte is accepted; the bytes grow at the next write,
    // not here.
    if (target > mMaxBytes)
        return kResultFalse;
    mPosition = target;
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

} // namespace Velmor::Platform::VST3Hosting
