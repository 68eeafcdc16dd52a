/*
 * Keeps each preset file in its own heap allocation and hands out references by position, so a
 * reference from Add or GetFile stays valid while more files are added.
 */
#pragma once

#include "Velmor/Audio/Plugin/Presets/CXMLPresetFile.h"
#include "Velmor/Containers/IConstVector.h"

#include <memory>
#include <vector>

namespace Velmor::Audio::Plugin::Detail
{

/** The listed preset files of one root folder, in scan order. */
class CPresetList final : public Containers::IConstVector<IPreset>
{
public:
    int GetCount() const override { return static_cast<int>(mFiles.size()); }
    // The index is not checked; callers keep it from 0 to GetCount() - 1.
    const IPreset& GetItem(int index) const override { return *mFiles[static_cast<size_t>(index)]; }
    CXMLPresetFile& GetFile(int index) noexcept { return *mFiles[static_cast<size_t>(index)]; }
    const CXMLPresetFile& GetFile(int index) const noexcept { return *mFiles[static_cast<size_t>(index)]; }
    CXMLPresetFile& Add()
    {
        mFiles.push_back(std::make_unique<CXMLPresetFile>());
        return *mFiles.back();
    }
    // Destroys the files, so pointers and references taken earlier must be dropped or chosen
    // again.
    void Clear() noexcept { mFiles.clear(); }

private:
    std::vector<std::unique_ptr<CXMLPresetFile>> mFiles;
};

} // namespace Velmor::Audio::Plugin::Detail
