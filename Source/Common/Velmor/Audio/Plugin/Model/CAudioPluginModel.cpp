/*
 * Loads, shares, saves and releases the skin models of a plug-in: its own, a shared one and a
 * global one. SetConnections supplies the file paths and drives the loading, with the plug-in's
 * own model last because its loader is handed the other two. Shared and global models sit in a
 * static table keyed by path, with a count of holders, and the last holder deletes the model.
 * Model pointers are atomics that can be tested from other threads, but work on a model's contents
 * goes through RunOnLoader, where the pointer is loaded again because the model may have gone in
 * the meantime.
 */
#include "Velmor/Audio/Plugin/Model/CAudioPluginModel.h"

#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/Model/IPluginModelLoader.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Ownership/IDestroy.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/Serialization/Documents/CEmptyDataObject.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/System/Files/CFilePath.h"

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace Velmor::Audio::Plugin
{

namespace
{
using CLog = CoreUtilities::CMemMessageLog;

/** A shared or global model with the number of holders using it. */
struct CSharedRecord
{
    Core::CEventProvider event; // raised on every change of the count
    // Belongs to all holders together; ReleaseSharedFile deletes it with the last one.
    AppEngine::ISkinModel* model = nullptr;
    int count = 0;
};

// Written on the loader thread; the lock only lets other threads ask for the counts.
System::CCriticalSection& SharedTableLock()
{
    // Made on first use, which the language guarantees to happen once even when several threads
    // arrive together.
    static System::CCriticalSection lock;
    return lock;
}

// Keys are the paths as given, so two spellings of one file make two records. Each record has its
// own allocation, which lets the last release take it out of the table and still use its event.
std::unordered_map<std::string, std::unique_ptr<CSharedRecord>>& SharedTable()
{
    static std::unordered_map<std::string, std::unique_ptr<CSharedRecord>> table = [] {
        std::unordered_map<std::string, std::unique_ptr<CSharedRecord>> made(16);
        made.max_load_factor(1.0f);
        return made;
    }();
    return table;
}

/** Keeps a global model's state in a file: read once when made, written after every change of
    the model's state. Owned by the model. */
class CGlobalModelAutoLoadSaveUtility final : public Core::IDestroy
{
public:
    CGlobalModelAutoLoadSaveUtility(AppEngine::ISkinModel& model, const char* file) : mModel(model), mFile(file)
    {
        // The entry is named after the model, or after the file when the model has no name:
        // "Main.xml" then gives the entry "Main".
        if (*model.GetName() != '\0')
            mEntry = model.GetName();
        else
        {
            std::unique_ptr<char[]> name(System::CFilePath(file).GetFileNameWithoutExtension());
            mEntry = name.get();
        }
        Serialization::CXmlDataObject document("Global", Serialization::CXmlDataObject::Attributes);
        // A missing or unreadable file is no error; the model keeps the state it was loaded with.
        if (document.LoadFile(file))
            (void)document.ReadObject(mEntry.GetString(), mModel);
        // Connected only after the read, so restoring the state does not write the file straight
        // back.
        mModel.GetStateChangedEvent().AddListener(&mSave);
    }
    // The event holds a pointer to mSave, which must be taken out before this object goes.
    ~CGlobalModelAutoLoadSaveUtility() override { mModel.GetStateChangedEvent().PurgeListener(&mSave); }
    CGlobalModelAutoLoadSaveUtility(const CGlobalModelAutoLoadSaveUtility&) = delete;
    CGlobalModelAutoLoadSaveUtility& operator=(const CGlobalModelAutoLoadSaveUtility&) = delete;

private:
    void Save()
    {
        Serialization::CXmlDataObject document("Global", Serialization::CXmlDataObject::Attributes);
        // The file is touched only when the whole model could be written to the document;
        // otherwise the earlier file stays.
        if (document.WriteObject(mEntry.GetString(), mModel))
            (void)document.SaveFile(mFile.GetString());
    }

    AppEngine::ISkinModel& mModel;
    Core::CCharString mFile;
    Core::CCharString mEntry;
    Core::TCommand<CGlobalModelAutoLoadSaveUtility> mSave{this, &CGlobalModelAutoLoadSaveUtility::Save};
};

// Wraps a callable as a command without copying it, so the callable must outlive the command.
template <class F>
class TCallCommand final : public Core::ICommand
{
public:
    explicit TCallCommand(F& function) : mFunction(function) {}
    void Execute() override { mFunction(); }

private:
    F& mFunction;
};

// Names the model's entry in the plug-in state. Writing and reading both use it, since they must
// agree on the name for the state to be found.
const char* EntryName(const AppEngine::ISkinModel& model)
{
    return *model.GetName() != '\0' ? model.GetName() : "model";
}

// A path that fails here means "no such model" to the callers, which skip the load without
// reporting anything.
bool IsLoadable(const char* path)
{
    return path != nullptr && *path != '\0' && System::CFilePath::Exists(path);
}
} // namespace

CAudioPluginModel::CAudioPluginModel(RegisterPluginModelObjects registration) : mRegistration(registration)
{
}

CAudioPluginModel::~CAudioPluginModel()
{
    // Models are made only on the loader thread, so if it was never acquired there is nothing to
    // release. Otherwise they must go before the thread does, because they were built on its timer
    // serializer and loop.
    if (mLoaderThread.IsAcquired())
        (void)RunOnLoader([this] { ReleaseAll(); });
    mLoaderThread.Release();
}

System::CMessageLoopThread& CAudioPluginModel::AcquireLoaderThread() const
{
    return mLoaderThread.Acquire();
}

template <class F>
bool CAudioPluginModel::RunOnLoader(F&& function) const
{
    // Starts the thread if this is the first use. The command and usually the function live on the
    // caller's stack, so this depends on Invoke returning only after the command has run.
    System::CMessageLoopThread& loop = AcquireLoaderThread();
    TCallCommand<std::remove_reference_t<F>> command(function);
    return loop.Invoke(&command, false);
}

IPluginModelLoader& CAudioPluginModel::Loader() const
{
    // Read anew for each load, so a loader set later applies to the next load; null selects the
    // default one.
    IPluginModelLoader* loader = mLoader.load();
    return loader != nullptr ? *loader : GetDefaultPluginModelLoader();
}

void CAudioPluginModel::SetLoader(IPluginModelLoader* loader) noexcept
{
    mLoader.store(loader);
}

int CAudioPluginModel::GetSharedModelUseCount(const char* path)
{
    System::CCriticalSection& lock = SharedTableLock();
    lock.Lock();
    // A null path is looked up as the empty one, since a string cannot be built from null.
    const auto found = SharedTable().find(path != nullptr ? path : "");
    const int count = found != SharedTable().end() ? found->second->count : 0;
    lock.Unlock();
    return count;
}

AppEngine::ISkinModel* CAudioPluginModel::GetModel()
{
    // The pointer is good only until the next SetConnections or the destructor, either of which
    // deletes the model.
    return mModel.load();
}

const AppEngine::ISkinModel* CAudioPluginModel::GetModel() const
{
    return mModel.load();
}

bool CAudioPluginModel::IsEnabled() const
{
    // Answers without a thread switch when there is no model; a plug-in without one counts as
    // enabled.
    if (mModel.load() == nullptr)
        return true;
    bool enabled = true;
    (void)RunOnLoader([&] {
        if (AppEngine::CSkinModel* model = mModel.load())
            enabled = model->IsEnabled();
    });
    return enabled;
}

void CAudioPluginModel::SetEnabled(bool enabled)
{
    if (mModel.load() == nullptr)
        return;
    (void)RunOnLoader([&] {
        if (AppEngine::CSkinModel* model = mModel.load())
            model->SetEnabled(enabled);
    });
}

bool CAudioPluginModel::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    if (mModel.load() == nullptr)
        return true;
    // Remains true if the model is released before the command runs, the same answer as having no
    // model at all.
    bool written = true;
    (void)RunOnLoader([&] {
        if (AppEngine::CSkinModel* model = mModel.load())
            written = stream.WriteObject(EntryName(*model), *model);
    });
    return written;
}

bool CAudioPluginModel::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    if (mModel.load() == nullptr)
        return true;
    (void)RunOnLoader([&] {
        AppEngine::CSkinModel* model = mModel.load();
        if (model == nullptr)
            return;
        // An entry of another name (the model was renamed, or saved without a model) is not
        // read: every persistent object returns to its default.
        if (!stream.ReadObject(EntryName(*model), *model) && !stream.GetModeFlag())
        {
            // Reading from an empty document is what puts the defaults back. With the mode flag
            // set this step is skipped.
            const Serialization::CEmptyDataObject empty(stream.GetModeFlag(), stream.GetContext());
            (void)model->DeSerializeFrom(empty);
        }
    });
    // A state without a matching entry is not a failure for the caller.
    return true;
}

void CAudioPluginModel::GetModelFilePath(Core::CCharString& path) const
{
    // Without connections or a data path the result is an empty path, which IsLoadable rejects.
    const IAudioPluginDataPath* paths = mConnected ? mConnections.GetDataPath() : nullptr;
    path = paths != nullptr ? paths->GetModelFilePath() : "";
}

void CAudioPluginModel::GetSharedModelFilePath(Core::CCharString& path) const
{
    const IAudioPluginDataPath* paths = mConnected ? mConnections.GetDataPath() : nullptr;
    path = paths != nullptr ? paths->GetSharedModelFilePath() : "";
}

void CAudioPluginModel::GetGlobalModelFilePath(Core::CCharString& path) const
{
    const IAudioPluginDataPath* paths = mConnected ? mConnections.GetDataPath() : nullptr;
    path = paths != nullptr ? paths->GetGlobalModelFilePath() : "";
}

void CAudioPluginModel::SetConnections(const IPluginGUIConnections* connections)
{
    if (connections == nullptr)
    {
        // The test avoids starting the loader thread only to find nothing to release.
        if (mModel.load() != nullptr || mSharedModel.load() != nullptr || mGlobalModel.load() != nullptr)
            (void)RunOnLoader([this] { ReleaseAll(); });
        return;
    }
    // Copied before anything else because the path getters and the loading read from the copy.
    mConnections.CopyFrom(connections);
    mConnected = true;

    Core::CCharString path;
    // Global and shared models are loaded only into an empty slot. Connecting again keeps them,
    // even if the paths have changed, whereas the plug-in's own model is always replaced.
    if (mGlobalModel.load() == nullptr)
    {
        GetGlobalModelFilePath(path);
        if (IsLoadable(path.GetString()))
            (void)RunOnLoader([&] { mGlobalModel.store(LoadSharedFile(path.GetString(), true)); });
    }
    if (mSharedModel.load() == nullptr)
    {
        GetSharedModelFilePath(path);
        if (IsLoadable(path.GetString()))
            (void)RunOnLoader([&] { mSharedModel.store(LoadSharedFile(path.GetString(), false)); });
    }
    // The old model goes before the new path is examined, so connecting without a loadable model
    // file leaves the plug-in without one.
    if (mModel.load() != nullptr)
        (void)RunOnLoader([this] { ReleasePluginModel(); });
    GetModelFilePath(path);
    if (IsLoadable(path.GetString()))
        (void)RunOnLoader([&] { LoadPluginModel(path.GetString()); });
}

void CAudioPluginModel::LoadPluginModel(const char* path)
{
    // Must run on the loader thread, which is therefore already acquired; Get does not acquire it
    // here.
    System::CMessageLoopThread& loop = *mLoaderThread.Get();
    auto* model =
        new AppEngine::CSkinModel(&loop.GetTimerSerializer(), &loop, mConnections.GetCustomPropertyInitFactory());
    mModelPath = path;
    CLog log;
    (void)model->SetMessageLog(&log);
    (void)Loader().LoadPluginModel(path, *model, mConnections, log, &mStateChangedForward, &mTrackedForward,
                                   mSharedModel.load(), mGlobalModel.load(), mRegistration);
    loop.GetTimerSerializer().ResetElapsedTimes();
    // Logged errors decide, not the loader's result, which is ignored above.
    if (log.GetMessageCount(CLog::Error) > 0)
    {
        // Dropped without a message: the plug-in runs without its model.
        delete model;
        mModelPath = "";
        return;
    }
    model->GetTrackedStateChangedEvent().AddListener(&mTrackedForward);
    model->GetStateChangedEvent().AddListener(&mStateChangedForward);
    model->GetEnabledChangedEventProvider()->AddListener(&mEnabledForward);
    (void)model->SetMessageLog(nullptr);
    // Published last, so other threads see the model only once it is loaded and connected. The log
    // is detached before that because it ends with this function.
    mModel.store(model);
}

AppEngine::ISkinModel* CAudioPluginModel::LoadSharedFile(const char* path, bool global)
{
    (global ? mGlobalPath : mSharedPath) = path;
    auto& table = SharedTable();
    System::CCriticalSection& lock = SharedTableLock();
    AppEngine::ISkinModel* used = nullptr;

    // Taking a use and finding the record happen under one lock. Once counted, the record cannot
    // be dropped by another holder's release.
    lock.Lock();
    const auto found = table.find(path);
    CSharedRecord* existing = found != table.end() ? found->second.get() : nullptr;
    if (existing != nullptr)
        ++existing->count;
    lock.Unlock();
    if (existing != nullptr)
    {
        // Raised outside the lock, so a listener may ask for the use count.
        existing->event.Notify();
        used = existing->model;
    }
    else
    {
        // The lock is not held while loading. Two loads of the same path are kept apart only by
        // running one after the other on the loader thread.
        System::CMessageLoopThread& loop = *mLoaderThread.Get();
        auto* model = new AppEngine::CSkinModel(&loop.GetTimerSerializer(), &loop);
        auto record = std::make_unique<CSharedRecord>();
        record->model = model;
        record->count = 1;
        CLog log;
        (void)model->SetMessageLog(&log);
        (void)Loader().LoadModelFile(path, *model, log, mRegistration);
        loop.GetTimerSerializer().ResetElapsedTimes();
        if (log.GetMessageCount(CLog::Error) > 0)
        {
            // The record has not entered the table yet, so a failed load leaves no trace there and
            // a later attempt starts afresh.
            record->count = 0;
            record->event.Notify();
            delete model;
            return nullptr;
        }
        lock.Lock();
        table.emplace(path, std::move(record));
        lock.Unlock();
        if (global)
        {
            // Reached only by the first holder of a global model, so each such model has one saver
            // however many plug-ins use it. Without a preferences folder its state is not kept.
            const IAudioPluginDataPath* paths = mConnections.GetDataPath();
            System::CFilePath folder(paths != nullptr ? paths->GetPreferencesFolderPath() : "");
            if (!folder.IsEmpty())
            {
                (void)System::CFilePath::CreateFolders(folder.GetPath());
                std::string name = model->GetName();
                if (name.empty())
                {
                    std::unique_ptr<char[]> fileName(System::CFilePath(path).GetFileName());
                    name = fileName.get();
                }
                // A model named "Main" is kept in "Main.xml" in the preferences folder.
                name += ".xml";
                folder.Append(name.c_str());
                // Made after the model file was loaded, so the saved state is applied on top of
                // it. The model takes ownership.
                model->AdoptObject(new CGlobalModelAutoLoadSaveUtility(*model, folder.GetPath()));
            }
        }
        (void)model->SetMessageLog(nullptr);
        used = model;
    }
    // Changes of a global model are not forwarded as changes of this plug-in; its own saver deals
    // with them. Each holder of a shared model adds its own listeners.
    if (!global)
    {
        used->GetStateChangedEvent().AddListener(&mStateChangedForward);
        used->GetTrackedStateChangedEvent().AddListener(&mTrackedForward);
    }
    return used;
}

void CAudioPluginModel::ReleasePluginModel()
{
    // Emptied first, so other threads find no model while this one is being taken apart.
    AppEngine::CSkinModel* model = mModel.exchange(nullptr);
    if (model == nullptr)
        return;
    model->GetTrackedStateChangedEvent().PurgeListener(&mTrackedForward);
    model->GetStateChangedEvent().PurgeListener(&mStateChangedForward);
    model->GetEnabledChangedEventProvider()->PurgeListener(&mEnabledForward);
    delete model;
    mModelPath = "";
}

void CAudioPluginModel::ReleaseSharedFile(std::atomic<AppEngine::ISkinModel*>& slot, Core::CCharString& path)
{
    AppEngine::ISkinModel* model = slot.exchange(nullptr);
    if (model == nullptr)
        return;
    // A global model never received these two listeners, so purging has to accept a listener that
    // is not there.
    model->GetStateChangedEvent().PurgeListener(&mStateChangedForward);
    model->GetTrackedStateChangedEvent().PurgeListener(&mTrackedForward);
    auto& table = SharedTable();
    System::CCriticalSection& lock = SharedTableLock();
    std::unique_ptr<CSharedRecord> last;
    CSharedRecord* record = nullptr;
    lock.Lock();
    const auto found = table.find(path.GetString());
    if (found != table.end())
    {
        record = found->second.get();
        // With two holders the count drops to 1 and the record stays in the table. With one, the
        // record moves to "last" and leaves the table, and the count drops to 0. In both cases
        // "record" still points to a live object after the unlock.
        if (record->count == 1)
        {
            last = std::move(found->second);
            table.erase(found);
        }
        --record->count;
    }
    lock.Unlock();
    if (record != nullptr)
    {
        // Listeners hear of the new count outside the lock and, for the last holder, before the
        // model is deleted.
        record->event.Notify();
        if (last)
            delete last->model;
    }
    path = "";
}

void CAudioPluginModel::ReleaseAll()
{
    // The plug-in's own model was loaded with pointers to the other two, so it has to go first.
    // Runs on the loader thread.
    ReleasePluginModel();
    ReleaseSharedFile(mSharedModel, mSharedPath);
    ReleaseSharedFile(mGlobalModel, mGlobalPath);
}

} // namespace Velmor::Audio::Plugin
