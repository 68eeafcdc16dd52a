#pragma once

#include "Platform/VST3/FUnknown.h"

namespace Velmor::Platform::VST3
{

/** A byte stream with one position for reading and writing; the count pointers may be null. */
class IBStream : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

    enum IStreamSeekMode : int32
    {
        kIBSeekSet = 0,
        kIBSeekCur = 1,
        kIBSeekEnd = 2
    };

    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* pos) = 0;

protected:
    ~IBStream() = default;
};

} // namespace Velmor::Platform::VST3
