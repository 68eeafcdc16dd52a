/*
 * Holds the texts from which the paths object builds the user folders and the package identifier,
 * keeping them as members so the getters can hand out pointers without allocating.
 */
#pragma once

#include "Velmor/Audio/Plugin/Package/IPackageInfo.h"
#include "Velmor/Core/Text/CCharString.h"

namespace Velmor::Audio::Plugin
{

/** Maker, package and optional sub-folder names, fixed at construction. */
class CPackageInfo final : public IPackageInfo
{
public:
    CPackageInfo(const char* maker, const char* package, const char* subFolder = nullptr)
        : mMaker(maker), mPackage(package), mSubFolder(subFolder)
    {
    }

    // The pointer refers to text held by this object, so use it only while the object lives.
    const char* GetMakerName() const override { return mMaker.GetString(); }
    const char* GetPackageName() const override { return mPackage.GetString(); }
    const char* GetSubFolderName() const override { return mSubFolder.GetString(); }

private:
    Core::CCharString mMaker;
    Core::CCharString mPackage;
    Core::CCharString mSubFolder;
};

} // namespace Velmor::Audio::Plugin
