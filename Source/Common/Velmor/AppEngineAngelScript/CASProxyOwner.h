#pragma once

#include <cstddef>
#include <vector>

namespace Velmor::AppEngineAngelScript
{

class CASProxyBase;

/** Owns the proxies of one tree of script objects (a model's, or one collection element's) and
    the memory blocks they live in. Script handles to any of them count here; the last Release
    disconnects and frees them all at once. Not thread-safe: one script thread. */
class CASProxyOwner
{
public:
    explicit CASProxyOwner(std::size_t expectedProxies);
    CASProxyOwner(const CASProxyOwner&) = delete;
    CASProxyOwner& operator=(const CASProxyOwner&) = delete;

    /** A zeroed block of that size, owned and freed by this owner. */
    void* AllocateBlock(std::size_t size);
    void AddRef() noexcept { ++mCount; }
    void Release();
    int GetCount() const noexcept { return mCount; }
    void DisconnectAll();
    void SetBuilt() noexcept { mBuilt = true; }
    bool IsBuilt() const noexcept { return mBuilt; }
    void SetRoot(void* root) noexcept { mRoot = root; }
    void* GetRoot() const noexcept { return mRoot; }

private:
    friend class CASProxyBase;
    ~CASProxyOwner();

    std::vector<CASProxyBase*> mProxies;
    int mCount = 1;
    std::vector<void*> mBlocks;
    void* mRoot = nullptr;
    bool mBuilt = false;
};

} // namespace Velmor::AppEngineAngelScript
