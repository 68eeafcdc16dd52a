/*
 * Caches pictures and masks by name and scale and hands out shares of them. A Get method of the
 * base looks in its map under the lock, calls the matching Load method on a miss and normally
 * stores the result, even a null. CGraphicResourcesManager loads from files and derives scaled,
 * joined and mask bitmaps from its own cached pictures; CGraphicResourcesManagerProxy asks an
 * owner instead and limits what one client may hold. CSharedResourceGraphics draws such a bitmap
 * and fetches it again when the device scale changes. Loads re-enter the Get methods of the same
 * manager, so mLock has to be recursive.
 */
#include "Velmor/Graphics/Images/CGraphicResourcesManager.h"

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/Graphics/Bitmaps/BitmapOperations.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Images/ImageFiles.h"
#include "Velmor/Graphics/Images/SVGRendering.h"
#include "Velmor/System/Files/CPathPolicy.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace Velmor::Graphics
{

namespace
{

// Bytes of pixel data, row padding not counted: 1000 by 500 at 32 bits gives 2,000,000. A null
// counts as 0, so a remembered failure adds nothing to the totals.
int64_t MemoryOf(const ISharedBitmap* bitmap)
{
    if (bitmap == nullptr)
        return 0;
    const Core::C2DSize size = bitmap->GetSize();
    // Widened before the first multiplication, so that a large picture does not overflow int.
    return static_cast<int64_t>(size.width) * size.height * bitmap->GetBitsPerPixel() / 8;
}

bool IsEmpty(const char* name) { return name == nullptr || *name == '\0'; }

// Counted per thread, so a load on one thread never looks nested because of a load on another.
thread_local int tLoadDepth = 0;

// Loads nest (a scaled picture loads the unscaled one, a client asks its owner): what a budget
// refused anywhere inside the outermost load counts for all of them.
class CLoadScope
{
public:
    CLoadScope() noexcept
    {
        // Only the outermost load discards a refusal left over from earlier work. A nested one
        // must leave the mark alone, or the outer load would take a refusal inside it for an
        // ordinary failure.
        if (tLoadDepth++ == 0)
            (void)CPictureDecodeBudget::TakeRefusal();
    }
    ~CLoadScope() { --tLoadDepth; }
    CLoadScope(const CLoadScope&) = delete;
    CLoadScope& operator=(const CLoadScope&) = delete;
};

std::mutex gRefusedLock;
std::set<std::string>* gRefusedNames = nullptr; // made on the first refusal, kept for the process

// A picture a budget refused; the first time for its name the refusal is logged.
bool RefusedByBudget(const ISharedBitmap* loaded, const char* name)
{
    // Both conditions matter: a null without a refusal is a plain load failure, and a bitmap that
    // did arrive is usable whatever was refused on the way.
    if (loaded != nullptr || !CPictureDecodeBudget::WasRefused())
        return false;
    {
        std::lock_guard<std::mutex> guard(gRefusedLock);
        if (gRefusedNames == nullptr)
            gRefusedNames = new std::set<std::string>;
        // The name was logged before, but the picture still counts as refused, so only the message
        // is skipped.
        if (!gRefusedNames->insert(name).second)
            return true;
    }
    // Logged after the guard's block has ended, so gRefusedLock is not held during the call. The
    // shift turns bytes into whole MiB: 67108864 becomes 64.
    System::CPathPolicy::LogRefusal(nullptr, std::string("Picture '") + name +
                                                 "' refused: the skin's pictures would take more than " +
                                                 std::to_string(CPictureDecodeBudget::GetCurrentLimit() >> 20) + " MiB");
    return true;
}

} // namespace

/** A share of the owner's bitmap seen by one client; its own shares are counted on the main thread,
    and the last one releases the owner's share. */
class CSharedBitmapProxy final : public virtual ISharedBitmap
{
public:
    // Takes over the caller's share of target; the record starts with this proxy as its single
    // share.
    explicit CSharedBitmapProxy(ISharedBitmap* target) : mRecord(new SRecord{{}, target, 1}) {}
    // The count drops before the notification, so listeners see the new value, and the record is
    // deleted after it, because the event lives inside the record.
    ~CSharedBitmapProxy() override
    {
        --mRecord->count;
        mRecord->shareEvent.Notify();
        if (mRecord->count == 0)
        {
            delete mRecord->target;
            delete mRecord;
        }
    }
    CSharedBitmapProxy(const CSharedBitmapProxy&) = delete;
    CSharedBitmapProxy& operator=(const CSharedBitmapProxy&) = delete;

    Platform::Bitmap::CBitmapContext* GetNativeHandle() const override { return mRecord->target->GetNativeHandle(); }
    Core::C2DSize GetSize() const override { return mRecord->target->GetSize(); }
    int GetBitsPerPixel() const override { return mRecord->target->GetBitsPerPixel(); }
    // The target pointer is not const, so a plain call would pick the writable overload; the cast
    // selects the const one. CreateDrawSurface and CreatePixelAccess do the same.
    const void* GetPixels() const override { return static_cast<const IBitmap*>(mRecord->target)->GetPixels(); }
    void* GetPixels() override { return mRecord->target->GetPixels(); }
    IDrawSurface* CreateDrawSurface() const override
    {
        return static_cast<const IBitmap*>(mRecord->target)->CreateDrawSurface();
    }
    IDrawSurface* CreateDrawSurface() override { return mRecord->target->CreateDrawSurface(); }
    void Clear() override { mRecord->target->Clear(); }
    ISharedImage* CreateImage() const override { return mRecord->target->CreateImage(); }
    const IRGBPixelAccess* CreatePixelAccess() const override
    {
        return static_cast<const IBitmap*>(mRecord->target)->CreatePixelAccess();
    }
    IRGBPixelAccess* CreatePixelAccess() override { return mRecord->target->CreatePixelAccess(); }
    // The new proxy joins the same record, so the owner's bitmap gains no share however many the
    // client makes.
    ISharedBitmap* Share() override
    {
        ++mRecord->count;
        mRecord->shareEvent.Notify();
        return new CSharedBitmapProxy(mRecord);
    }
    const ISharedBitmap* Share() const override { return const_cast<CSharedBitmapProxy*>(this)->Share(); }
    // Counts this client's shares only. The client's Purge relies on that: a value of 1 means its
    // cache alone still holds the bitmap, whatever the owner and other clients hold.
    int GetShareCount() const override { return mRecord->count; }

private:
    // Shared by the proxies of one bitmap and deleted by the last of them.
    struct SRecord
    {
        Core::CEventProvider shareEvent;
        ISharedBitmap* target;
        int count;
    };
    explicit CSharedBitmapProxy(SRecord* record) : mRecord(record) {}
    SRecord* mRecord;
};

namespace
{

// Passes a null on, so that a failed load stays recognisable as one; otherwise the proxy takes
// over the share.
ISharedBitmap* Wrap(ISharedBitmap* target) { return target != nullptr ? new CSharedBitmapProxy(target) : nullptr; }

} // namespace

// ---- base

size_t CGraphicResourcesManagerBase::SKeyHash::operator()(const SKey& key) const
{
    // FNV-1a over the bytes of the name, then mixed with the scale, because one name is cached
    // separately at each scale.
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : key.name)
    {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return static_cast<size_t>(h ^ std::hash<double>()(key.scale));
}

CGraphicResourcesManagerBase::~CGraphicResourcesManagerBase() { PurgeOwn(true); }

// The map keeps a share of its own and the caller receives the original one. A null is stored too,
// which keeps a failing name from being loaded again on each request. The key must not be in the
// map yet, since emplace would leave the old entry in place; the Get methods look it up first.
ISharedBitmap* CGraphicResourcesManagerBase::Insert(CMap& map, int64_t& memory, const SKey& key, ISharedBitmap* bitmap,
                                                    bool transparent)
{
    SEntry entry{bitmap != nullptr ? bitmap->Share() : nullptr, transparent};
    memory += MemoryOf(entry.bitmap);
    map.emplace(key, entry);
    return bitmap;
}

ISharedBitmap* CGraphicResourcesManagerBase::GetMaskBitmap(const char* name, double scale)
{
    if (IsEmpty(name))
        return nullptr;
    Core::CAutoLock guard(mLock);
    const SKey key{name, scale};
    // An entry with a null bitmap is a remembered failure and answers without another load.
    if (const auto it = mMasks.find(key); it != mMasks.end())
        return it->second.bitmap != nullptr ? it->second.bitmap->Share() : nullptr;
    const CLoadScope scope;
    ISharedBitmap* mask = LoadMaskBitmap(key);
    // A refusal depends on the room left at that moment, so it is cached as a failure only by a
    // manager that remembers refusals. Otherwise the next request tries again.
    if (RefusedByBudget(mask, name) && !RemembersBudgetRefusals())
        return nullptr;
    return Insert(mMasks, mMaskMemory, key, mask, false);
}

ISharedBitmap* CGraphicResourcesManagerBase::GetAlphaMaskBitmap(const char* name, double scale)
{
    if (IsEmpty(name))
        return nullptr;
    Core::CAutoLock guard(mLock);
    // Alpha masks share mMasks with the plain masks, and the suffix keeps the two apart:
    // "knob.png" is stored as "knob.png:alpha". The loader below still gets the bare name.
    const SKey key{std::string(name) + ":alpha", scale};
    if (const auto it = mMasks.find(key); it != mMasks.end())
        return it->second.bitmap != nullptr ? it->second.bitmap->Share() : nullptr;
    const CLoadScope scope;
    ISharedBitmap* mask = LoadAlphaMaskBitmap(SKey{name, scale});
    if (RefusedByBudget(mask, name) && !RemembersBudgetRefusals())
        return nullptr;
    return Insert(mMasks, mMaskMemory, key, mask, false);
}

ISharedBitmap* CGraphicResourcesManagerBase::GetImageBitmap(const char* name, bool* transparent, double scale)
{
    // Set before the early returns, so the caller's flag is defined even when no bitmap comes
    // back.
    if (transparent != nullptr)
        *transparent = false;
    if (IsEmpty(name))
        return nullptr;
    Core::CAutoLock guard(mLock);
    const SKey key{name, scale};
    if (const auto it = mPictures.find(key); it != mPictures.end())
    {
        if (transparent != nullptr)
            *transparent = it->second.transparent;
        return it->second.bitmap != nullptr ? it->second.bitmap->Share() : nullptr;
    }
    bool loadedTransparent = false;
    const CLoadScope scope;
    ISharedBitmap* bitmap = LoadImageBitmap(key, loadedTransparent);
    if (transparent != nullptr)
        *transparent = loadedTransparent;
    // Refused by the asking skin's budget, not failed: another skin may still load it.
    if (RefusedByBudget(bitmap, name) && !RemembersBudgetRefusals())
        return nullptr;
    return Insert(mPictures, mPictureMemory, key, bitmap, loadedTransparent);
}

ISharedBitmap* CGraphicResourcesManagerBase::GetJoinedImageBitmap(const char* name1, const char* name2,
                                                                  bool* transparent, double scale)
{
    // Without a second name this is an ordinary picture, cached under its plain key.
    // CSharedResourceGraphics::Refetch relies on it for pictures that have no mask.
    if (IsEmpty(name2))
        return GetImageBitmap(name1, transparent, scale);
    if (transparent != nullptr)
        *transparent = false;
    if (IsEmpty(name1))
        return nullptr;
    Core::CAutoLock guard(mLock);
    // Joined pictures live in the same map as single ones, under a key such as "a.png<+>b.png".
    const SKey key{std::string(name1) + "<+>" + name2, scale};
    if (const auto it = mPictures.find(key); it != mPictures.end())
    {
        if (transparent != nullptr)
            *transparent = it->second.transparent;
        return it->second.bitmap != nullptr ? it->second.bitmap->Share() : nullptr;
    }
    bool failed = false, loadedTransparent = false;
    const CLoadScope scope;
    ISharedBitmap* bitmap = LoadJoinedImageBitmap(name1, name2, failed, loadedTransparent, scale);
    if (transparent != nullptr)
        *transparent = loadedTransparent;
    // After a failure bitmap may be the first picture without its mask. It goes to the caller
    // uncached, so a later request tries the mask again.
    if (failed || (RefusedByBudget(bitmap, name1) && !RemembersBudgetRefusals()))
        return bitmap;
    return Insert(mPictures, mPictureMemory, key, bitmap, loadedTransparent);
}

I2DGraphics* CGraphicResourcesManagerBase::CreateMaskGraphics(const char* name, double scale, double deviceScale)
{
    // The bitmap is fetched for the device, but the drawable is told the logical scale only: 1.5
    // on a device scale of 2 fetches at 3.0 and passes on 1.5. Refetch multiplies by the device
    // scale itself, so passing the product would apply it twice. The drawable takes over the
    // share.
    ISharedBitmap* bitmap = GetMaskBitmap(name, scale * deviceScale);
    return bitmap != nullptr ? new CSharedResourceGraphics(*this, bitmap, 1, name, nullptr, scale, false) : nullptr;
}

I2DGraphics* CGraphicResourcesManagerBase::CreateAlphaMaskGraphics(const char* name, double scale, double deviceScale)
{
    ISharedBitmap* bitmap = GetAlphaMaskBitmap(name, scale * deviceScale);
    return bitmap != nullptr ? new CSharedResourceGraphics(*this, bitmap, 2, name, nullptr, scale, false) : nullptr;
}

I2DGraphics* CGraphicResourcesManagerBase::CreateImageGraphics(const char* name, double scale, double deviceScale)
{
    bool transparent = false;
    ISharedBitmap* bitmap = GetImageBitmap(name, &transparent, scale * deviceScale);
    return bitmap != nullptr ? new CSharedResourceGraphics(*this, bitmap, 0, name, nullptr, scale, transparent)
                             : nullptr;
}

I2DGraphics* CGraphicResourcesManagerBase::CreateJoinedImageGraphics(const char* name1, const char* name2,
                                                                     double scale, double deviceScale)
{
    bool transparent = false;
    ISharedBitmap* bitmap = GetJoinedImageBitmap(name1, name2, &transparent, scale * deviceScale);
    return bitmap != nullptr ? new CSharedResourceGraphics(*this, bitmap, 0, name1, name2, scale, transparent)
                             : nullptr;
}

// Without force, an entry goes only when the cache holds the last share, so bitmaps in use stay
// cached. Remembered failures stay as well and are forgotten only by a forced purge, after which
// their names are loaded afresh.
void CGraphicResourcesManagerBase::Purge(CMap& map, int64_t& memory, bool force)
{
    for (auto it = map.begin(); it != map.end();)
    {
        ISharedBitmap* bitmap = it->second.bitmap;
        if (force || (bitmap != nullptr && bitmap->GetShareCount() == 1))
        {
            // The size has to be read before the bitmap is deleted.
            memory -= MemoryOf(bitmap);
            delete bitmap;
            it = map.erase(it);
        }
        else
            ++it;
    }
    if (force)
        memory = 0;
}

void CGraphicResourcesManagerBase::PurgeOwn(bool force)
{
    Core::CAutoLock guard(mLock);
    Purge(mMasks, mMaskMemory, force);
    Purge(mPictures, mPictureMemory, force);
}

// Masks and pictures count against one budget. The total can remain above it afterwards, because
// bitmaps still shared elsewhere are kept.
void CGraphicResourcesManagerBase::PurgeOwnIfOverBudget()
{
    Core::CAutoLock guard(mLock);
    if (mMaskMemory + mPictureMemory > mBudget)
        PurgeOwn(false);
}

void CGraphicResourcesManagerBase::PurgeResources(bool force) { PurgeOwn(force); }

void CGraphicResourcesManagerBase::PurgeIfOverBudget() { PurgeOwnIfOverBudget(); }

// Only stores the limit; nothing is released until the next PurgeIfOverBudget.
void CGraphicResourcesManagerBase::SetMemoryBudget(int64_t bytes)
{
    Core::CAutoLock guard(mLock);
    mBudget = bytes;
}

// ---- the process-wide manager

CGraphicResourcesManager::~CGraphicResourcesManager() { PurgeOwn(true); }

ISharedBitmap* CGraphicResourcesManager::LoadImageBitmap(const SKey& key, bool& transparent)
{
    transparent = false;
    if (key.scale == 1.0)
    {
        BitmapContextRef context = LoadImageFile(key.name.c_str(), &transparent);
        return context != nullptr ? new CSharedBitmap(context) : nullptr;
    }
    // Case-sensitive, from the file name only: "skins/v1.2/knob" is no SVG file.
    const char* name = std::strrchr(key.name.c_str(), '/');
    // Cutting at the last slash first keeps a dot in a directory from being taken for an
    // extension: "skins/v1.2/knob" leaves "knob", which has no dot.
    name = name != nullptr ? name + 1 : key.name.c_str();
    const char* dot = std::strrchr(name, '.');
    if (dot != nullptr && std::strcmp(dot, ".svg") == 0)
    {
        // Vector files are rendered directly at the wanted scale instead of stretching the pixels
        // of the unscaled picture.
        BitmapContextRef context = RenderSVGFileToBitmap(key.name.c_str(), &transparent, key.scale);
        return context != nullptr ? new CSharedBitmap(context) : nullptr;
    }
    // Goes through the cache, so the unscaled picture is decoded once and serves the other scales
    // too. The share taken here is released on return, and the cache keeps its own.
    std::unique_ptr<ISharedBitmap> unscaled(GetImageBitmap(key.name.c_str(), &transparent, 1.0));
    return unscaled != nullptr ? CreateScaledBitmap(*unscaled, key.scale) : nullptr;
}

ISharedBitmap* CGraphicResourcesManager::LoadMaskBitmap(const SKey& key)
{
    bool transparent = false;
    std::unique_ptr<ISharedBitmap> picture(GetImageBitmap(key.name.c_str(), &transparent, key.scale));
    if (picture == nullptr)
        return nullptr;
    auto* mask = new CDIBBitmap(picture->GetSize(), 1);
    DrawBitmapInto(*picture, *mask, Core::C2DPoint());
    return mask;
}

ISharedBitmap* CGraphicResourcesManager::LoadAlphaMaskBitmap(const SKey& key)
{
    bool transparent = false;
    std::unique_ptr<ISharedBitmap> picture(GetImageBitmap(key.name.c_str(), &transparent, key.scale));
    // An opaque picture has no alpha mask, and the resulting null is cached like any other answer.
    return picture != nullptr && transparent ? CreateAlphaMask(*picture) : nullptr;
}

ISharedBitmap* CGraphicResourcesManager::LoadJoinedImageBitmap(const char* name1, const char* name2, bool& failed,
                                                               bool& transparent, double scale)
{
    failed = false;
    transparent = false;
    ISharedBitmap* first = GetImageBitmap(name1, &transparent, scale);
    // Here failed stays false, so a missing first picture is remembered as a null, unlike a
    // missing second one.
    if (first == nullptr)
        return nullptr;
    std::unique_ptr<ISharedBitmap> second(GetImageBitmap(name2, nullptr, scale));
    if (second == nullptr)
    {
        failed = true;
        return first;
    }
    ISharedBitmap* joined = JoinImageWithMask(*first, *second);
    // The joined bitmap replaces the first picture, whose share is released by hand; the second
    // one's goes with its unique_ptr.
    delete first;
    transparent = true;
    return joined;
}

// ---- the client proxy

CGraphicResourcesManagerProxy::~CGraphicResourcesManagerProxy() { PurgeResources(true); }

// The client's lock is taken before the owner's, as in PurgeIfOverBudget; taking them the other
// way round elsewhere could deadlock. The client's entries go first, because that gives up shares
// of the owner's bitmaps, which the owner can then drop. The owner is never forced, since other
// clients may share its cache.
void CGraphicResourcesManagerProxy::PurgeResources(bool force)
{
    Core::CAutoLock own(*this);
    Core::CAutoLock owner(mOwner);
    PurgeOwn(force);
    mOwner.PurgeResources(false);
}

void CGraphicResourcesManagerProxy::PurgeIfOverBudget()
{
    Core::CAutoLock own(*this);
    Core::CAutoLock owner(mOwner);
    PurgeOwnIfOverBudget();
    // Runs even when this client is within its budget, so the owner sheds its unused bitmaps on
    // each call.
    mOwner.PurgeResources(false);
}

template <typename TLoad>
ISharedBitmap* CGraphicResourcesManagerProxy::LoadWithinBudget(TLoad load)
{
    // Can be negative when the client already holds more than its budget, hence the clamp to 0
    // below. With 64 MiB allowed and 60 held, 4 MiB are left, and a 1500 by 1000 picture at 32
    // bits (6,000,000 bytes) is refused.
    const int64_t left = mPictureBudget - GetPictureMemory() - GetMaskMemory();
    ISharedBitmap* bitmap = nullptr;
    {
        CPictureDecodeBudget budget(left > 0 ? left : 0);
        bitmap = load();
        // Already decoded for another client: it counts here all the same.
        if (bitmap != nullptr && MemoryOf(bitmap) > left)
        {
            delete bitmap;
            bitmap = nullptr;
            // A bare null would look like a broken file. The mark is read by RefusedByBudget once
            // control is back in the Get method.
            CPictureDecodeBudget::MarkRefused();
        }
    }
    return bitmap;
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadMaskBitmap(const SKey& key)
{
    // Wrapped so that the client counts its own shares, apart from those of the owner's cache and
    // of other clients.
    return LoadWithinBudget([&] { return Wrap(mOwner.GetMaskBitmap(key.name.c_str(), key.scale)); });
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadAlphaMaskBitmap(const SKey& key)
{
    return LoadWithinBudget([&] { return mOwner.GetAlphaMaskBitmap(key.name.c_str(), key.scale); });
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadImageBitmap(const SKey& key, bool& transparent)
{
    return LoadWithinBudget([&] { return Wrap(mOwner.GetImageBitmap(key.name.c_str(), &transparent, key.scale)); });
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadJoinedImageBitmap(const char* name1, const char* name2, bool& failed,
                                                                    bool& transparent, double scale)
{
    failed = false;
    return LoadWithinBudget([&] { return Wrap(mOwner.GetJoinedImageBitmap(name1, name2, &transparent, scale)); });
}

// ---- the drawable

CSharedResourceGraphics::CSharedResourceGraphics(IGraphicResourcesManager& manager, ISharedBitmap* bitmap, int kind,
                                                 const char* first, const char* second, double scale, bool transparent)
    : mScale(scale), mFirst(first), mSecond(second != nullptr ? second : ""), mKind(kind), mBitmap(bitmap),
      mTransparent(transparent), mManager(manager)
{
}

// Gives back this drawable's share; the cache's own is not touched.
CSharedResourceGraphics::~CSharedResourceGraphics() { delete mBitmap; }

// Fetches by the stored names at the logical scale times the device scale, taken as 1.0 until the
// first Draw. The old share is released only after the new bitmap has arrived. If the fetch fails,
// the drawable is left empty, and Draw and HitTest then return early.
bool CSharedResourceGraphics::Refetch()
{
    const double scale = mScale * mDeviceScale.value_or(1.0);
    ISharedBitmap* bitmap = nullptr;
    switch (mKind)
    {
    case 0:
        // Covers single pictures too: their second name is empty, which GetJoinedImageBitmap
        // treats as no mask.
        bitmap = mManager.GetJoinedImageBitmap(mFirst.GetString(), mSecond.GetString(), &mTransparent, scale);
        break;
    case 1:
        bitmap = mManager.GetMaskBitmap(mFirst.GetString(), scale);
        mTransparent = true;
        break;
    default:
        bitmap = mManager.GetAlphaMaskBitmap(mFirst.GetString(), scale);
        mTransparent = true;
        break;
    }
    delete mBitmap;
    mBitmap = bitmap;
    return mBitmap != nullptr;
}

void CSharedResourceGraphics::Draw(IDrawSurface& surface)
{
    if (mBitmap == nullptr)
        return;
    double x = 0, y = 0;
    surface.GetDeviceScale(x, y);
    // True on the first Draw and whenever the horizontal device scale changes. Moving from a scale
    // of 1 to 2 with mScale 1.5 fetches at 3.0 instead of 1.5.
    if (!mDeviceScale.has_value() || *mDeviceScale != x)
    {
        mDeviceScale = x;
        if (!Refetch())
            return;
    }
    // The whole bitmap is fitted into mSize, so a higher device scale adds detail without changing
    // the size on the surface.
    DrawBitmap(surface, *mBitmap, Core::C2DRectangle(Core::C2DPoint(), mBitmap->GetSize()),
               Core::C2DRectangle(Core::C2DPoint(), mSize), kFilterBilinear, mOpacity);
}

bool CSharedResourceGraphics::HitTest(const Core::C2DPoint& point)
{
    if (mBitmap == nullptr)
        return false;
    const Core::C2DSize bitmapSize = mBitmap->GetSize();
    // The bitmap is fetched at scale × device scale but drawn at the drawable's size.
    Core::C2DPoint pixel = point;
    // With a drawable 50 wide and a bitmap 100 wide, x = 10 reads pixel 20. Floor matters just
    // outside the left or top edge: -0.5 becomes -1 and is rejected below, where a plain cast
    // would give 0 and a hit.
    if (mSize.width > 0 && mSize.height > 0)
        pixel = Core::C2DPoint(static_cast<int>(std::floor(static_cast<double>(point.x) * bitmapSize.width / mSize.width)),
                               static_cast<int>(std::floor(static_cast<double>(point.y) * bitmapSize.height / mSize.height)));
    if (pixel.x < 0 || pixel.y < 0 || pixel.x >= bitmapSize.width || pixel.y >= bitmapSize.height)
        return false;
    const SRGBColor c = GetPixelColor(*mBitmap, pixel);
    // Brightness decides the hit, with green weighted double: a grey of 51 gives exactly 0.2 and
    // misses, 52 hits. Dark parts of a picture therefore let the point through.
    return (c.r + 2 * c.g + c.b) / 4 / 255.0 > 0.2;
}

bool CSharedResourceGraphics::SetOpacity(double opacity)
{
    mOpacity = opacity;
    return true;
}

} // namespace Velmor::Graphics
