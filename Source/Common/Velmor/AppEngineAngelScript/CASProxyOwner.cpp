/*
 * Keeps proxies and the blocks they live in under one count, and tears them down in order:
 * disconnect, destroy, free.
 */
#include "Velmor/AppEngineAngelScript/CASProxyOwner.h"

#include "Velmor/AppEngineAngelScript/CASProxies.h"

#include <cstdlib>

namespace Velmor::AppEngineAngelScript
{

CASProxyOwner::CASProxyOwner(std::size_t expectedProxies)
{
    mProxies.reserve(expectedProxies);
    mBlocks.reserve(expectedProxies);
}

CASProxyOwner::~CASProxyOwner()
{
    DisconnectAll();
    // Destructor only: the memory belongs to mBlocks and is freed below.
    for (CASProxyBase* proxy : mProxies)
        proxy->~CASProxyBase();
    for (void* block : mBlocks)
        std::free(block);
}

void* CASProxyOwner::AllocateBlock(std::size_t size)
{
    // calloc may return null for zero bytes, which would look like exhaustion.
    void* block = std::calloc(1, size != 0 ? size : 1);
    if (block == nullptr)
        throw std::bad_alloc();
    mBlocks.push_back(block);
    return block;
}

void CASProxyOwner::Release()
{
    // The count starts at 1, so one AddRef needs two Releases: 2, 1, 0.
    if (--mCount == 0)
        delete this;
}

void CASProxyOwner::DisconnectAll()
{
    // By index: a proxy's Disconnect may release element owners, never this one's list.
    for (std::size_t i = 0; i < mProxies.size(); ++i)
        mProxies[i]->Disconnect();
}

} // namespace Velmor::AppEngineAngelScript
