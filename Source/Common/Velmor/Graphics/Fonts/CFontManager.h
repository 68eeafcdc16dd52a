#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Graphics/Fonts/CFontDescription.h"
#include "Velmor/Graphics/Fonts/FontHelpers.h"
#include "Velmor/Graphics/Fonts/IFont.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Velmor::Graphics
{

class CFontManager;

/** A font that borrows its native font from the manager's cache, by description. */
class CSharedFont : public virtual IFont
{
public:
    explicit CSharedFont(CFontManager& manager);
    CSharedFont(CFontManager& manager, const IFontDescription& description);
    CSharedFont(const CSharedFont& other);
    ~CSharedFont() override;
    CSharedFont& operator=(const CSharedFont&) = delete;

    IFontDescription& GetDescription() override { return mDescription; }
    const IFontDescription& GetDescription() const override { return mDescription; }
    double GetPointSize(Platform::Bitmap::CBitmapContext* context) const override;
    IFont* Clone() const override;
    NativeFontRef GetNativeFont() override;
    NativeFontRef GetNativeFont() const override;
    void SetDescription(const IFont& other) override { mDescription.CopyFrom(other.GetDescription()); }
    virtual void SetDescription(const IFontDescription& description) { mDescription.CopyFrom(description); }
    virtual void SetDescription(const CSharedFont& other) { mDescription.CopyFrom(other.mDescription); }

private:
    void OnChange() { mDirty = true; }

    CFontDescription mDescription;
    CFontManager* mManager;
    NativeFontRef mNativeFont = nullptr;
    std::unique_ptr<CFontDescription> mAcquiredUnder;
    bool mDirty = true;
    Core::TCommand<CSharedFont> mChangeCommand{this, &CSharedFont::OnChange};
};

/** The process-wide cache of native fonts by description, with share counts. Lookups and
    releases are serialised by its lock; counts change atomically. */
class CFontManager
{
public:
    CFontManager();
    virtual ~CFontManager();
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    static CFontManager& GetInstance();

    /** The font stays valid until the matching ReleaseFont. */
    NativeFontRef AcquireFont(const IFontDescription& description);
    void ReleaseFont(const IFontDescription& description);
    /** The process-wide default font; callers clone it and never change it. */
    IFont& GetDefaultFont();
    const IFontDescription& GetDefaultFontDescription();
    /** Entries in the cache (for tests and diagnostics). */
    size_t GetCachedCount();

private:
    struct SEntry
    {
        bool owned = true;
        Core::CEventProvider shareEvent;
        NativeFontRef font = nullptr;
        std::atomic<int32_t> count{1};
    };
    struct SHash
    {
        size_t operator()(const CFontDescription& d) const { return static_cast<size_t>(HashFontDescription(d)); }
    };
    struct SSame
    {
        bool operator()(const CFontDescription& a, const CFontDescription& b) const { return IsSameFont(a, b); }
    };

    System::CCriticalSection mLock;
    std::unordered_map<CFontDescription, SEntry*, SHash, SSame> mEntries;
};

} // namespace Velmor::Graphics
