/*
 * Turns font descriptions into native fonts, on first use and again after a change. A CFont
 * creates and owns its native font, while a CSharedFont borrows one from the CFontManager, which
 * keeps one counted entry per description. A description change marks a CFont dirty through its
 * listener, and the next GetNativeFont does the work. Manager lookups run under its lock, and each
 * font acquired has to be released under the description it was acquired with.
 */
#include "Velmor/Graphics/Fonts/CFont.h"

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/Graphics/Fonts/CFontManager.h"

namespace Velmor::Graphics
{

// ---- CFont

CFont::CFont() { mDescription.GetChangeEvent().AddListener(mChangeCommand); }

CFont::CFont(const IFontDescription& description)
{
    // Copied before the listener is attached; no notification is needed because mDirty starts out
    // true.
    mDescription.CopyFrom(description);
    mDescription.GetChangeEvent().AddListener(mChangeCommand);
}

CFont::CFont(NativeFontRef nativeFont)
{
    mDescription.GetChangeEvent().AddListener(mChangeCommand);
    SetNativeFont(nativeFont);
}

CFont::~CFont()
{
    ReleaseNativeFont(mNativeFont);
    mDescription.GetChangeEvent().PurgeListener(&mChangeCommand);
}

// May create the native font as a side effect; answers 0 when there is none.
double CFont::GetPointSize(Platform::Bitmap::CBitmapContext* context) const
{
    NativeFontRef font = GetNativeFont();
    return font != nullptr ? GetNativeFontSize(font, context) : 0.0;
}

IFont* CFont::Clone() const { return new CFont(mDescription); }

NativeFontRef CFont::GetNativeFont()
{
    if (mDirty)
    {
        ReleaseNativeFont(mNativeFont);
        mNativeFont = CreateNativeFont(mDescription);
        mDirty = false;
    }
    return mNativeFont;
}

// The const overload also creates the font when dirty, so a const call can write to the object.
// Threads sharing one CFont need a lock of their own.
NativeFontRef CFont::GetNativeFont() const { return const_cast<CFont*>(this)->GetNativeFont(); }

void CFont::SetNativeFont(NativeFontRef font)
{
    ReleaseNativeFont(mNativeFont);
    mNativeFont = font;
    if (font != nullptr)
        FillFontDescription(font, mDescription);
    else
        mDescription.CopyFrom(CFontDescription());
    // Must come last: filling the description notifies OnChange, which sets mDirty, and the next
    // GetNativeFont would then replace the font just handed over.
    mDirty = false;
}

NativeFontRef CFont::DetachNativeFont()
{
    NativeFontRef font = GetNativeFont();
    // mDirty stays false, so GetNativeFont answers null from here on until the description
    // changes. The destructor no longer releases the detached font.
    mNativeFont = nullptr;
    return font;
}

// ---- CSharedFont

CSharedFont::CSharedFont(CFontManager& manager) : mManager(&manager)
{
    mDescription.GetChangeEvent().AddListener(mChangeCommand);
}

CSharedFont::CSharedFont(CFontManager& manager, const IFontDescription& description) : mManager(&manager)
{
    mDescription.CopyFrom(description);
    mDescription.GetChangeEvent().AddListener(mChangeCommand);
}

// Takes description and manager but not the native font of other, so each object gives back only
// what it acquired itself.
CSharedFont::CSharedFont(const CSharedFont& other)
    : IFont(), mDescription(other.mDescription), mManager(other.mManager)
{
    mDescription.GetChangeEvent().AddListener(mChangeCommand);
}

CSharedFont::~CSharedFont()
{
    if (mNativeFont != nullptr && mAcquiredUnder != nullptr)
        mManager->ReleaseFont(*mAcquiredUnder);
    mDescription.GetChangeEvent().PurgeListener(&mChangeCommand);
}

double CSharedFont::GetPointSize(Platform::Bitmap::CBitmapContext* context) const
{
    NativeFontRef font = GetNativeFont();
    return font != nullptr ? GetNativeFontSize(font, context) : 0.0;
}

IFont* CSharedFont::Clone() const { return new CSharedFont(*mManager, mDescription); }

NativeFontRef CSharedFont::GetNativeFont()
{
    if (mDirty)
    {
        if (mAcquiredUnder != nullptr)
        {
            // mDescription already holds the new values here, so the old entry can only be found
            // through the copy kept when it was acquired.
            mManager->ReleaseFont(*mAcquiredUnder);
            mAcquiredUnder.reset();
        }
        mNativeFont = mManager->AcquireFont(mDescription);
        mAcquiredUnder = std::make_unique<CFontDescription>(mDescription);
        mDirty = false;
    }
    return mNativeFont;
}

NativeFontRef CSharedFont::GetNativeFont() const { return const_cast<CSharedFont*>(this)->GetNativeFont(); }

// ---- CFontManager

CFontManager::CFontManager() : mEntries(16)
{
    mEntries.max_load_factor(1.0f);
}

CFontManager::~CFontManager()
{
    for (auto& [description, entry] : mEntries)
    {
        if (entry->owned)
            ReleaseNativeFont(entry->font);
        delete entry;
    }
}

CFontManager& CFontManager::GetInstance()
{
    static CFontManager manager;
    return manager;
}

// Answers the cached font and raises its count, or creates font and entry. The lock spans search
// and insertion, so two threads cannot both add the same description.
NativeFontRef CFontManager::AcquireFont(const IFontDescription& description)
{
    Core::CAutoLock guard(mLock);
    CFontDescription key;
    key.CopyFrom(description);
    const auto it = mEntries.find(key);
    if (it != mEntries.end())
    {
        it->second->count.fetch_add(1, std::memory_order_seq_cst);
        it->second->shareEvent.Notify();
        return it->second->font;
    }
    CFont temporary(description);
    auto* entry = new SEntry;
    // Detaching leaves the temporary with nothing to release, and the native font passes to the
    // entry.
    entry->font = temporary.DetachNativeFont();
    mEntries.emplace(key, entry);
    return entry->font;
}

void CFontManager::ReleaseFont(const IFontDescription& description)
{
    Core::CAutoLock guard(mLock);
    CFontDescription key;
    key.CopyFrom(description);
    const auto it = mEntries.find(key);
    // A description without an entry is ignored.
    if (it == mEntries.end())
        return;
    SEntry* entry = it->second;
    // The last user's entry leaves the map before it is deleted, so no later search meets a
    // dangling pointer. With a count of 2 the entry stays and drops to 1; the next release erases
    // and deletes it.
    if (entry->count.load() == 1)
        mEntries.erase(it);
    if (entry->count.fetch_sub(1, std::memory_order_seq_cst) == 1)
    {
        if (entry->owned)
            ReleaseNativeFont(entry->font);
        delete entry;
    }
}

IFont& CFontManager::GetDefaultFont()
{
    CFontManager& manager = GetInstance();
    // An object, not a pointer never freed: a module unloaded by its host (a plug-in) leaves
    // nothing behind. The manager, made first, outlives it.
    static CSharedFont font(manager, CFont(GetDefaultNativeFont()).GetDescription());
    // Acquires the native font during the first call; the language runs this initialiser once,
    // even when several threads arrive together.
    static const bool resolved = font.GetNativeFont() != nullptr;
    (void)resolved;
    return font;
}

const IFontDescription& CFontManager::GetDefaultFontDescription() { return GetDefaultFont().GetDescription(); }

size_t CFontManager::GetCachedCount()
{
    Core::CAutoLock guard(mLock);
    return mEntries.size();
}

} // namespace Velmor::Graphics
