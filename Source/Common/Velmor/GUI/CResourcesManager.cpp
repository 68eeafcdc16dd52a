/*
 * Keeps one process-wide store of pictures and gives each proxy a cache of its own over it.
 * Purging and trimming the shared store take mLock; a proxy clears its own cache first and then
 * has the shared store drop what it alone still holds.
 */
#include "Velmor/GUI/CResourcesManager.h"

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/GUI/CGUIContext.h"
#include "Velmor/Graphics/Fonts/CFontManager.h"

namespace Velmor::GUI
{

CResourcesManager::~CResourcesManager()
{
    PurgeResources(true);
}

IResourcesManager& CResourcesManager::GetInstance()
{
    static CResourcesManager manager;
    return manager;
}

Graphics::CFontManager& CResourcesManager::GetFontManager()
{
    return Graphics::CFontManager::GetInstance();
}

ICursor* CResourcesManager::GetCursor(const char*)
{
    return nullptr;
}

void CResourcesManager::PurgeResources(bool all)
{
    Core::CAutoLock guard(mLock);
    mGraphics.PurgeResources(all);
}

void CResourcesManager::TrimResources()
{
    Core::CAutoLock guard(mLock);
    mGraphics.PurgeIfOverBudget();
}

CResourcesManagerProxy::CResourcesManagerProxy(IResourcesManager& manager)
    : mManager(manager), mGraphics(manager.GetGraphicResourcesManager())
{
}

CResourcesManagerProxy::~CResourcesManagerProxy()
{
    // The proxy's cache goes first: pictures it still holds would count as in use and survive the
    // shared purge.
    mGraphics.PurgeResources(true);
    mManager.PurgeResources(false);
}

void CResourcesManagerProxy::PurgeResources(bool all)
{
    mGraphics.PurgeResources(all);
    mManager.PurgeResources(false);
}

void CResourcesManagerProxy::TrimResources()
{
    mGraphics.PurgeIfOverBudget();
    mManager.PurgeResources(false);
}

IResourcesManager& CGUIContext::GetResources() const
{
    return CResourcesManager::GetInstance();
}

} // namespace Velmor::GUI
