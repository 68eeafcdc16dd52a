#pragma once

#include "Velmor/Audio/Plugin/Detail/CPresetList.h"
#include "Velmor/Audio/Plugin/Package/Folder.h"
#include "Velmor/Containers/IConstVector.h"

#include <memory>
#include <vector>

namespace Velmor::Audio::Plugin::Detail
{

class IPresetFileLoader;

/** A folder's listed presets and their tree. Once listed it is only read: every instance that
    lists the folder alike reads the same one, from any thread. Its files have no owner. */
struct CPresetListing
{
    CPresetList files;
    Folder<int, int> tree;
};

/** The factory presets of one instance. The listing is the one kept for every instance whose
    scan of the same folder found the same files, freed with the last of them; each preset loads
    through this instance's loader. Not thread-safe on its own: its owner guards Assign. */
class CFactoryPresetList final : public Containers::IConstVector<IPreset>
{
public:
    /** The tree's root takes treeName; the list stays empty until scanned. */
    explicit CFactoryPresetList(const char* treeName);

    /** Lists folderPath, then keeps the listing another instance already keeps when they are
        the same. owner must outlive the list. */
    void Scan(const char* folderPath, IPresetFileLoader& owner);

    int GetCount() const override { return static_cast<int>(mPresets.size()); }
    const IPreset& GetItem(int index) const override { return mPresets[static_cast<size_t>(index)]; }
    const CXMLPresetFile& GetFile(int index) const noexcept { return mListing->files.GetFile(index); }
    const CPresetList& GetFiles() const noexcept { return mListing->files; }
    const Folder<int, int>& GetTree() const noexcept { return mListing->tree; }

private:
    /** A shared file seen as a preset of this instance. */
    class CPreset final : public IPreset
    {
    public:
        CPreset(const CXMLPresetFile& file, IPresetFileLoader& owner) noexcept : mFile(&file), mOwner(&owner) {}
        const char* GetName() const override { return mFile->GetName(); }
        bool Load() override;

    private:
        const CXMLPresetFile* mFile;
        IPresetFileLoader* mOwner;
    };

    std::shared_ptr<const CPresetListing> mListing;
    std::vector<CPreset> mPresets;
};

} // namespace Velmor::Audio::Plugin::Detail
