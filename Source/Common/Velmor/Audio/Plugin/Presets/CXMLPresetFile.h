#pragma once

#include "Velmor/Audio/Plugin/Presets/IPreset.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/System/Files/CFilePath.h"

namespace Velmor::Audio::Plugin
{

namespace Detail
{
class IPresetFileLoader;
}

/** One listed ".preset" file: its absolute path, its name (the file name without extension) and
    its global index. Loading goes to its owner, which must outlive it. */
class CXMLPresetFile final : public IPreset
{
public:
    CXMLPresetFile() = default;

    const char* GetName() const override { return mName.GetString(); }
    /** Loads it as a preset ("ApplicativeContext" "Preset"). */
    bool Load() override { return LoadWithContext(nullptr); }
    /** context null means "Preset". False without an owner or when the file cannot be read. */
    bool LoadWithContext(const char* context);
    /** The same through a loader of the caller's: a file shared by instances has no owner. */
    bool LoadThrough(Detail::IPresetFileLoader& loader, const char* context) const;

    void SetOwner(Detail::IPresetFileLoader* owner) noexcept { mOwner = owner; }
    /** Stores both; the name becomes the path's file name without extension. */
    void SetFile(int index, const char* path);
    const System::CFilePath& GetPath() const noexcept { return mPath; }
    int GetIndex() const noexcept { return mIndex; }

private:
    System::CFilePath mPath;
    Core::CCharString mName;
    int mIndex = -1;
    Detail::IPresetFileLoader* mOwner = nullptr;
};

} // namespace Velmor::Audio::Plugin
