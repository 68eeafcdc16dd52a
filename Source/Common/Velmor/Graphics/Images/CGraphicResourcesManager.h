#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Images/IGraphicResourcesManager.h"
#include "Velmor/Graphics/Bitmaps/ISharedBitmap.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace Velmor::Graphics
{

/** The maps and getters shared by the process-wide manager and the per-client proxies; loading is
    left to them. Every lookup, load and insert runs under the recursive lock. */
class CGraphicResourcesManagerBase : public virtual IGraphicResourcesManager
{
public:
    CGraphicResourcesManagerBase() = default;
    ~CGraphicResourcesManagerBase() override;
    CGraphicResourcesManagerBase(const CGraphicResourcesManagerBase&) = delete;
    CGraphicResourcesManagerBase& operator=(const CGraphicResourcesManagerBase&) = delete;

    void Lock() override { mLock.Lock(); }
    void Unlock() override { mLock.Unlock(); }
    ISharedBitmap* GetMaskBitmap(const char* name, double scale) override;
    ISharedBitmap* GetAlphaMaskBitmap(const char* name, double scale) override;
    ISharedBitmap* GetImageBitmap(const char* name, bool* transparent, double scale) override;
    ISharedBitmap* GetJoinedImageBitmap(const char* name1, const char* name2, bool* transparent,
                                        double scale) override;
    I2DGraphics* CreateMaskGraphics(const char* name, double scale, double deviceScale) override;
    I2DGraphics* CreateAlphaMaskGraphics(const char* name, double scale, double deviceScale) override;
    I2DGraphics* CreateImageGraphics(const char* name, double scale, double deviceScale) override;
    I2DGraphics* CreateJoinedImageGraphics(const char* name1, const char* name2, double scale,
                                           double deviceScale) override;
    void PurgeResources(bool force) override;
    void PurgeIfOverBudget() override;
    void SetMemoryBudget(int64_t bytes) override;

    int64_t GetPictureMemory() const { return mPictureMemory; }
    int64_t GetMaskMemory() const { return mMaskMemory; }
    size_t GetPictureCount() const { return mPictures.size(); }
    size_t GetMaskCount() const { return mMasks.size(); }

protected:
    struct SKey
    {
        std::string name;
        double scale;
        bool operator==(const SKey& other) const { return scale == other.scale && name == other.name; }
    };
    struct SKeyHash
    {
        size_t operator()(const SKey& key) const;
    };
    struct SEntry
    {
        ISharedBitmap* bitmap = nullptr; // one share, or null for a failed load
        bool transparent = false;
    };
    using CMap = std::unordered_map<SKey, SEntry, SKeyHash>;

    virtual ISharedBitmap* LoadMaskBitmap(const SKey& key) = 0;
    virtual ISharedBitmap* LoadAlphaMaskBitmap(const SKey& key) = 0;
    virtual ISharedBitmap* LoadImageBitmap(const SKey& key, bool& transparent) = 0;
    virtual ISharedBitmap* LoadJoinedImageBitmap(const char* name1, const char* name2, bool& failed,
                                                 bool& transparent, double scale) = 0;

    void PurgeOwn(bool force);
    void PurgeOwnIfOverBudget();
    /** Whether a picture a budget refused is remembered as failed: a client's own cache does (its
        budget stays spent), the process-wide one does not (another skin may have room). */
    virtual bool RemembersBudgetRefusals() const { return false; }

private:
    ISharedBitmap* Insert(CMap& map, int64_t& memory, const SKey& key, ISharedBitmap* bitmap, bool transparent);
    void Purge(CMap& map, int64_t& memory, bool force);

    CMap mMasks;
    CMap mPictures;
    int64_t mPictureMemory = 0;
    int64_t mMaskMemory = 0;
    int64_t mBudget = 0;
    System::CCriticalSection mLock;
};

/** The process-wide manager: loads pictures from files. */
class CGraphicResourcesManager final : public CGraphicResourcesManagerBase
{
public:
    ~CGraphicResourcesManager() override;

protected:
    ISharedBitmap* LoadMaskBitmap(const SKey& key) override;
    ISharedBitmap* LoadAlphaMaskBitmap(const SKey& key) override;
    ISharedBitmap* LoadImageBitmap(const SKey& key, bool& transparent) override;
    ISharedBitmap* LoadJoinedImageBitmap(const char* name1, const char* name2, bool& failed, bool& transparent,
                                         double scale) override;
};

/** A client's cache over the process-wide manager; what it lacks it asks the owner for. Its
    teardown frees at once, in the owner too, what only this client used. */
class CGraphicResourcesManagerProxy final : public CGraphicResourcesManagerBase
{
public:
    /** What the decoded pictures and masks of one client (one skin) may take in all. */
    static constexpr int64_t kDefaultPictureBudget = int64_t(256) << 20;

    explicit CGraphicResourcesManagerProxy(IGraphicResourcesManager& owner) : mOwner(owner) {}
    ~CGraphicResourcesManagerProxy() override;

    /** Past the budget a picture is refused (its place stays empty) with a warning, before the
        owner decodes it when it has not yet. */
    void SetPictureBudget(int64_t bytes) { mPictureBudget = bytes; }

    void PurgeResources(bool force) override;
    void PurgeIfOverBudget() override;

protected:
    ISharedBitmap* LoadMaskBitmap(const SKey& key) override;
    ISharedBitmap* LoadAlphaMaskBitmap(const SKey& key) override;
    ISharedBitmap* LoadImageBitmap(const SKey& key, bool& transparent) override;
    ISharedBitmap* LoadJoinedImageBitmap(const char* name1, const char* name2, bool& failed, bool& transparent,
                                         double scale) override;

private:
    template <typename TLoad>
    ISharedBitmap* LoadWithinBudget(TLoad load);
    bool RemembersBudgetRefusals() const override { return true; }

    IGraphicResourcesManager& mOwner;
    int64_t mPictureBudget = kDefaultPictureBudget;
};

/** A managed picture shown at the drawable's size; fetched again when the surface's device scale
    changes. Kind 0 picture, 1 grey mask, 2 alpha mask. */
class CSharedResourceGraphics final : public C2DGraphicsBase
{
public:
    CSharedResourceGraphics(IGraphicResourcesManager& manager, ISharedBitmap* bitmap, int kind, const char* first,
                            const char* second, double scale, bool transparent);
    ~CSharedResourceGraphics() override;

    void Draw(IDrawSurface& surface) override;
    /** The point is mapped from the drawable's size to the bitmap's pixels. */
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return mBitmap == nullptr || mTransparent; }
    bool Refetch();

private:
    double mScale;
    Core::CCharString mFirst;
    Core::CCharString mSecond;
    int mKind;
    double mOpacity = 1.0;
    std::optional<double> mDeviceScale;
    ISharedBitmap* mBitmap;
    bool mTransparent;
    IGraphicResourcesManager& mManager;
};

} // namespace Velmor::Graphics
