#pragma once

#include "Velmor/Views/Dialogs/CFileDialog.h"

#include <string>
#include <vector>

namespace Velmor::GUI::Dialogs
{

/** What a file chooser window shows and answers, apart from drawing: the current folder's
    subfolders and the files of the allowed types (extensions compared without case, hidden
    names left out, at most kMaxEntries), a selection, a name and the answer. */
class CFileChooserModel
{
public:
    static constexpr std::size_t kMaxEntries = 10000;

    struct SEntry
    {
        std::string name;
        bool folder = false;
    };

    explicit CFileChooserModel(const SFileRequest& request);

    const std::string& GetFolder() const { return mFolder; }
    /** The request's places, and the one the folder is (-1: none). */
    const std::vector<SFilePlace>& GetPlaces() const { return mRequest.places; }
    int GetCurrentPlace() const;
    /** Opens a place's folder; false (nothing changed) when it cannot be read. */
    bool OpenPlace(int index);
    /** Whether there is a folder above this one. */
    bool HasParent() const { return mFolder != "/"; }
    const std::vector<SEntry>& GetEntries() const { return mEntries; }
    int GetSelected() const { return mSelected; }
    const std::string& GetName() const { return mName; }
    bool WasCut() const { return mCut; }

    /** Lists a folder; false (nothing changed) when it cannot be read. */
    bool OpenFolder(const std::string& folder);
    bool GoUp();
    /** Selects an entry (-1: none); a file's name goes to the name. */
    void Select(int index);
    void Move(int step);
    void SetName(const std::string& name) { mName = name; }
    /** Enter or a double click: a selected folder is opened (false), anything else answers
        (true, with the path; false when there is nothing to answer). */
    bool Activate(std::string& path);
    /** The answer the OK button gives: the chosen path, or false when there is none. */
    bool GetAnswer(std::string& path) const;

private:
    SFileRequest mRequest;
    std::string mFolder;
    std::vector<SEntry> mEntries;
    int mSelected = -1;
    std::string mName;
    bool mCut = false;
};

} // namespace Velmor::GUI::Dialogs
