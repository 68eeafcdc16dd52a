#pragma once

#include "Velmor/Views/GUIActions/CObjectTransfer.h"
#include "Velmor/Views/GUIActions/GUIActionSupport.h"
#include "Velmor/Core/Commands/TCommand.h"

namespace Velmor::System
{
class ITimerProvider;
}

namespace Velmor::AppEngine::GUIActions
{

/** "CopyObject": puts the object's value on the system clipboard (cleared first). */
class CCopyObjectAction final : public CBaseCustomAction
{
public:
    CCopyObjectAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource display);
    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override { mProvider.Disconnect(); }

private:
    CObjectDataProvider mProvider;
    std::string mObjectId;
};

/** "PasteObject": takes the object's value from the system clipboard; with an "id", its
    "<id>.enabled" follows whether the clipboard holds something it can paste (checked every
    500 ms on the model's timer, when the clipboard changed). */
class CPasteObjectAction final : public CBaseCustomAction
{
public:
    static constexpr int kRefreshPeriodMs = 500;

    CPasteObjectAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource display);
    ~CPasteObjectAction() override;
    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override;

private:
    void RefreshEnabled();

    GUIBackendSource mDisplay;
    std::string mEnabledId;
    CObjectDataReceiver mReceiver;
    DataModel::ICaptureParam* mEnabled = nullptr;
    std::string mObjectId;
    System::ITimerProvider* mTimers = nullptr;
    int mLastChangeCount = -1;
    Core::TCommand<CPasteObjectAction> mRefresh{this, &CPasteObjectAction::RefreshEnabled};
};

/** "LoadObject": reads the object's value from a file: "file_path", or the value of the string
    "file_path_string_id" names, relative paths found in the "root_path" folders. A path from a
    string is restored data: it is used only when it lies inside those folders (the user's data
    folder when there are none), links resolved. */
class CLoadObjectAction final : public CBaseCustomAction
{
public:
    /** Embedded in a dialog: no file path, string, folders or index parameter of its own. */
    CLoadObjectAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource display,
                      bool embedded = false);
    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override;
    /** Loads the file; a failure shows the load error box. */
    bool LoadFrom(const std::string& path);
    void SetSourceFolder(const char* folder) override { mSourceFolder = folder != nullptr ? folder : ""; }

private:
    GUIBackendSource mDisplay;
    std::string mSourceFolder;
    std::string mFilePath;
    std::string mRootIndexId;
    System::CFolderList mRoots;
    CObjectFileLoader mLoader;
    const DataModel::IConstCaptureString* mFilePathString = nullptr;
    const DataModel::IConstCaptureParam* mRootIndex = nullptr;
    std::string mObjectId;
    std::string mFilePathStringId;
};

/** "SaveObject": writes the object's value as an "Export" file, the path found as "LoadObject"
    finds it (without requiring the file to exist) and under the same rule for string paths. */
class CSaveObjectAction final : public CBaseCustomAction
{
public:
    CSaveObjectAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource display,
                      bool embedded = false);
    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override;
    /** Saves to the file; a failure shows the save error box. */
    bool SaveTo(const std::string& path);

private:
    GUIBackendSource mDisplay;
    std::string mApplicativeType;
    std::string mSaveContext;
    std::string mFilePath;
    System::CFolderList mRoots;
    std::string mRootIndexId;
    Runtime::IDynamicObject* mObject = nullptr;
    const DataModel::IConstCaptureString* mFilePathString = nullptr;
    const DataModel::IConstCaptureParam* mRootIndex = nullptr;
    std::string mObjectId;
    std::string mFilePathStringId;
};

class CCopyObjectActionFactory final : public TGUIActionFactory<CCopyObjectAction>
{
public:
    using TGUIActionFactory::TGUIActionFactory;
};
class CPasteObjectActionFactory final : public TGUIActionFactory<CPasteObjectAction>
{
public:
    using TGUIActionFactory::TGUIActionFactory;
};
class CLoadObjectActionFactory final : public TGUIActionFactory<CLoadObjectAction>
{
public:
    using TGUIActionFactory::TGUIActionFactory;
};
class CSaveObjectActionFactory final : public TGUIActionFactory<CSaveObjectAction>
{
public:
    using TGUIActionFactory::TGUIActionFactory;
};

} // namespace Velmor::AppEngine::GUIActions
