/*
 * Shared helpers for the GUI actions: reading attributes, shaping paths, writing parameters, and
 * reporting errors. Attribute text passes through ReadText, ReadFlag or ReadRootFolders when an
 * action is built; the remaining functions serve its later runs. The user data folder is the one
 * piece of shared state here: SetUserDataFolder replaces it, GetUserDataFolder reads it under the
 * same lock, and IsStoredPathAllowed falls back on it when an action has no root folders.
 */
#include "Velmor/Views/GUIActions/GUIActionSupport.h"

#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Files/UserFolders.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace Velmor::AppEngine::GUIActions
{

namespace
{
// Guards the folder and its flag together, so a reader never pairs a new flag with an old folder.
std::mutex gUserDataLock;
std::string gUserDataFolder;
// Kept apart from the text because a folder set to "" still counts as set and must not bring back
// the documents folder.
bool gUserDataSet = false;
} // namespace

std::string ReadText(const Containers::IConstNamedAttributes& attributes, const char* name, const char* fallback)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : fallback;
}

bool ReadFlag(const Containers::IConstNamedAttributes& attributes, const char* name, bool fallback)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr)
        return fallback;
    // The comparison is exact and case-sensitive: "0" gives false, while "False", "no" and an
    // empty value give true.
    return std::strcmp(value, "false") != 0 && std::strcmp(value, "0") != 0;
}

std::string NormalizedPath(const std::string& path)
{
    System::CFilePath normalized(path.c_str());
    normalized.Normalize();
    return normalized.GetPath();
}

System::CFolderList ReadRootFolders(const Containers::IConstNamedAttributes& attributes)
{
    System::CFolderList folders;
    const char* text = attributes.GetValue("root_path");
    if (text != nullptr)
        System::AppendFolderList(folders, NormalizedPath(text).c_str(), ';');
    return folders;
}

int PreferredRootIndex(const DataModel::IConstCaptureParam* parameter, std::size_t rootCount)
{
    if (parameter == nullptr)
        return -1;
    const double value = std::trunc(parameter->GetValue());
    // Written as a negation so that NaN is rejected too. With 3 roots, 2.9 becomes 2 and -0.5
    // becomes 0, while 3.0 and -1.0 give -1.
    if (!(value >= 0.0) || value >= static_cast<double>(rootCount))
        return -1;
    return static_cast<int>(value);
}

void SetInOneGesture(DataModel::ICaptureParam* parameter, double value)
{
    if (parameter == nullptr)
        return;
    parameter->BeginCapture();
    parameter->SetValue(value);
    parameter->EndCapture();
}

std::string DefaultExtensionOf(const std::string& fileTypes)
{
    std::string first = fileTypes.substr(0, fileTypes.find(';'));
    // "*.wav;*.aif" is first cut to "*.wav" and ends as "wav". Without a ";" the find gives npos
    // and substr keeps the whole text.
    for (std::size_t at = first.find("*."); at != std::string::npos; at = first.find("*."))
        first.erase(at, 2);
    return first;
}

void SetUserDataFolder(const char* folder)
{
    std::lock_guard<std::mutex> guard(gUserDataLock);
    gUserDataFolder = folder != nullptr ? NormalizedPath(folder) : "";
    gUserDataSet = folder != nullptr;
}

std::string GetUserDataFolder()
{
    {
        // The inner scope releases the lock before the documents folder is looked up, and the
        // stored folder is copied out while it is still held.
        std::lock_guard<std::mutex> guard(gUserDataLock);
        if (gUserDataSet)
            return gUserDataFolder;
    }
    const std::unique_ptr<char[]> documents(System::GetUserDocumentsPath());
    return documents != nullptr ? NormalizedPath(documents.get()) : "";
}

bool IsStoredPathAllowed(const System::CFolderList& roots, const std::string& path)
{
    if (!roots.empty())
        return System::IsPathInsideFolders(roots, path.c_str());
    System::CFolderList userData;
    // An empty folder name is left out, so the check gets an empty list rather than an entry with
    // no path.
    if (const std::string folder = GetUserDataFolder(); !folder.empty())
        userData.emplace_back(folder.c_str());
    return System::IsPathInsideFolders(userData, path.c_str());
}

void LogError(Core::IMessageLog* log, const std::string& text)
{
    if (log != nullptr)
        log->Log(0, text.c_str(), 0);
}

void ShowError(const GUIBackendSource& display, const char* text, const char* title)
{
    // Calling an empty std::function would throw, so the source is tested before it is asked.
    GUI::IGUIBackend* backend = display ? display() : nullptr;
    if (backend != nullptr)
        GUI::ShowErrorMessage(*backend, text, title);
}

} // namespace Velmor::AppEngine::GUIActions
