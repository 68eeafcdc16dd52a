#pragma once

namespace Velmor::Audio::Plugin
{

/** The names the package's user folders are made of; texts are "" when empty, owned by the
    object. */
class IPackageInfo
{
public:
    virtual const char* GetMakerName() const = 0;
    virtual const char* GetPackageName() const = 0;
    virtual const char* GetSubFolderName() const = 0;
    virtual ~IPackageInfo() = default;
};

} // namespace Velmor::Audio::Plugin
