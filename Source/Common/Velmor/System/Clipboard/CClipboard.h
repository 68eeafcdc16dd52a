#pragma once

#include "Velmor/System/Clipboard/IClipboard.h"

#include <memory>
#include <mutex>

namespace Velmor::System
{

/** The process-wide clipboard. It forwards every operation to a backend: an in-process
    CMemoryClipboard until a platform layer installs another one (such as a clipboard
    shared with other applications) with SetBackend. Users hold it as an IClipboard, so
    changing the backend changes none of them. Any thread may call it. */
class CClipboard final : public IClipboard
{
public:
    /** The one instance, made on first use. */
    static CClipboard& GetInstance();

    /** Installs a backend; null puts back a fresh in-process clipboard. Calls already
        running finish on the backend they started with. */
    void SetBackend(std::shared_ptr<IClipboard> backend);

    bool Clear() override;
    bool SetData(const void* data, int size, const char* typeName) override;
    bool HasType(const char* typeName) override;
    int GetChangeCount() override;
    std::unique_ptr<IClipboardData> GetData(const char* typeName) override;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> CreateTypesIterator() override;

private:
    CClipboard();
    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;

    std::shared_ptr<IClipboard> GetBackend();

    std::mutex mMutex; // guards mBackend only; backends lock for themselves
    std::shared_ptr<IClipboard> mBackend;
};

} // namespace Velmor::System
