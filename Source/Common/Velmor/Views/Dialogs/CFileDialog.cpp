/*
 * Turns a dialog's settings into one SFileRequest, hands it to the process-wide chooser and passes
 * the answer back. The setters only store cleaned-up values; the request, with its places, is
 * built when a dialog runs, so a change to the chooser or the places counts from the next run on.
 * All dialogs share two globals: an atomic pointer to the chooser, which is never deleted here and
 * so must stay alive while set, and the list of extra places, kept under a mutex. File dialogs
 * complete the answer with their default extension, folder dialogs return it as it came.
 */
#include "Velmor/Views/Dialogs/CFileDialog.h"

#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Files/UserFolders.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace Velmor::GUI::Dialogs
{

namespace
{
// Plug-in instances made at once on several host threads set and read it.
std::atomic<IFileChooser*> gChooser{nullptr};

std::mutex gPlacesLock;
std::vector<SFilePlace> gPlaces;

// Null becomes an empty string, which the requests read as "none" and the places list rejects.
std::string Normalized(const char* path)
{
    if (path == nullptr)
        return {};
    System::CFilePath normalized(path);
    normalized.Normalize();
    return normalized.GetPath();
}
} // namespace

void SetFileChooserPlaces(std::vector<SFilePlace> places)
{
    std::lock_guard<std::mutex> guard(gPlacesLock);
    gPlaces = std::move(places);
}

std::vector<SFilePlace> GetFileChooserPlaces()
{
    std::vector<SFilePlace> places;
    // The first entry for a folder wins: a product place that points at the documents folder is
    // dropped and the name "Documents" stays. The lambda takes no lock itself, so it can also run
    // while gPlacesLock is held below.
    const auto add = [&](const std::string& name, const std::string& folder) {
        std::string path = Normalized(folder.c_str());
        // Without its trailing slashes "/a/b/" equals "/a/b" in the duplicate check; the size test
        // keeps the root "/" from becoming empty.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        // stat follows symbolic links, so a link to a folder counts as a folder.
        struct stat info{};
        if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            std::any_of(places.begin(), places.end(), [&](const SFilePlace& place) { return place.folder == path; }))
            return;
        places.push_back(SFilePlace{name, path});
    };
    // Takes ownership of the text and frees it with delete[], so it fits only functions that
    // return a new[] array or null.
    const auto folderOf = [](char* text) {
        const std::unique_ptr<char[]> owned(text);
        return owned != nullptr ? std::string(owned.get()) : std::string();
    };
    add("Home", folderOf(System::GetUserHomePath()));
    add("Documents", folderOf(System::GetUserDocumentsPath()));
    std::lock_guard<std::mutex> guard(gPlacesLock);
    for (const SFilePlace& place : gPlaces)
        add(place.name, place.folder);
    return places;
}

void SetFileChooser(IFileChooser* chooser)
{
    gChooser.store(chooser);
}

IFileChooser* GetFileChooser()
{
    return gChooser.load();
}

std::string AddDefaultExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty() || path.empty())
        return path;
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the file's own name can carry its extension: "v1.2/preset" has none.
    const std::size_t dot = name.rfind('.');
    // With "wav", "/v1.2/preset" becomes "/v1.2/preset.wav" and ".hidden" becomes ".hidden.wav",
    // while "kick.aif" stays as it is.
    if (dot != std::string::npos && dot > 0)
        return path;
    return path + "." + extension;
}

void CFileDialog::SetInitialDirectory(const char* path)
{
    mFolder = Normalized(path);
}

void CFileDialog::SetInitialFile(const char* path)
{
    mFile = Normalized(path);
}

void CFileDialog::SetFileTypes(const char*, const char* patterns)
{
    if (patterns == nullptr)
        return;
    std::string text = patterns;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = text.find(';', start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Erasing until no "*." is left also turns "*.*" into "*", which the next test takes as
        // every type.
        for (std::size_t at = piece.find("*."); at != std::string::npos; at = piece.find("*."))
            piece.erase(at, 2);
        // A trailing ";" ends in an empty piece too, so "*.wav;" drops "wav" again and allows all
        // types.
        if (piece.empty() || piece == "*")
        {
            mTypes.clear();
            return;
        }
        mTypes.push_back(piece);
        if (end == std::string::npos)
            return;
        start = end + 1;
    }
}

SFileRequest CFileDialog::MakeRequest() const
{
    SFileRequest request;
    request.kind = mKind;
    request.title = mTitle;
    request.folder = mFolder;
    request.file = mFile;
    request.types = mTypes;
    request.openBundles = mOpenBundles;
    request.places = GetFileChooserPlaces();
    // A start file with a folder part, or without a start folder, gives the folder.
    if (!request.file.empty() && (request.folder.empty() || request.file.find('/') != std::string::npos))
    {
        // The file's own folder part replaces the start folder: "/a/b/c.wav" gives the folder
        // "/a/b/" and the file "c.wav". A bare "c.wav" has no slash and stays whole.
        const std::size_t slash = request.file.rfind('/');
        if (slash != std::string::npos)
        {
            request.folder = request.file.substr(0, slash + 1);
            request.file = request.file.substr(slash + 1);
        }
    }
    return request;
}

bool CFileDialog::DoModal(BackendWindow parent, std::string& path)
{
    path.clear();
    std::string chosen;
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // thread sets a new chooser in between.
    IFileChooser* chooser = gChooser.load();
    if (chooser == nullptr || !chooser->Choose(parent, MakeRequest(), chosen))
        return false;
    path = AddDefaultExtension(chosen, mDefaultExtension);
    return true;
}

void CFileDialog::DoModalAsync(BackendWindow parent, IFileChooser::FChosen onDone)
{
    IFileChooser* chooser = gChooser.load();
    if (chooser == nullptr)
    {
        onDone(false, {});
        return;
    }
    // The callback holds its own copy of the extension and no pointer to the dialog, which may be
    // gone by the time the user answers.
    chooser->ChooseAsync(parent, MakeRequest(),
                          [extension = mDefaultExtension, onDone = std::move(onDone)](bool chosen, const std::string& path) {
                              if (!chosen)
                                  onDone(false, {});
                              else
                                  onDone(true, AddDefaultExtension(path, extension));
                          });
}

void CFolderSelectDialog::SetInitialDirectory(const char* path)
{
    mFolder = Normalized(path);
}

bool CFolderSelectDialog::DoModal(BackendWindow parent, std::string& path)
{
    path.clear();
    SFileRequest request;
    request.kind = SFileRequest::EKind::kFolder;
    request.folder = mFolder;
    request.places = GetFileChooserPlaces();
    std::string chosen;
    IFileChooser* chooser = gChooser.load();
    if (chooser == nullptr || !chooser->Choose(parent, request, chosen))
        return false;
    path = chosen;
    return true;
}

void CFolderSelectDialog::DoModalAsync(BackendWindow parent, IFileChooser::FChosen onDone)
{
    SFileRequest request;
    request.kind = SFileRequest::EKind::kFolder;
    request.folder = mFolder;
    request.places = GetFileChooserPlaces();
    IFileChooser* chooser = gChooser.load();
    if (chooser == nullptr)
    {
        onDone(false, {});
        return;
    }
    // A cancelled choice is passed on with an empty path, whatever the chooser left in it.
    chooser->ChooseAsync(parent, request, [onDone = std::move(onDone)](bool chosen, const std::string& path) {
        onDone(chosen, chosen ? path : std::string());
    });
}

} // namespace Velmor::GUI::Dialogs
