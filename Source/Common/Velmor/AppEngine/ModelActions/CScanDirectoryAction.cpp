/*
 * Lists the files and folders below a directory or a set of root folders and writes them into
 * model collections. Execute copies the settings into a scan object, Run and ScanFolder fill that
 * object's lists, and Publish moves the lists into the collections. The walk runs on the calling
 * thread or on a thread of its own; in the second case the result returns as a command posted to
 * the invoker. Such a command reaches the action through a shared token, which is emptied when the
 * action disconnects or is destroyed. An earlier scan is stopped and joined before the next one
 * starts.
 */
#include "Velmor/AppEngine/ModelActions/CScanDirectoryAction.h"

#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/AppEngine/ModelActions/ConnectObject.h"
#include "Velmor/AppEngine/ModelActions/SandboxedFolders.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/DataModel/Groups/ICollectionItem.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/System/Threads/CCommandThread.h"
#include "Velmor/System/Files/CSortedDirectoryWalker.h"
#include "Velmor/System/Threads/IThreadInvoker.h"

#include <cstring>

namespace Velmor::AppEngine::ModelActions
{

namespace
{

std::string Normalized(const std::string& path)
{
    System::CFilePath normalized(path.c_str());
    normalized.Normalize();
    return normalized.GetPath();
}

std::string Joined(const std::string& folder, const std::string& name)
{
    System::CFilePath joined(folder.c_str());
    joined.Append(name.c_str());
    return joined.GetPath();
}

// Takes over an array allocated with new[]: the text is copied and the array deleted, so the
// caller must not use the pointer again. Null gives an empty string.
std::string Owned(char* text)
{
    std::string result(text != nullptr ? text : "");
    delete[] text;
    return result;
}

// An item that lacks the named member, or holds something other than a string there, is left as it
// is. Collections may therefore offer just some of the four members.
void SetItemString(DataModel::ICollectionItem& item, const char* name, const std::string& value)
{
    Runtime::IDynamicObject* object = item.GetObject(name);
    auto* string = object != nullptr ? Runtime::QueryInterfaceAs<DataModel::ICaptureString>(*object) : nullptr;
    if (string == nullptr)
        return;
    string->BeginCapture();
    string->SetValue(value.c_str());
    string->EndCapture();
}

} // namespace

// What one scan works on: a copy of the settings and its own lists, shared by its thread and
// its publication.
struct CScanDirectoryAction::SScan
{
    CSettings settings;
    System::CPathPolicy policy = MakeReadPolicy();
    std::string directory;
    bool hasDirectory = false;
    // Set when files and folders go to the same collection. Both kinds then share one list in walk
    // order, because filling one collection from two lists would overwrite the first with the
    // second.
    bool sameCollection = false;
    bool wantFiles = false;
    bool wantDirs = false;
    std::vector<CScanDirectoryEntry> files;
    std::vector<CScanDirectoryEntry> dirs;
    // Cleared by StopScan while the scan's thread may be reading it, hence atomic. ScanFolder
    // polls it before each entry.
    std::atomic<bool> running{true};
    std::vector<CScanDirectoryEntry>& FilesList() { return files; }
    std::vector<CScanDirectoryEntry>& DirsList() { return sameCollection ? files : dirs; }
};

// Carries a finished scan to the invoker. It shares ownership of the scan, so the lists outlive
// the action's own reference, and it asks the token for the action only when executed; an emptied
// token turns it into a no-op.
class CScanDirectoryAction::CPublication final : public Core::ICommand
{
public:
    CPublication(std::shared_ptr<SToken> token, std::shared_ptr<SScan> scan)
        : mToken(std::move(token)), mScan(std::move(scan))
    {
    }
    void Execute() override
    {
        if (CScanDirectoryAction* action = mToken->action.load())
            action->Publish(*mScan);
    }

private:
    std::shared_ptr<SToken> mToken;
    std::shared_ptr<SScan> mScan;
};

CScanDirectoryAction::CScanDirectoryAction(CSettings settings)
    : mSettings(std::move(settings)), mToken(std::make_shared<SToken>())
{
    mToken->action = this;
}

CScanDirectoryAction::~CScanDirectoryAction()
{
    DisconnectFromModel();
    // DisconnectFromModel has just installed a fresh token that points to this object, so that one
    // must be emptied too.
    mToken->action = nullptr;
}

// Commands already posted keep the old token, which now leads nowhere. The new token serves later
// scans, so the action can connect and scan again.
void CScanDirectoryAction::DropPublications()
{
    mToken->action = nullptr;
    mToken = std::make_shared<SToken>();
    mToken->action = this;
}

bool CScanDirectoryAction::ConnectToModel(IAppModelConnect& model)
{
    Core::IMessageLog* log = GetMessageLog();
    mInvoker = model.GetThreadInvoker();
    if (!mSettings.wildcardsStringId.empty())
        mWildcardsString =
            ConnectObject<DataModel::IConstCaptureString>(model, mSettings.wildcardsStringId, "string", log);
    if (!mSettings.directoryStringId.empty())
        mDirectoryString =
            ConnectObject<DataModel::IConstCaptureString>(model, mSettings.directoryStringId, "string", log);
    auto collection = [&](const std::string& id) -> DataModel::ICollection* {
        if (id.empty())
            return nullptr;
        auto* found = ConnectObject<DataModel::ICollection>(model, id, "collection", log);
        if (found == nullptr)
            for (const char* sub : {"[].name", "[].path", "[].relative_path", "[].absolute_path"})
                (void)model.FindObject((id + sub).c_str());
        return found;
    };
    mFiles = collection(mSettings.filesCollectionId);
    mDirs = collection(mSettings.dirsCollectionId);
    return mFiles != nullptr;
}

void CScanDirectoryAction::StopScan()
{
    // The flag must fall before the wait, otherwise the wait would last until the whole tree had
    // been walked.
    if (mScan != nullptr)
        mScan->running = false;
    if (mThread != nullptr)
    {
        mThread->WaitForEnd(-1);
        mThread.reset();
    }
    mScan.reset();
}

void CScanDirectoryAction::DisconnectFromModel()
{
    // The thread is joined first: it holds a plain pointer to the invoker, which it must not use
    // once the action has disconnected.
    StopScan();
    DropPublications();
    mInvoker = nullptr;
    mWildcardsString = nullptr;
    mDirectoryString = nullptr;
    mFiles = nullptr;
    mDirs = nullptr;
}

void CScanDirectoryAction::Execute()
{
    // A connected string replaces the "wildcards" attribute and is read anew on every Execute. An
    // empty value accepts every path.
    if (mWildcardsString != nullptr)
    {
        const char* value = mWildcardsString->GetValue();
        mSettings.wildcards = Normalized(value != nullptr ? value : "");
    }
    // An empty type list switches the type filter off in ScanFolder, which is how "*.*" comes to
    // admit files without an extension.
    if (mSettings.fileTypes == "*.*")
        mSettings.fileTypes.clear();
    if (mFiles == nullptr && mDirs == nullptr)
        return;
    StopScan();
    auto scan = std::make_shared<SScan>();
    // The thread works on this copy, so a later change to mSettings cannot reach a scan in
    // progress.
    scan->settings = mSettings;
    scan->wantFiles = mFiles != nullptr;
    scan->wantDirs = mDirs != nullptr;
    scan->sameCollection = mFiles != nullptr && mFiles == mDirs;
    if (mDirectoryString != nullptr)
    {
        const char* value = mDirectoryString->GetValue();
        const std::string directory = value != nullptr ? value : "";
        // With an empty directory string and roots present, hasDirectory stays false and Run walks
        // every root. With no roots either, the empty path itself becomes the start.
        if (!directory.empty() || System::IsFolderListEmpty(mSettings.roots))
        {
            System::CFilePath path(directory.c_str());
            path.Normalize();
            // A relative directory is looked up in the roots; an absolute one is taken as it
            // stands.
            if (!path.IsAbsolute())
                (void)System::ResolvePathInFolders(mSettings.roots, path, true, -1);
            scan->directory = path.GetPath();
            scan->hasDirectory = true;
        }
    }
    // Every folder the scan starts from must be one the policy lets it read; the walk below then
    // stays inside it.
    std::vector<std::string> starts;
    if (scan->hasDirectory)
        starts.push_back(scan->directory);
    else
        for (const System::CFilePath& root : mSettings.roots)
            starts.emplace_back(root.GetPath());
    for (const std::string& start : starts)
    {
        std::string resolved;
        // A refusal only logs here. The start folder stays in the scan, and ScanFolder hands the
        // same policy to the listing. Remembering the last refused folder keeps repeated scans of
        // one folder from logging each time.
        if (!scan->policy.Check(start, System::CPathPolicy::EAccess::Read, resolved) && start != mLastRefused)
        {
            mLastRefused = start;
            System::CPathPolicy::LogRefusal(GetMessageLog(),
                                            "Warning: ScanDirectory refused folder '" + start +
                                                "': model actions list only the package and user data folders");
        }
    }
    mScan = scan;
    // Without an invoker there is no way to hand a result back, so a threaded action then scans on
    // the calling thread.
    if (mSettings.threaded && mInvoker != nullptr)
    {
        // Holds shared references to the scan and the token and no pointer to the action, so the
        // walk touches none of the action's members.
        class CRun final : public Core::ICommand
        {
        public:
            CRun(std::shared_ptr<SScan> scan, std::shared_ptr<SToken> token, System::IThreadInvoker* invoker)
                : mScan(std::move(scan)), mToken(std::move(token)), mInvoker(invoker)
            {
            }
            void Execute() override
            {
                Run(*mScan);
                // A stopped scan has incomplete lists and posts nothing.
                if (!mScan->running)
                    return;
                // The publication takes the scan's lists over: a later scan has lists of its own.
                auto* publication = new CPublication(mToken, mScan);
                // If the invoker does not take the command, it still belongs to this thread and is
                // deleted here.
                if (!mInvoker->Post(publication, true))
                    delete publication;
            }

        private:
            std::shared_ptr<SScan> mScan;
            std::shared_ptr<SToken> mToken;
            System::IThreadInvoker* mInvoker;
        };
        mThread = std::make_unique<System::CCommandThread>(new CRun(scan, mToken, mInvoker), true, false);
        mThread->Start(-1.0f);
        return;
    }
    Run(*scan);
    if (scan->running)
        Publish(*scan);
    mScan.reset();
}

void CScanDirectoryAction::Run(SScan& scan)
{
    if (scan.hasDirectory)
    {
        ScanFolder(scan, scan.directory, "");
        return;
    }
    for (const System::CFilePath& root : scan.settings.roots)
        ScanFolder(scan, root.GetPath(), "");
}

// The root stays fixed through the recursion while relativeFolder grows by one name per level.
// Each entry stores root, folder and name separately, so FillItem can build both the relative and
// the absolute path. A folder that cannot be listed ends only its own branch.
void CScanDirectoryAction::ScanFolder(SScan& scan, const std::string& root, const std::string& relativeFolder)
{
    const CSettings& settings = scan.settings;
    std::vector<System::CPathPolicy::SEntry> entries;
    if (!ListSortedFolder(scan.policy, Joined(root, relativeFolder), System::CSortedDirectoryWalker::BaseNameOrder,
                          entries))
        return;
    // Tests the path relative to the root, not just the name, against each pattern until one
    // matches. For "a*;b*" the first pass takes "a*" from 0 to 2 and the second starts at 3 with
    // "b*".
    auto accepted = [&](const std::string& relative) {
        if (settings.wildcards.empty())
            return true;
        bool match = false;
        std::size_t start = 0;
        while (!match && start <= settings.wildcards.size())
        {
            const std::size_t end = settings.wildcards.find(';', start);
            const std::string pattern = settings.wildcards.substr(start, end == std::string::npos ? end : end - start);
            match = Core::MatchWildcard(relative.c_str(), pattern.c_str(), false, 0);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return match;
    };
    for (const System::CPathPolicy::SEntry& listed : entries)
    {
        if (!scan.running)
            break;
        const std::string& entry = listed.name;
        if (!listed.folder)
        {
            if (!scan.wantFiles)
                continue;
            const std::string relative = Normalized(Joined(relativeFolder, entry));
            if (!accepted(relative))
                continue;
            if (!settings.fileTypes.empty())
            {
                // Turns the extension into the form used in the type list: "kick.wav" gives
                // "*.wav", and a path without a dot gives "*".
                const std::size_t dot = relative.rfind('.');
                const std::string type = "*" + (dot == std::string::npos ? std::string() : relative.substr(dot));
                if (!Core::IsInDelimitedList(type.c_str(), settings.fileTypes.c_str(), ';'))
                    continue;
            }
            scan.FilesList().push_back({root, relativeFolder, entry});
            continue;
        }
        // The type filter applies to files only. A folder the wildcards reject is not listed
        // itself, but a recursive scan still enters it, since paths below it may match. An
        // accepted folder is added before its contents.
        const std::string relative = Joined(relativeFolder, entry);
        if (scan.wantDirs && accepted(relative))
            scan.DirsList().push_back({root, relativeFolder, entry});
        if (settings.recursive)
            ScanFolder(scan, root, relative);
    }
}

// Setting the count first fits the collection to this scan, so an empty result asks for zero items
// instead of keeping old ones. The lists are emptied afterwards, so a scan can be published only
// once.
void CScanDirectoryAction::Publish(SScan& scan)
{
    auto fill = [&](DataModel::ICollection& collection, std::vector<CScanDirectoryEntry>& entries) {
        (void)collection.SetCount(static_cast<int>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i)
            FillItem(collection, static_cast<int>(i), entries[i]);
        entries.clear();
    };
    // When both ids name one collection, the folders are already in scan.files and the second fill
    // writes everything.
    if (mDirs != nullptr && mDirs != mFiles)
        fill(*mDirs, scan.dirs);
    if (mFiles != nullptr)
        fill(*mFiles, scan.files);
}

void CScanDirectoryAction::FillItem(DataModel::ICollection& collection, int index,
                                    const CScanDirectoryEntry& entry) const
{
    if (index >= collection.GetCount())
        (void)collection.SetCount(index + 1);
    // The count is read again because SetCount may not have grown the collection; the entry is
    // then dropped.
    if (index >= collection.GetCount())
        return;
    DataModel::ICollectionItem* item = collection.GetItem(index);
    if (item == nullptr)
        return;
    System::CFilePath file(entry.name.c_str());
    const std::string name = mSettings.fileExtensions ? entry.name : Owned(file.GetFileNameWithoutExtension());
    const std::string relative = Joined(entry.relativeFolder, entry.name);
    const std::string absolute = Normalized(Joined(Joined(entry.root, entry.relativeFolder), entry.name));
    System::CFilePath path(absolute.c_str());
    // A negative index means that no root contains the file, and "path" then holds the same
    // absolute path as "absolute_path".
    if (System::FindFolderOfPath(mSettings.roots, path) < 0)
        path = absolute.c_str();
    SetItemString(*item, "name", name);
    SetItemString(*item, "relative_path", relative);
    SetItemString(*item, "absolute_path", absolute);
    SetItemString(*item, "path", path.GetPath());
}

ICustomAction* CScanDirectoryActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    auto text = [&](const char* name) {
        const char* value = attributes.GetValue(name);
        return std::string(value != nullptr ? value : "");
    };
    // Missing attributes become empty strings, which ConnectToModel takes as "not used" for the
    // two string ids and the collection ids. The flags are on only for the value "true".
    CScanDirectoryAction::CSettings settings;
    settings.recursive = Containers::IsAttributeEqual(attributes, "recursive", "true");
    settings.threaded = Containers::IsAttributeEqual(attributes, "threaded", "true");
    settings.fileExtensions = Containers::IsAttributeEqual(attributes, "file_extensions", "true");
    settings.directoryStringId = text("directory_string_id");
    // One attribute can name several roots separated by semicolons; a scan without a directory
    // visits them in the order of this list.
    System::AppendFolderList(settings.roots, Normalized(text("root_path")).c_str(), ';');
    settings.wildcards = Normalized(text("wildcards"));
    settings.wildcardsStringId = text("wildcards_string_id");
    settings.fileTypes = text("file_types");
    settings.filesCollectionId = text("files_collection_id");
    settings.dirsCollectionId = text("dirs_collection_id");
    return new CScanDirectoryAction(std::move(settings));
}

} // namespace Velmor::AppEngine::ModelActions
