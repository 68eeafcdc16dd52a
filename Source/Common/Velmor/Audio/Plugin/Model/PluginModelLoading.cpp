/*
 * Loads a plug-in's model file with the plug-in's own objects available in it. LoadPluginModel
 * sets the defines and folders, lets the customization act on the factory, and then parses in two
 * passes. The first pass settles which object ids the file needs, the objects are exposed between
 * the passes, and the second pass builds on them. The loader class offers the same work behind
 * IPluginModelLoader by forwarding to free functions.
 */
#include "Velmor/Audio/Plugin/Model/PluginModelLoading.h"

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ModelLoading.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"
#include "Velmor/Audio/DSP/Setup/IProcessInfo.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Velmor/Audio/Plugin/Model/IPluginModelLoader.h"
#include "Velmor/Audio/Plugin/Model/PluginModelExposure.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/System/Files/CPathPolicy.h"

#include <string>

namespace Velmor::Audio::Plugin
{

namespace
{
// Gives the defines an empty text in place of null. The pointer is passed through, not copied.
const char* Text(const char* text)
{
    return text != nullptr ? text : "";
}

// A template because the lists are of unrelated types that share only GetCount. A missing list
// counts as "0".
template <class TList>
std::string CountOf(const TList* list)
{
    return std::to_string(list != nullptr ? list->GetCount() : 0);
}

/** The model language behind the plug-in model holder. */
class CModelLanguageLoader final : public IPluginModelLoader
{
public:
    // Passes the same folders in the same order as the free function of this name; keep the two in
    // step.
    void AllowOutsideInputFolders(const IAudioPluginDataPath& paths)
    {
        const auto text = [](const char* folder) { return std::string(folder != nullptr ? folder : ""); };
        System::CPathPolicy::SetOutsideInputFolders(text(paths.GetDataFolderPath()),
                                                    text(paths.GetUserDataFolderPath()));
    }

    bool LoadPluginModel(const char* path, AppEngine::ISkinModel& model, const IPluginGUIConnections& connections,
                         CoreUtilities::CMemMessageLog& log, Core::ICommand* stateChanged,
                         Core::ICommand* trackedStateChanged, AppEngine::ISkinModel* sharedModel,
                         AppEngine::ISkinModel* globalModel, RegisterPluginModelObjects registration) override
    {
        // The qualification is needed: the bare name would find this member and call itself
        // without end. stateChanged becomes the first listener and trackedStateChanged the second,
        // which is not told of a trigger's value changes.
        return Plugin::LoadPluginModel(path, model, connections, log, stateChanged, trackedStateChanged, sharedModel,
                                       globalModel, registration);
    }
    // Takes no connections, so this path itself sets no plug-in defines and exposes no plug-in
    // objects.
    bool LoadModelFile(const char* path, AppEngine::ISkinModel& model, CoreUtilities::CMemMessageLog& log,
                       RegisterPluginModelObjects registration) override
    {
        AppEngine::PrepareModelLoad prepare;
        // Adapts the registration function to the callback type. It is captured by value, so the
        // callback does not depend on this call's parameter, and without a registration the
        // callback stays empty.
        if (registration != nullptr)
            prepare = [registration](AppEngine::ICustomAppModel& factory, const char* file) {
                registration(factory, file);
            };
        return AppEngine::LoadModelFile(path, model, &log, prepare);
    }
};
} // namespace

IPluginModelLoader& GetDefaultPluginModelLoader()
{
    // Created on the first call and shared by all callers. The language makes this initialisation
    // thread-safe, and the class has no data members.
    static CModelLanguageLoader loader;
    return loader;
}

void SetPluginModelDefines(const IPluginGUIConnections& connections, Containers::CNamedAttributes& defines)
{
    // Each group whose source is missing leaves its defines unset, while the counts further down
    // are always written.
    if (const DSP::IProcessInfo* process = connections.GetProcessInfo())
    {
        defines.SetValue("PLUGIN_AUDIO_INPUTS_COUNT", std::to_string(process->GetInputs().GetCount()).c_str());
        defines.SetValue("PLUGIN_AUDIO_OUTPUTS_COUNT", std::to_string(process->GetOutputs().GetCount()).c_str());
    }
    if (const DSP::IConstFilterProductInfo* product = connections.GetProductInfo())
    {
        defines.SetValue("PLUGIN_NAME", Text(product->GetName()));
        defines.SetValue("PLUGIN_VERSION", Text(product->GetVersion()));
        defines.SetValue("PLUGIN_COPYRIGHT", Text(product->GetRightsNotice()));
        defines.SetValue("PLUGIN_MANUFACTURER", Text(product->GetVendor()));
    }
    if (const IAudioPluginDataPath* paths = connections.GetDataPath())
    {
        defines.SetValue("PLUGIN_USER_DOCUMENTS_PATH", Text(paths->GetUserDataFolderPath()));
        defines.SetValue("PLUGIN_DATA_PATH", Text(paths->GetDataFolderPath()));
    }
    // The pairs own their strings, so the text stays alive until the loop below has passed it on.
    // Three input parameters give PLUGIN_INPUT_PARAMS_COUNT the value "3".
    const std::pair<const char*, std::string> counts[] = {
        {"PLUGIN_INPUT_PARAMS_COUNT", CountOf(connections.GetInputParams())},
        {"PLUGIN_INPUT_STRINGS_COUNT", CountOf(connections.GetInputStrings())},
        {"PLUGIN_INPUT_CURVES_COUNT", CountOf(connections.GetInputCurves())},
        {"PLUGIN_INPUT_SURFACES_COUNT", CountOf(connections.GetInputSurfaces())},
        {"PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", CountOf(connections.GetInputProperties())},
        {"PLUGIN_OUTPUT_PARAMS_COUNT", CountOf(connections.GetOutputParams())},
        {"PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", CountOf(connections.GetPrivateOutputParams())},
        {"PLUGIN_OUTPUT_STRINGS_COUNT", CountOf(connections.GetOutputStrings())},
        {"PLUGIN_OUTPUT_CURVES_COUNT", CountOf(connections.GetOutputCurves())},
        {"PLUGIN_OUTPUT_SURFACES_COUNT", CountOf(connections.GetOutputSurfaces())},
        {"PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", CountOf(connections.GetOutputProperties())},
    };
    for (const auto& [name, value] : counts)
        defines.SetValue(name, value.c_str());
}

void AllowOutsideInputFolders(const IAudioPluginDataPath& paths)
{
    // Building a std::string from a null pointer is undefined, so null is replaced first.
    const auto text = [](const char* folder) { return std::string(folder != nullptr ? folder : ""); };
    // The order matters: the first folder becomes readable only, the second writable too.
    System::CPathPolicy::SetOutsideInputFolders(text(paths.GetDataFolderPath()), text(paths.GetUserDataFolderPath()));
}

bool LoadPluginModel(const char* path, AppEngine::ISkinModel& model, const IPluginGUIConnections& connections,
                     CoreUtilities::CMemMessageLog& log, Core::ICommand* firstListener, Core::ICommand* secondListener,
                     AppEngine::ISkinModel* sharedModel, AppEngine::ISkinModel* globalModel,
                     RegisterPluginModelObjects customize)
{
    // Declared before the factory, which holds its address, so that it is destroyed after it.
    AppEngine::CSkinParser parser(&log);
    AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
    // Set before the pre-parse, so that both passes see the defines.
    SetPluginModelDefines(connections, factory.GetDefines());
    if (const IAudioPluginDataPath* paths = connections.GetDataPath())
    {
        parser.SetScriptDataFolders(paths->GetDataFolderPath(), paths->GetUserDataFolderPath());
        // The path policy is not tied to this parser, so it stays in force after the load.
        AllowOutsideInputFolders(*paths);
    }
    // Runs after the defines are set and before either pass, so what it adds to the factory is
    // there for both.
    if (customize != nullptr)
        customize(factory, path);
    // A failure here ends the load before any plug-in object is exposed.
    if (!factory.PreParseModel(path))
        return false;
    // Relies on the pre-parse, so the exposure cannot move above it.
    AppEngine::ISkinModelExposure& required = model.GetRequiredObjectIds();
    ExposePluginToModel(connections, model, &required, firstListener, secondListener, nullptr, nullptr, false);
    // Imports follow the plug-in's own objects, shared model before global, limited to the same
    // ids. An absent model is skipped.
    for (AppEngine::ISkinModel* imported : {sharedModel, globalModel})
        if (imported != nullptr)
            (void)AppEngine::ExposeModelObjects(model, *imported, &required);
    // The objects the file refers to must be in the model by now.
    return factory.ParseModel(path, true);
}

} // namespace Velmor::Audio::Plugin
