/*
 * Fills a menu with the files below a list of folders and keeps the chosen file in step with model
 * objects for its path, name, root index and entry index. SetAttributes stores folders, file types
 * and roots; BuildMenu then scans the folders into mMenu and mEntries. Menu picks, path changes
 * and index changes all end in SelectFile, and mSelecting keeps its own writes from coming back
 * through the listeners. Connected objects must stay alive until Disconnect, which the destructor
 * also calls.
 */
#include "Velmor/Views/Widgets/CDirectoryMenuBuilder.h"

#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/System/Files/CSortedDirectoryWalker.h"

#include <cmath>
#include <sys/stat.h>

namespace Velmor::GUI::Widgets
{

namespace
{
// Splits at each ';' and keeps empty pieces, so "a;;b" gives "a", "" and "b". Null gives no piece
// at all.
std::vector<std::string> Split(const char* text)
{
    std::vector<std::string> pieces;
    if (text == nullptr)
        return pieces;
    std::string piece;
    for (const char* c = text;; ++c)
    {
        if (*c == ';' || *c == '\0')
        {
            pieces.push_back(piece);
            piece.clear();
            if (*c == '\0')
                break;
        }
        else
            piece.push_back(*c);
    }
    return pieces;
}

std::string NormalizePath(const std::string& path)
{
    System::CFilePath normalized(path.c_str());
    normalized.Normalize();
    return normalized.GetPath();
}

/** Each "*." becomes "."; answers false for the all-files pattern, which ends the list. */
bool ReadFileType(std::string piece, std::string& type)
{
    // "*.wav" becomes ".wav", the form in which Scan compares extensions, while "*.*" becomes
    // ".*", the all-files pattern.
    for (std::size_t at = piece.find("*."); at != std::string::npos; at = piece.find("*.", at))
        piece.replace(at, 2, ".");
    type = piece;
    return piece != ".*";
}

/** The text of a model text, or "". */
std::string TextOf(DataModel::TICaptureValue<const char*>* text)
{
    const char* value = text != nullptr ? text->GetValue() : nullptr;
    return value != nullptr ? value : "";
}

// Holds an index instead of a pointer to the entry, since mEntries can move its elements as Scan
// appends. The index fits only the build that made it.
class CSelectCommand final : public Core::ICommand
{
public:
    CSelectCommand(CDirectoryMenuBuilder& builder, int index) : mBuilder(builder), mIndex(index) {}
    void Execute() override { mBuilder.SelectFile(mIndex); }

private:
    CDirectoryMenuBuilder& mBuilder;
    int mIndex;
};
} // namespace

CDirectoryMenuBuilder::CDirectoryMenuBuilder(IMenu& menu)
    : mMenu(menu), mPathListener(*this, true), mIndexListener(*this, false)
{
}

CDirectoryMenuBuilder::~CDirectoryMenuBuilder()
{
    Disconnect();
}

void CDirectoryMenuBuilder::SetAttributes(const char* directories, const char* fileTypes, const char* rootPaths)
{
    if (directories != nullptr)
        for (const std::string& piece : Split(directories))
            mDirectories.push_back(NormalizePath(piece));
    for (const std::string& piece : Split(fileTypes))
    {
        std::string type;
        if (!ReadFileType(piece, type))
        {
            // An empty set means no filter: "*.wav;*.*" drops the ".wav" already stored and
            // switches the filter off.
            mFileTypes.clear();
            break;
        }
        mFileTypes.insert(type);
    }
    if (rootPaths != nullptr)
        System::AppendFolderList(mRoots, rootPaths, ';');
}

// Has to read the attributes the way SetAttributes does, or the key would not describe the menu
// built from them. File types "*.wav;*.aif" without folders or roots give
// "directories=[]-filetypes=[.wav.aif]-root_path=[]".
std::string CDirectoryMenuBuilder::GetCacheKey(const char* directories, const char* fileTypes, const char* rootPaths)
{
    std::string key = "directories=[";
    if (directories != nullptr)
        for (const std::string& piece : Split(directories))
            key += NormalizePath(piece);
    key += "]-filetypes=[";
    std::string types;
    for (const std::string& piece : Split(fileTypes))
    {
        std::string type;
        if (!ReadFileType(piece, type))
        {
            types.clear();
            break;
        }
        types += type;
    }
    key += types + "]-root_path=[";
    System::CFolderList roots;
    if (rootPaths != nullptr)
        System::AppendFolderList(roots, rootPaths, ';');
    for (const System::CFilePath& root : roots)
        key += root.GetPath();
    return key + "]";
}

void CDirectoryMenuBuilder::Scan(const std::string& folder, IMenu& menu, int depth)
{
    struct stat info{};
    // stat follows links, so a configured folder may itself be a link; a missing one adds nothing.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    const SFolderId id{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
    // A folder already open above this one (a bind mount, or a root listed inside another) is a loop.
    if (!mVisiting.insert(id).second)
    {
        mCut = true;
        return;
    }
    System::CSortedDirectoryWalker walker(folder.c_str(), 0);
    std::vector<std::string> folders;
    std::vector<std::string> files;
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const std::string name = walker.GetValue();
        if (name == "." || name == "..")
            continue;
        struct stat entry{};
        const std::string path = folder + "/" + name;
        if (lstat(path.c_str(), &entry) != 0)
            continue;
        // A link to a folder is not followed: it may lead back up the tree.
        if (S_ISLNK(entry.st_mode))
        {
            struct stat target{};
            if (stat(path.c_str(), &target) != 0 || S_ISDIR(target.st_mode))
                continue;
            files.push_back(name);
        }
        else if (S_ISDIR(entry.st_mode))
            folders.push_back(name);
        else
            files.push_back(name);
    }
    for (const std::string& name : folders)
    {
        // mItems counts submenus and files together over the whole build, not per folder. mCut
        // records that something was left out.
        if (depth >= kMaxDepth || mItems >= kMaxItems)
        {
            mCut = true;
            break;
        }
        ++mItems;
        auto* submenu = new CMenu(name.c_str());
        // The parent menu takes the submenu before the recursion fills it. A folder whose files
        // are all filtered out still keeps its submenu.
        menu.AddSubMenu(submenu, true);
        Scan(folder + "/" + name, *submenu, depth + 1);
    }
    for (const std::string& name : files)
    {
        // The last dot counts: "take.1.wav" has the extension ".wav" and shows as "take.1". A name
        // such as ".wav" leaves nothing to show and is skipped.
        const std::size_t dot = name.rfind('.');
        const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
        if (!mFileTypes.empty() && mFileTypes.count(extension) == 0)
            continue;
        const std::string display = dot == std::string::npos ? name : name.substr(0, dot);
        if (display.empty())
            continue;
        // Tested after the filters, so that mCut is set here only when a file that would be listed
        // is dropped.
        if (mItems >= kMaxItems)
        {
            mCut = true;
            break;
        }
        ++mItems;
        const int index = static_cast<int>(mEntries.size());
        auto* action = new DataModel::Objects::CAction(new CSelectCommand(*this, index), true);
        action->GetInfo().SetName(display.c_str());
        SEntry entry;
        entry.path = folder + "/" + name;
        entry.name = display;
        entry.menu = &menu;
        entry.item = menu.AddItem(action, true, "");
        System::CFilePath relative(entry.path.c_str());
        entry.rootIndex = System::FindFolderOfPath(mRoots, relative);
        mEntries.push_back(std::move(entry));
    }
    // Only the folders from the scan's start down to the current one stay in the set, so a folder
    // reached again on a separate branch is listed again.
    mVisiting.erase(id);
}

int CDirectoryMenuBuilder::Find(const std::string& target) const
{
    int root = -1;
    if (mRootIndex != nullptr)
    {
        const double value = mRootIndex->GetValue();
        // Bounded before the cast, as converting a double outside the range of int is undefined;
        // 2.7 gives 2, NaN gives -1.
        root = std::isfinite(value) && std::fabs(value) < 1e9 ? static_cast<int>(value) : -1;
    }
    // The first pass accepts only entries of the chosen root, the second any entry with the path;
    // without a root (-1) the first is left out.
    for (int pass = root != -1 ? 0 : 1; pass < 2; ++pass)
        for (std::size_t i = 0; i < mEntries.size(); ++i)
            if (mEntries[i].path == target && (pass == 1 || mEntries[i].rootIndex == root))
                return static_cast<int>(i);
    return -1;
}

void CDirectoryMenuBuilder::BuildMenu()
{
    // The selection is remembered as a path because indices can change with the new scan; a
    // connected path string takes precedence over it.
    std::string target;
    if (mCurrent >= 0 && mCurrent < static_cast<int>(mEntries.size()))
        target = mEntries[static_cast<std::size_t>(mCurrent)].path;
    else
        mCurrent = -1;
    if (mPath != nullptr)
        target = NormalizePath(TextOf(mPath));
    mMenu.RemoveAllItems(true);
    mEntries.clear();
    mItems = 0;
    mCut = false;
    mVisiting.clear();
    for (const std::string& folder : mDirectories)
        Scan(folder, mMenu, 0);
    // Twelve entries give a maximum of 11, none gives -1. Set before SelectFile, which may write
    // an index above the old maximum.
    if (mIndex != nullptr)
        mIndex->GetInfoObject().SetMaxValue(static_cast<double>(mEntries.size()) - 1.0);
    const int found = Find(target);
    const int previous = mCurrent;
    // The old index means nothing in the new list; left in place, it could make SelectFile uncheck
    // an unrelated entry. When the found index equals the old one, nothing is written to the model
    // and only the check mark is put back.
    mCurrent = -1;
    if (found != previous)
        SelectFile(found);
    else if (found != -1 && mCheckMarks)
    {
        const SEntry& entry = mEntries[static_cast<std::size_t>(found)];
        entry.menu->CheckItem(entry.item, true);
        mCurrent = found;
    }
}

// An index outside the list, such as -1 from Find, writes nothing to the model but still removes
// the current check mark.
void CDirectoryMenuBuilder::SelectFile(int index)
{
    if (index >= 0 && index < static_cast<int>(mEntries.size()))
    {
        const SEntry& entry = mEntries[static_cast<std::size_t>(index)];
        mSelecting = true;
        if (mRootIndex != nullptr)
        {
            // The writes run root index, path, name, entry index, so a listener of the path
            // already finds the new root index.
            mRootIndex->BeginCapture();
            mRootIndex->SetValue(entry.rootIndex);
            mRootIndex->EndCapture();
        }
        if (mPath != nullptr)
        {
            mPath->BeginCapture();
            mPath->SetValue(entry.path.c_str());
            mPath->EndCapture();
        }
        if (mName != nullptr)
        {
            mName->BeginCapture();
            mName->SetValue(entry.name.c_str());
            mName->EndCapture();
        }
        if (DataModel::Objects::CCaptureParam* param = mIndex)
        {
            // Forgotten meanwhile, so that its listener does not select again.
            mIndex = nullptr;
            param->BeginCapture();
            param->SetValue(index);
            param->EndCapture();
            mIndex = param;
        }
        mSelecting = false;
    }
    if (mCheckMarks && index != mCurrent)
    {
        if (mCurrent >= 0 && mCurrent < static_cast<int>(mEntries.size()))
            mEntries[static_cast<std::size_t>(mCurrent)].menu->CheckItem(mEntries[static_cast<std::size_t>(mCurrent)].item,
                                                                         false);
        if (index >= 0 && index < static_cast<int>(mEntries.size()))
            mEntries[static_cast<std::size_t>(index)].menu->CheckItem(mEntries[static_cast<std::size_t>(index)].item, true);
        mCurrent = index;
    }
}

void CDirectoryMenuBuilder::OnPathChanged()
{
    if (mSelecting)
        return;
    const std::string path = NormalizePath(TextOf(mPath));
    if (mCurrent >= 0 && mCurrent < static_cast<int>(mEntries.size()) &&
        mEntries[static_cast<std::size_t>(mCurrent)].path == path)
        return;
    SelectFile(Find(path));
}

void CDirectoryMenuBuilder::OnIndexChanged()
{
    if (mIndex == nullptr || mSelecting)
        return;
    const double value = mIndex->GetValue();
    // With three entries, 2.9 passes and selects entry 2, while 3.0 and -0.5 are ignored.
    if (!std::isfinite(value) || value < 0 || value >= static_cast<double>(mEntries.size()))
        return;
    SelectFile(static_cast<int>(value));
    mMenu.GetItemSelectedEvent().Notify();
}

void CDirectoryMenuBuilder::ConnectPathString(DataModel::TICaptureValue<const char*>* path)
{
    if (mPath != nullptr)
        if (Core::IEventProvider* changed = mPath->GetValueChangedEventProvider())
            changed->PurgeListener(&mPathListener);
    mPath = path;
    if (mPath == nullptr)
        return;
    // Selects the file the string already names, before the listener is attached.
    OnPathChanged();
    if (Core::IEventProvider* changed = mPath->GetValueChangedEventProvider())
        changed->AddListener(mPathListener);
}

void CDirectoryMenuBuilder::ConnectIndexParam(DataModel::Objects::CCaptureParam* index)
{
    if (mIndex != nullptr)
        if (Core::IEventProvider* changed = mIndex->GetValueChangedEventProvider())
            changed->PurgeListener(&mIndexListener);
    mIndex = index;
    if (mIndex != nullptr)
        if (Core::IEventProvider* changed = mIndex->GetValueChangedEventProvider())
            changed->AddListener(mIndexListener);
}

void CDirectoryMenuBuilder::Disconnect()
{
    // Path and index go through their connect methods to drop the listener; name and root index
    // have none here, so clearing the pointers is enough.
    ConnectPathString(nullptr);
    mName = nullptr;
    ConnectIndexParam(nullptr);
    mRootIndex = nullptr;
}

} // namespace Velmor::GUI::Widgets
