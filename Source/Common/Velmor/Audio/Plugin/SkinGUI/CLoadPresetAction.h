#pragma once

#include "Velmor/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/ControlTypes.h"

#include <string>
#include <vector>

namespace Velmor::System
{
class IThreadInvoker;
}

namespace Velmor::Audio::Plugin
{

class CEditorPresets;

/** The skin action type "LoadPresetFile": loads the preset file of "file_path", or of the text of
    the string named by "file_path_string_id", found against the folders of "root_path" (';'
    separated, the first holding the file wins; absolute paths stay), with the stream context
    "load_context" ("Preset" when absent). Executing posts the load to the model's thread; nothing
    is reported. The presets are borrowed and must outlive the action. */
class CLoadPresetAction final : public AppEngine::CBaseCustomAction
{
public:
    CLoadPresetAction(CEditorPresets& presets, const Containers::IConstNamedAttributes& attributes);
    ~CLoadPresetAction() override;

    void Execute() override;
    /** Finds the string when an id is given (false, with the reason in the log, when it is missing
        or no string); keeps the model's thread invoker in every case. */
    bool ConnectToModel(AppEngine::IAppModelConnect& model) override;
    void DisconnectFromModel() override;

    /** The file the load takes now. */
    std::string GetResolvedPath() const;

private:
    void Load();

    CEditorPresets& mPresets;
    std::string mFilePath;
    std::string mLoadContext;
    std::string mFilePathStringId;
    std::vector<std::string> mRootFolders;
    Core::TCommand<CLoadPresetAction> mLoadCommand{this, &CLoadPresetAction::Load};
    DataModel::Controls::IConstStringObject* mFilePathString = nullptr;
    System::IThreadInvoker* mThreadInvoker = nullptr;
};

/** Makes "LoadPresetFile" actions for the editor's presets. */
class CLoadPresetActionFactory final : public AppEngine::CBaseCustomActionFactory
{
public:
    explicit CLoadPresetActionFactory(CEditorPresets& presets) : mPresets(presets) {}
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;

private:
    CEditorPresets& mPresets;
};

} // namespace Velmor::Audio::Plugin
