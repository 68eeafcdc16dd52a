#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Serialization/Buffers/CIncrementalDataBuffer.h"

#include <memory>

namespace Velmor::Serialization
{

/** A value shared by the snapshots that hold it, counted; it destroys itself, with its
    buffer, when the last holder releases it. Its event is notified on every count change. */
class CSharedDataBuffer final
{
public:
    /** Count 1, held by the creator. */
    explicit CSharedDataBuffer(std::unique_ptr<CIncrementalDataBuffer> buffer) noexcept : mBuffer(std::move(buffer)) {}
    CSharedDataBuffer(const CSharedDataBuffer&) = delete;
    CSharedDataBuffer& operator=(const CSharedDataBuffer&) = delete;

    void AddRef()
    {
        ++mCount;
        mEvent.Notify();
    }
    void Release()
    {
        --mCount;
        mEvent.Notify();
        if (mCount == 0)
            delete this;
    }
    int GetRefCount() const noexcept { return mCount; }
    CIncrementalDataBuffer& GetBuffer() const noexcept { return *mBuffer; }
    Core::IEventProvider* GetEventProvider() noexcept { return &mEvent; }

private:
    ~CSharedDataBuffer() = default;

    Core::CEventProvider mEvent;
    std::unique_ptr<CIncrementalDataBuffer> mBuffer;
    int mCount = 1;
};

} // namespace Velmor::Serialization
