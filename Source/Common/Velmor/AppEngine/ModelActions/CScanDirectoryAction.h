#pragma once

#include "Velmor/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/System/Files/FolderList.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::DataModel
{
class ICollection;
}
namespace Velmor::System
{
class CCommandThread;
class IThreadInvoker;
} // namespace Velmor::System

namespace Velmor::AppEngine::ModelActions
{

/** One entry a scan found. */
struct CScanDirectoryEntry
{
    std::string root;
    std::string relativeFolder;
    std::string name;
};

/** "ScanDirectory": lists the files and folders below folders into collections, one item per
    entry with its "name", "relative_path", "absolute_path" and "path" strings; inline, or on a
    thread of its own with the results handed to the model's thread. A scan owns its lists until
    its publication takes them; a publication still queued when the action is disconnected or
    gone writes nothing. */
class CScanDirectoryAction final : public CBaseCustomAction
{
public:
    struct CSettings
    {
        bool recursive = false;
        bool threaded = false;
        bool fileExtensions = false;
        std::string directoryStringId;
        System::CFolderList roots;
        std::string wildcards;
        std::string wildcardsStringId;
        std::string fileTypes;
        std::string filesCollectionId;
        std::string dirsCollectionId;
    };

    explicit CScanDirectoryAction(CSettings settings);
    ~CScanDirectoryAction() override;
    CScanDirectoryAction(const CScanDirectoryAction&) = delete;
    CScanDirectoryAction& operator=(const CScanDirectoryAction&) = delete;

    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override;

private:
    struct SScan;
    struct SToken
    {
        std::atomic<CScanDirectoryAction*> action;
    };
    class CPublication;

    static void Run(SScan& scan);
    static void ScanFolder(SScan& scan, const std::string& root, const std::string& relativeFolder);
    void StopScan();
    void Publish(SScan& scan);
    void FillItem(DataModel::ICollection& collection, int index, const CScanDirectoryEntry& entry) const;
    void DropPublications();

    CSettings mSettings;
    System::IThreadInvoker* mInvoker = nullptr;
    DataModel::IConstCaptureString* mWildcardsString = nullptr;
    DataModel::IConstCaptureString* mDirectoryString = nullptr;
    DataModel::ICollection* mFiles = nullptr;
    DataModel::ICollection* mDirs = nullptr;
    std::shared_ptr<SScan> mScan;
    std::unique_ptr<System::CCommandThread> mThread;
    std::shared_ptr<SToken> mToken;
    std::string mLastRefused; // each refused folder is logged once
};

/** Makes "ScanDirectory" actions from the ACTION element's attributes. */
class CScanDirectoryActionFactory final : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

} // namespace Velmor::AppEngine::ModelActions
