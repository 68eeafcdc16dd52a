#pragma once

#include "Velmor/GUI/CCursor.h"
#include "Velmor/Graphics/Images/CGraphicResourcesManager.h"
#include "Velmor/System/Sync/CCriticalSection.h"

namespace Velmor::Graphics
{
class CFontManager;
}

namespace Velmor::GUI
{

/** The resources the user interfaces of a process share: pictures by name, cursors by name. */
class IResourcesManager
{
public:
    virtual ~IResourcesManager() = default;
    virtual Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() = 0;
    /** A new cursor owned by the caller, or null. */
    virtual ICursor* GetCursor(const char* name) = 0;
    /** All: every resource; otherwise what only the manager still holds. Cursors are dropped. */
    virtual void PurgeResources(bool all) = 0;
    /** Drops what nobody else holds while over the memory budget. */
    virtual void TrimResources() = 0;
};

/** The process-wide resources. No backend knows cursors by name (only the system kinds, through
    CCursor::CreateSystemCursor), so GetCursor answers null and nothing is cached for it. */
class CResourcesManager final : public virtual IResourcesManager
{
public:
    ~CResourcesManager() override;
    /** Built on first use from any thread; lives until the module unloads. */
    static IResourcesManager& GetInstance();
    static Graphics::CFontManager& GetFontManager();

    Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() override { return mGraphics; }
    ICursor* GetCursor(const char* name) override;
    void PurgeResources(bool all) override;
    void TrimResources() override;

private:
    CResourcesManager() = default;

    Graphics::CGraphicResourcesManager mGraphics;
    System::CCriticalSection mLock;
};

/** One skin's view of the shared resources: its pictures are its own cache over the shared one,
    dropped with it, and the shared manager then lets go of what nobody else holds. */
class CResourcesManagerProxy final : public virtual IResourcesManager
{
public:
    explicit CResourcesManagerProxy(IResourcesManager& manager);
    ~CResourcesManagerProxy() override;
    CResourcesManagerProxy(const CResourcesManagerProxy&) = delete;
    CResourcesManagerProxy& operator=(const CResourcesManagerProxy&) = delete;

    Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() override { return mGraphics; }
    ICursor* GetCursor(const char* name) override { return mManager.GetCursor(name); }
    void PurgeResources(bool all) override;
    void TrimResources() override;

private:
    IResourcesManager& mManager;
    Graphics::CGraphicResourcesManagerProxy mGraphics;
};

} // namespace Velmor::GUI
