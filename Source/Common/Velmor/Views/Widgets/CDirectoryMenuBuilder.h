#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureValue.h"
#include "Velmor/System/Files/FolderList.h"

#include <set>
#include <string>
#include <vector>

namespace Velmor::DataModel::Objects
{
class CCaptureParam;
}

namespace Velmor::GUI
{
class IMenu;
}

namespace Velmor::GUI::Widgets
{

/** Fills a menu with the files of a list of folders, a submenu per subfolder, and keeps a
    selection written to model objects (path, name, root index, item index). User folders are
    outside input: symbolic links to folders are not followed, a folder met again on the way
    down (same device and inode) is skipped, the depth is bounded by kMaxDepth and the items of
    the whole menu by kMaxItems; what lies beyond a bound is left out. [main thread] only. */
class CDirectoryMenuBuilder
{
public:
    static constexpr int kMaxDepth = 16;
    static constexpr int kMaxItems = 4096;

    /** The menu is not owned. */
    explicit CDirectoryMenuBuilder(IMenu& menu);
    ~CDirectoryMenuBuilder();
    CDirectoryMenuBuilder(const CDirectoryMenuBuilder&) = delete;
    CDirectoryMenuBuilder& operator=(const CDirectoryMenuBuilder&) = delete;

    /** ";"-separated lists: folders to scan, accepted file patterns ("*.wav"; "*.*" or "*" for
        all), folders that give each file's root index. Once, on a fresh builder. */
    void SetAttributes(const char* directories, const char* fileTypes, const char* rootPaths);
    static std::string GetCacheKey(const char* directories, const char* fileTypes, const char* rootPaths);
    void SetCheckMarks(bool checkMarks) { mCheckMarks = checkMarks; }

    void BuildMenu();
    void ConnectPathString(DataModel::TICaptureValue<const char*>* path);
    void ConnectIndexParam(DataModel::Objects::CCaptureParam* index);
    void SetNameString(DataModel::TICaptureValue<const char*>* name) { mName = name; }
    void SetRootIndexParam(DataModel::TICaptureValue<double>* rootIndex) { mRootIndex = rootIndex; }
    void SelectFile(int index);
    void Disconnect();

    struct SEntry
    {
        std::string path;
        std::string name;
        int item = -1;
        IMenu* menu = nullptr;
        int rootIndex = -1;
    };
    const std::vector<SEntry>& GetEntries() const { return mEntries; }
    int GetCurrentIndex() const { return mCurrent; }
    /** Whether the last build left something out at a bound. */
    bool WasCut() const { return mCut; }

private:
    class CListener final : public Core::ICommand
    {
    public:
        CListener(CDirectoryMenuBuilder& builder, bool path) : mBuilder(builder), mPath(path) {}
        void Execute() override { mPath ? mBuilder.OnPathChanged() : mBuilder.OnIndexChanged(); }

    private:
        CDirectoryMenuBuilder& mBuilder;
        bool mPath;
    };
    struct SFolderId
    {
        unsigned long long device;
        unsigned long long inode;
        bool operator<(const SFolderId& other) const
        {
            return device != other.device ? device < other.device : inode < other.inode;
        }
    };

    void Scan(const std::string& folder, IMenu& menu, int depth);
    int Find(const std::string& path) const;
    void OnPathChanged();
    void OnIndexChanged();

    IMenu& mMenu;
    std::vector<std::string> mDirectories;
    std::set<std::string> mFileTypes;
    System::CFolderList mRoots;
    bool mCheckMarks = true;
    std::vector<SEntry> mEntries;
    DataModel::TICaptureValue<const char*>* mPath = nullptr;
    DataModel::TICaptureValue<const char*>* mName = nullptr;
    DataModel::Objects::CCaptureParam* mIndex = nullptr;
    DataModel::TICaptureValue<double>* mRootIndex = nullptr;
    int mCurrent = -1;
    int mItems = 0;
    bool mCut = false;
    bool mSelecting = false; // our own writes do not select again
    std::set<SFolderId> mVisiting;
    CListener mPathListener;
    CListener mIndexListener;
};

} // namespace Velmor::GUI::Widgets
