/*
 * Turns the attributes of a skin action into one preset load. The constructor normalises the path
 * and splits the root folders, ConnectToModel fetches the thread invoker and the optional path
 * string, and Execute posts a command whose Load resolves the path and hands it to the presets.
 * The path is resolved when Load runs, so a text changed after Execute still counts.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CLoadPresetAction.h"

#include "Velmor/AppEngine/ModelActions/ConnectObject.h"
#include "Velmor/Audio/Plugin/SkinGUI/CEditorPresets.h"
#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Threads/IThreadInvoker.h"

namespace Velmor::Audio::Plugin
{

namespace
{
// A missing attribute becomes an empty string, since a std::string must not be made from null.
std::string Attribute(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

std::string Normalized(const std::string& path)
{
    System::CFilePath normalized(path.c_str());
    normalized.Normalize();
    return normalized.GetPath();
}
} // namespace

CLoadPresetAction::CLoadPresetAction(CEditorPresets& presets, const Containers::IConstNamedAttributes& attributes)
    : mPresets(presets),
      mFilePath(Normalized(Attribute(attributes, "file_path"))),
      mLoadContext(attributes.GetValue("load_context") != nullptr ? Attribute(attributes, "load_context") : "Preset"),
      mFilePathStringId(Attribute(attributes, "file_path_string_id"))
{
    const std::string roots = Attribute(attributes, "root_path");
    std::size_t start = 0;
    // Traced for "a;b": the first pass takes "a" and moves start to 2, the second finds no
    // separator, takes "b" and stops. For "a;" start ends up equal to the size, where substr still
    // gives an empty part, which is skipped.
    while (start <= roots.size())
    {
        const std::size_t end = roots.find(';', start);
        const std::string part = roots.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty())
            mRootFolders.push_back(Normalized(part));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

CLoadPresetAction::~CLoadPresetAction() = default;

bool CLoadPresetAction::ConnectToModel(AppEngine::IAppModelConnect& model)
{
    // Kept before the id is looked at, so that actions without a string can post too.
    mThreadInvoker = model.GetThreadInvoker();
    mFilePathString = nullptr;
    if (mFilePathStringId.empty())
        return true;
    mFilePathString = AppEngine::ModelActions::ConnectObject<DataModel::Controls::IConstStringObject>(
        model, mFilePathStringId, "object", GetMessageLog());
    return mFilePathString != nullptr;
}

void CLoadPresetAction::DisconnectFromModel()
{
    mFilePathString = nullptr;
    mThreadInvoker = nullptr;
}

void CLoadPresetAction::Execute()
{
    // Without a connected model there is no invoker and executing does nothing.
    if (mThreadInvoker != nullptr)
        mThreadInvoker->Post(&mLoadCommand, false);
}

std::string CLoadPresetAction::GetResolvedPath() const
{
    // A connected string replaces "file_path" completely, even when its text is empty.
    std::string path = mFilePath;
    if (mFilePathString != nullptr)
    {
        const char* text = mFilePathString->GetValue();
        path = Normalized(text != nullptr ? text : "");
    }
    if (mRootFolders.empty() || System::CFilePath(path.c_str()).IsAbsolute())
        return path;
    // The folders are tried in the order of the attribute, so an earlier one hides a file of the
    // same name in a later one.
    for (const std::string& folder : mRootFolders)
    {
        System::CFilePath candidate(path.c_str());
        candidate.MakeAbsolute(folder.c_str());
        candidate.Normalize();
        if (System::CFilePath::Exists(candidate.GetPath()))
            return candidate.GetPath();
    }
    // No folder holds the file: the load gets the path still relative.
    return path;
}

void CLoadPresetAction::Load()
{
    const std::string path = GetResolvedPath();
    (void)mPresets.LoadFile(path.c_str(), mLoadContext.c_str());
}

AppEngine::ICustomAction* CLoadPresetActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    auto* action = new CLoadPresetAction(mPresets, attributes);
    action->SetMessageLog(GetMessageLog());
    return action;
}

} // namespace Velmor::Audio::Plugin
