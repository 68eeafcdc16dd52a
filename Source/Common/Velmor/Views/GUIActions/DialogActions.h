#pragma once

#include "Velmor/Views/GUIActions/GUIActionSupport.h"
#include "Velmor/Views/GUIActions/ObjectActions.h"

#include <memory>

namespace Velmor::GUI::Dialogs
{
class CFileDialog;
}

namespace Velmor::AppEngine::GUIActions
{

/** The file open and save dialogs: a start file or folder from the model's strings and the root
    folders; after OK the chosen path, its name and the index of its root folder go back to the
    model. Every dialog action here shows its dialog and returns; the answer is written when the
    dialog closes, not once the action went. */
class CLaunchFileDialogAction : public CBaseCustomAction
{
public:
    CLaunchFileDialogAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource display);
    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override;

protected:
    virtual std::unique_ptr<GUI::Dialogs::CFileDialog> MakeDialog() = 0;
    virtual bool IsSaveDialog() const = 0;

    bool mCheckFileExists = false;
    std::string mFileTypes;

private:
    /** The start file, or the start folder when none applies (steps of the dialog's setup). */
    void SetStart(GUI::Dialogs::CFileDialog& dialog, int preferred);

    bool mOpenBundles = true;
    std::string mTitle;
    System::CFolderList mRoots;
    std::string mDefaultPath;
    std::string mFileNameStringId;
    std::string mResultParamId;
    std::string mRootIndexParamId;
    DataModel::ICaptureString* mFilePathString = nullptr;
    DataModel::ICaptureString* mFileNameString = nullptr;
    DataModel::ICaptureParam* mResult = nullptr;
    DataModel::ICaptureParam* mRootIndex = nullptr;
    std::string mFilePathStringId;
    std::shared_ptr<char> mLife = std::make_shared<char>(0);

    void OnChosen(bool chosen, const std::string& path);
};

/** "DisplayFileOpenDialog". */
class CLaunchFileOpenDialogAction final : public CLaunchFileDialogAction
{
public:
    using CLaunchFileDialogAction::CLaunchFileDialogAction;

private:
    std::unique_ptr<GUI::Dialogs::CFileDialog> MakeDialog() override;
    bool IsSaveDialog() const override { return false; }
};

/** "DisplayFileSaveDialog": the first file type is the default extension. */
class CLaunchFileSaveDialogAction final : public CLaunchFileDialogAction
{
public:
    using CLaunchFileDialogAction::CLaunchFileDialogAction;
    bool ConnectToModel(IAppModelConnect& model) override;

private:
    std::unique_ptr<GUI::Dialogs::CFileDialog> MakeDialog() override;
    bool IsSaveDialog() const override { return true; }

    std::string mDefaultExtension;
};

/** "DisplayFolderSelectDialog": the folder chosen goes to a string. */
class CLaunchFolderSelectDialogAction final : public CBaseCustomAction
{
public:
    CLaunchFolderSelectDialogAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource display);
    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override { mString = nullptr; }

private:
    std::string mFilePathStringId;
    System::CFolderList mRoots;
    DataModel::ICaptureString* mString = nullptr;
    std::shared_ptr<char> mLife = std::make_shared<char>(0);
};

/** "DisplayObjectLoadDialog": loads one object from the file the user chooses. */
class CLaunchObjectLoadDialogAction final : public CBaseCustomAction
{
public:
    CLaunchObjectLoadDialogAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource display);
    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override;
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;

private:
    bool mOpenBundles = true;
    std::string mTitle;
    std::string mDefaultPath;
    std::string mResultParamId;
    CLoadObjectAction mLoad;
    std::string mFileTypes;
    std::string mFileNameStringId;
    DataModel::ICaptureParam* mResult = nullptr;
    /** The loaded file's name without its extension, after a load that succeeded. */
    DataModel::ICaptureString* mFileNameString = nullptr;
    std::shared_ptr<char> mLife = std::make_shared<char>(0);
};

/** "DisplayObjectSaveDialog": saves one object to the file the user chooses; the result is 1
    only when the file was written. */
class CLaunchObjectSaveDialogAction final : public CBaseCustomAction
{
public:
    CLaunchObjectSaveDialogAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource display);
    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override;
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;

private:
    bool mOpenBundles = true;
    std::string mTitle;
    std::string mDefaultPath;
    std::string mResultParamId;
    CSaveObjectAction mSave;
    std::string mDefaultExtension;
    std::string mFileTypes;
    DataModel::ICaptureParam* mResult = nullptr;
    std::shared_ptr<char> mLife = std::make_shared<char>(0);
};

class CLaunchFileOpenDialogActionFactory final : public TGUIActionFactory<CLaunchFileOpenDialogAction>
{
public:
    using TGUIActionFactory::TGUIActionFactory;
};
class CLaunchFileSaveDialogActionFactory final : public TGUIActionFactory<CLaunchFileSaveDialogAction>
{
public:
    using TGUIActionFactory::TGUIActionFactory;
};
class CLaunchFolderSelectDialogActionFactory final : public TGUIActionFactory<CLaunchFolderSelectDialogAction>
{
public:
    using TGUIActionFactory::TGUIActionFactory;
};
class CLaunchObjectLoadDialogActionFactory final : public TGUIActionFactory<CLaunchObjectLoadDialogAction>
{
public:
    using TGUIActionFactory::TGUIActionFactory;
};
class CLaunchObjectSaveDialogActionFactory final : public TGUIActionFactory<CLaunchObjectSaveDialogAction>
{
public:
    using TGUIActionFactory::TGUIActionFactory;
};

} // namespace Velmor::AppEngine::GUIActions
