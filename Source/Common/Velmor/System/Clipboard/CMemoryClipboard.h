#pragma once

#include "Velmor/System/Clipboard/IClipboard.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velmor::System
{

/** A clipboard that lives in this process only: an ordered list of typed items and a
    change count that grows with every Clear and SetData. Always available. Any thread
    may call it; one lock guards the list and is never held while callers run. */
class CMemoryClipboard final : public IClipboard
{
public:
    CMemoryClipboard() = default;
    CMemoryClipboard(const CMemoryClipboard&) = delete;
    CMemoryClipboard& operator=(const CMemoryClipboard&) = delete;

    bool Clear() override;
    bool SetData(const void* data, int size, const char* typeName) override;
    bool HasType(const char* typeName) override;
    int GetChangeCount() override;
    std::unique_ptr<IClipboardData> GetData(const char* typeName) override;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> CreateTypesIterator() override;

private:
    using CBytes = std::vector<unsigned char>;
    struct CItem
    {
        std::string typeName;
        // Shared with the data buffers handed out, so a later change never pulls
        // bytes from under a reader.
        std::shared_ptr<const CBytes> bytes;
    };

    CItem* FindLocked(const char* typeName);

    std::mutex mMutex;
    std::vector<CItem> mItems;
    int mChangeCount = 0;
};

} // namespace Velmor::System
