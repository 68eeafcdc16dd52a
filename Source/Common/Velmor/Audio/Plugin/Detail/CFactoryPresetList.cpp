/*
 * Gives each instance its own preset objects over a folder listing that instances with the same
 * scan result share. A scan fills a new listing, exchanges it for an equal one already kept, if
 * any, and then builds presets that point into the result. Loading a preset passes this instance's
 * loader to the shared file.
 */
#include "Velmor/Audio/Plugin/Detail/CFactoryPresetList.h"

#include "Velmor/Audio/Plugin/Detail/TSharedWhileUsed.h"
#include "Velmor/Audio/Plugin/Presets/PresetFolderScan.h"
#include "Velmor/Core/Text/TextFunctions.h"

#include <utility>

namespace Velmor::Audio::Plugin::Detail
{

namespace
{
// Order counts: items 0, 1 and 1, 0 make different folders. Counts are compared before each loop,
// so an index valid in a is valid in b.
bool SameFolders(const IFolder<int>& a, const IFolder<int>& b)
{
    if (!Core::AreStringsEqual(a.GetName(), b.GetName()))
        return false;
    const Containers::IConstVector<int>& items = a.GetItems();
    const Containers::IConstVector<int>& otherItems = b.GetItems();
    if (items.GetCount() != otherItems.GetCount())
        return false;
    for (int i = 0; i < items.GetCount(); ++i)
        if (items.GetItem(i) != otherItems.GetItem(i))
            return false;
    const Containers::IConstVector<IFolder<int>>& folders = a.GetSubFolders();
    const Containers::IConstVector<IFolder<int>>& otherFolders = b.GetSubFolders();
    if (folders.GetCount() != otherFolders.GetCount())
        return false;
    for (int i = 0; i < folders.GetCount(); ++i)
        if (!SameFolders(folders.GetItem(i), otherFolders.GetItem(i)))
            return false;
    return true;
}

bool SameListings(const CPresetListing& a, const CPresetListing& b)
{
    if (a.files.GetCount() != b.files.GetCount())
        return false;
    for (int i = 0; i < a.files.GetCount(); ++i)
    {
        const CXMLPresetFile& file = a.files.GetFile(i);
        const CXMLPresetFile& other = b.files.GetFile(i);
        if (file.GetIndex() != other.GetIndex() ||
            !Core::AreStringsEqual(file.GetPath().GetPath(), other.GetPath().GetPath()))
            return false;
    }
    return SameFolders(a.tree, b.tree);
}

} // namespace

bool CFactoryPresetList::CPreset::Load()
{
    return mFile->LoadThrough(*mOwner, nullptr);
}

CFactoryPresetList::CFactoryPresetList(const char* treeName)
{
    // An empty listing rather than null: the getters work before a scan, which also takes the
    // tree's name from here.
    auto empty = std::make_shared<CPresetListing>();
    empty->tree.SetName(treeName);
    mListing = std::move(empty);
}

void CFactoryPresetList::Scan(const char* folderPath, IPresetFileLoader& owner)
{
    auto scanned = std::make_shared<CPresetListing>();
    scanned->tree.SetName(mListing->tree.GetName());
    ScanPresetFolder(folderPath, scanned->tree, scanned->files, nullptr, 0, nullptr);
    // The presets hold plain pointers to files of the old listing, which replacing mListing may
    // free, so they go first.
    mPresets.clear();
    // Listings are alike when they hold the same files under the same tree (their paths name the
    // folder): a folder listed differently since gets a listing of its own.
    static TSharedWhileUsed<CPresetListing> listings;
    mListing = listings.Share(std::move(scanned), SameListings);
    mPresets.reserve(static_cast<size_t>(mListing->files.GetCount()));
    // Built from mListing, not from the listing just scanned, which is not the one kept when an
    // equal one already exists.
    for (int i = 0; i < mListing->files.GetCount(); ++i)
        mPresets.emplace_back(mListing->files.GetFile(i), owner);
}

} // namespace Velmor::Audio::Plugin::Detail
