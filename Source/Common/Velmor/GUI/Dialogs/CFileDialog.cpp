/*
 * Turns the settings of the file and folder dialogs into a request and passes it to the
 * process-wide chooser, which must be set before a dialog runs; without one, a dialog answers
 * false at once. The blocking and the asynchronous calls build the same request and treat the
 * answer alike: files get the default extension, folders come back as chosen.
 */
#include "Velmor/GUI/Dialogs/CFileDialog.h"

#include "Velmor/System/Files/CFilePath.h"

#include <atomic>

namespace Velmor::GUI::Dialogs
{

namespace
{
// Plug-in instances made at once on several host threads set and read it.
std::atomic<IFileChooser*> gChooser{nullptr};

std::string Normalized(const char* path)
{
    if (path == nullptr)
        return {};
    System::CFilePath normalized(path);
    normalized.Normalize();
    return normalized.GetPath();
}
} // namespace

void SetFileChooser(IFileChooser* chooser)
{
    gChooser.store(chooser);
}

IFileChooser* GetFileChooser()
{
    return gChooser.load();
}

// The extension is given without its dot: "wav" turns "v1.2/preset" into "v1.2/preset.wav".
std::string AddDefaultExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty() || path.empty())
        return path;
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the file's own name can carry its extension: "v1.2/preset" has none.
    const std::size_t dot = name.rfind('.');
    // A dot in first place starts a hidden file's name, not an extension, so ".take" becomes
    // ".take.wav", while "take.aif" stays as it is whatever the default.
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

// Patterns such as "*.wav;*.aif" add "wav" and "aif" to the types already held. The first argument
// is not used.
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
        for (std::size_t at = piece.find("*."); at != std::string::npos; at = piece.find("*."))
            piece.erase(at, 2);
        // A piece that matches everything, "*" or "*.*" (which the loop above cuts to "*"),
        // empties the whole list and ends the parsing, whatever came before it.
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
    // A start file with a folder part, or without a start folder, gives the folder.
    if (!request.file.empty() && (request.folder.empty() || request.file.find('/') != std::string::npos))
    {
        const std::size_t slash = request.file.rfind('/');
        if (slash != std::string::npos)
        {
            // The slash stays with the folder, so "/take.wav" gives the folder "/" and not an
            // empty one, and the file "take.wav".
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
    // Read once into a local, so a chooser set to null on another thread cannot come between the
    // test and the call.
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
    // The callback owns its copy of the extension and onDone itself, so it does not need this
    // dialog to live until the user answers.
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
    IFileChooser* chooser = gChooser.load();
    if (chooser == nullptr)
    {
        onDone(false, {});
        return;
    }
    chooser->ChooseAsync(parent, request, [onDone = std::move(onDone)](bool chosen, const std::string& path) {
        // The path is passed on only with a choice; after a cancel the caller gets an empty one.
        onDone(chosen, chosen ? path : std::string());
    });
}

} // namespace Velmor::GUI::Dialogs
