/*
 * Derives the data folder from the module's place on disk, and the user folders from the system's
 * documents and preferences locations. The module's name is what links them: it names the data
 * folder and stands in as the last user sub-folder. The user functions all end in
 * CreateSubFolders, so asking for such a path also creates it, whereas the data folder is only
 * computed.
 */
#include "Velmor/Audio/Plugin/Package/PluginFolders.h"

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Files/CModulePath.h"
#include "Velmor/System/Files/UserFolders.h"

#include <cstring>
#include <memory>
#include <string>

namespace Velmor::Audio::Plugin
{

namespace
{

using CText = std::unique_ptr<char[]>;

std::string ModulePath(const char* modulePath)
{
    // A given path is used as it stands; only null asks the system for the module.
    if (modulePath != nullptr)
        return modulePath;
    System::CModulePath module;
    return module.GetPath() != nullptr ? module.GetPath() : "";
}

std::string ModuleName(const char* modulePath)
{
    System::CFilePath path(ModulePath(modulePath).c_str());
    CText name(path.GetFileNameWithoutExtension());
    return name ? name.get() : "";
}

std::string LastName(const System::CFilePath& path)
{
    CText name(path.GetFileName());
    return name ? name.get() : "";
}

bool IsExecutableFolder(const std::string& name)
{
    static constexpr const char kLinux[] = "-linux";
    constexpr size_t suffix = sizeof(kLinux) - 1;
    // The strict size test refuses a bare "-linux", which names no architecture. "x86_64-linux"
    // has 12 characters, so its last 6 are compared from position 6 and match.
    return name == "MacOS" || (name.size() > suffix && name.compare(name.size() - suffix, suffix, kLinux) == 0);
}

char* Copy(const std::string& text)
{
    return Core::NewCharBuffer(text);
}

} // namespace

char* GetBundleDataFolder(const char* modulePath)
{
    const std::string module = ModulePath(modulePath);
    System::CFilePath folder(module.c_str());
    folder.GoToParentFolder();
    System::CFilePath contents(folder);
    contents.GoToParentFolder();
    // Both names must match, so a plain folder called "MacOS" is not taken for a bundle.
    // "Lead.bundle/Contents/MacOS/Lead" gives "Lead.bundle/Contents/Resources/Lead data";
    // "Plugins/Lead.dll" gives "Plugins/Lead data".
    if (IsExecutableFolder(LastName(folder)) && LastName(contents) == "Contents")
    {
        folder = contents;
        folder.Append("Resources");
    }
    folder.Append((ModuleName(module.c_str()) + " data").c_str());
    return Copy(folder.GetPath());
}

char* CreateSubFolders(const char* base, const char* subFolder, const char* name)
{
    if (base == nullptr)
        return nullptr;
    System::CFilePath path(base);
    // Levels are created from the outside in, each before the next is appended. An empty part is
    // skipped, so the result may be base itself.
    System::CFilePath::CreateFolder(path.GetPath());
    if (subFolder != nullptr && subFolder[0] != '\0')
    {
        path.Append(subFolder);
        System::CFilePath::CreateFolder(path.GetPath());
    }
    if (name != nullptr && name[0] != '\0')
    {
        path.Append(name);
        System::CFilePath::CreateFolder(path.GetPath());
    }
    return Copy(path.GetPath());
}

char* GetModulePreferencesFolder(const char* maker, const char* modulePath)
{
    CText preferences(System::GetUserPreferencesPath());
    // The temporary module name lives until the whole return expression is done, so its pointer
    // stays valid during the call.
    return preferences ? CreateSubFolders(preferences.get(), maker, ModuleName(modulePath).c_str()) : nullptr;
}

char* GetUserDocumentsSubFolder(const char* maker, const char* subFolder)
{
    CText documents(System::GetUserDocumentsPath());
    return documents ? CreateSubFolders(documents.get(), maker, subFolder) : nullptr;
}

char* GetModuleUserDocumentsFolder(const char* maker, const char* modulePath)
{
    return GetUserDocumentsSubFolder(maker, ModuleName(modulePath).c_str());
}

} // namespace Velmor::Audio::Plugin
