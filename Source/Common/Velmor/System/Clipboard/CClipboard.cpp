/*
 * Forwards clipboard calls to a replaceable backend. Each call takes its own shared reference
 * through GetBackend and runs without mMutex, so a slow backend does not hold up SetBackend.
 */
#include "Velmor/System/Clipboard/CClipboard.h"

#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include <utility>

namespace Velmor::System
{

CClipboard& CClipboard::GetInstance()
{
    static CClipboard instance;
    return instance;
}

CClipboard::CClipboard() : mBackend(std::make_shared<CMemoryClipboard>())
{
}

void CClipboard::SetBackend(std::shared_ptr<IClipboard> backend)
{
    // Keeps mBackend non-null, which the forwarding methods rely on when they dereference it
    // unchecked.
    if (!backend)
        backend = std::make_shared<CMemoryClipboard>();
    std::shared_ptr<IClipboard> previous;
    {
        std::lock_guard lock(mMutex);
        previous = std::exchange(mBackend, std::move(backend));
    }
    // previous goes away here, outside the lock, once no running call holds it.
}

std::shared_ptr<IClipboard> CClipboard::GetBackend()
{
    std::lock_guard lock(mMutex);
    return mBackend;
}

bool CClipboard::Clear()
{
    // The temporary shared pointer lives to the end of the statement, so a backend replaced
    // meanwhile survives until the call returns.
    return GetBackend()->Clear();
}

bool CClipboard::SetData(const void* data, int size, const char* typeName)
{
    return GetBackend()->SetData(data, size, typeName);
}

bool CClipboard::HasType(const char* typeName)
{
    return GetBackend()->HasType(typeName);
}

int CClipboard::GetChangeCount()
{
    // The count is the backend's own: installing a fresh in-process clipboard can take it from 5
    // back to 0.
    return GetBackend()->GetChangeCount();
}

std::unique_ptr<IClipboardData> CClipboard::GetData(const char* typeName)
{
    return GetBackend()->GetData(typeName);
}

std::unique_ptr<Containers::IConstValueIterator<const char*>> CClipboard::CreateTypesIterator()
{
    return GetBackend()->CreateTypesIterator();
}

} // namespace Velmor::System
