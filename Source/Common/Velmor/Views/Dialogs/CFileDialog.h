#pragma once

#include "Velmor/GUI/CGUIContext.h"

#include <functional>
#include <string>
#include <vector>

namespace Velmor::GUI::Dialogs
{

/** What a file chooser is asked to show. */
/** A folder a chooser offers beside its list, under a name. */
struct SFilePlace
{
    std::string name;
    std::string folder;
};

struct SFileRequest
{
    enum class EKind
    {
        kOpen,
        kSave,
        kFolder,
    };
    EKind kind = EKind::kOpen;
    std::string title;
    std::string folder;              // start folder, "" for the chooser's own
    std::string file;                // proposed name, "" for none
    std::vector<std::string> types;  // allowed extensions without the dot, empty for all
    bool openBundles = true;         // bundles and packages browsed as folders
    std::vector<SFilePlace> places;  // offered beside the list
};

/** Lets the user choose: the modal chooser window on a display, a script in tests. */
class IFileChooser
{
public:
    /** Whether a path was chosen, and the path. */
    using FChosen = std::function<void(bool chosen, const std::string& path)>;

    /** The chosen path, or false when cancelled. */
    virtual bool Choose(BackendWindow parent, const SFileRequest& request, std::string& path) = 0;
    /** Shows the chooser and returns (the way inside a host); onChosen runs once it closed, on
        the run loop. Here: answered at once, as Choose answers. */
    virtual void ChooseAsync(BackendWindow parent, const SFileRequest& request, FChosen onChosen)
    {
        std::string path;
        const bool chosen = Choose(parent, request, path);
        onChosen(chosen, path);
    }
    /** The window a chooser was shown for is going (its editor closed): that chooser closes and
        never answers. */
    virtual void Forget(BackendWindow) {}
    virtual ~IFileChooser() = default;
};

/** The chooser dialogs use (null: every dialog answers as cancelled). [main thread] only. */
void SetFileChooser(IFileChooser* chooser);
IFileChooser* GetFileChooser();

/** The places every dialog offers after the user's home and documents folders: a product's own
    folders, replaced whole. [not audio] */
void SetFileChooserPlaces(std::vector<SFilePlace> places);
/** "Home" and "Documents", then the places set; only folders that exist, each once. */
std::vector<SFilePlace> GetFileChooserPlaces();

/** The path with "." and the extension appended when its last component has none (a dot in
    a folder name does not count; a leading dot starts a hidden name, not an extension). */
std::string AddDefaultExtension(const std::string& path, const std::string& extension);

/** A modal file dialog: title, start folder and file, allowed types and a default extension. */
class CFileDialog
{
public:
    virtual ~CFileDialog() = default;

    void SetTitle(const char* title) { mTitle = title != nullptr ? title : ""; }
    /** Normalized paths; null clears. */
    void SetInitialDirectory(const char* path);
    void SetInitialFile(const char* path);
    /** ";"-separated patterns; "*." is removed from each; "*" or an empty piece allows every
        type. Types of several calls add up until then. The description is not shown. */
    void SetFileTypes(const char* description, const char* patterns);
    void SetDefaultExtension(const char* extension) { mDefaultExtension = extension != nullptr ? extension : ""; }
    void SetCheckFileExists(bool) {}
    void SetOpenBundles(bool open) { mOpenBundles = open; }
    const std::vector<std::string>& GetFileTypes() const { return mTypes; }

    /** Runs the dialog; the chosen path (with the default extension where it has none), or
        false and an empty path when cancelled. */
    bool DoModal(BackendWindow parent, std::string& path);
    /** Shows the dialog and returns; onDone gets what DoModal answers once it closed. The dialog
        object need not live that long. */
    void DoModalAsync(BackendWindow parent, IFileChooser::FChosen onDone);

protected:
    explicit CFileDialog(SFileRequest::EKind kind) : mKind(kind) {}
    /** The request with the start folder and file split as the chooser needs them. */
    SFileRequest MakeRequest() const;

private:
    SFileRequest::EKind mKind;
    std::string mTitle;
    std::string mFolder;
    std::string mFile;
    std::vector<std::string> mTypes;
    std::string mDefaultExtension;
    bool mOpenBundles = true;
};

class CFileOpenDialog final : public CFileDialog
{
public:
    CFileOpenDialog() : CFileDialog(SFileRequest::EKind::kOpen) {}
};

class CFileSaveDialog final : public CFileDialog
{
public:
    CFileSaveDialog() : CFileDialog(SFileRequest::EKind::kSave) {}
};

class CFolderSelectDialog
{
public:
    void SetInitialDirectory(const char* path);
    bool DoModal(BackendWindow parent, std::string& path);
    /** As CFileDialog::DoModalAsync. */
    void DoModalAsync(BackendWindow parent, IFileChooser::FChosen onDone);

private:
    std::string mFolder;
};

} // namespace Velmor::GUI::Dialogs
