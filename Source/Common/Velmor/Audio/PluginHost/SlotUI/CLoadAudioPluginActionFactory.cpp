/*
 * Turns the attributes of an action element into a configured slot controller, and keeps the table
 * of folder menus that slots share. CreateAction copies the attributes into the controller's
 * settings and calls AddLoadSave only when "load_save_object_id" is present. AddLoadSave builds
 * the save and load actions from the "load_save_" attributes and takes a shared menu from the
 * table. A holder of such a menu must keep its key too, since the release looks the entry up by
 * it. The table has no lock, so acquiring and releasing both belong on the main thread.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginActionFactory.h"

#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginAction.h"
#include "Velmor/Views/GUIActions/DialogActions.h"
#include "Velmor/Views/GUIActions/ObjectActions.h"
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginAction.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/GUI/CWidget.h"

#include <cstring>
#include <map>

namespace Velmor::Audio::PluginHost
{

namespace
{

constexpr const char* kLoadSavePrefix = "load_save_";

// The function-local static is built on the first call, so the table is ready for its first user
// whatever the order of static initialisation.
std::map<std::string, std::shared_ptr<SPluginSlotFolderMenu>>& SlotFolderMenus()
{
    static std::map<std::string, std::shared_ptr<SPluginSlotFolderMenu>> menus;
    return menus;
}

} // namespace

std::shared_ptr<SPluginSlotFolderMenu> AcquirePluginSlotFolderMenu(const std::string& directories,
                                                                   const std::string& fileTypes,
                                                                   const std::string& rootPath, std::string& key)
{
    key = GUI::Widgets::CDirectoryMenuBuilder::GetCacheKey(directories.c_str(), fileTypes.c_str(), rootPath.c_str());
    // operator[] inserts a null pointer for a new key, so null means first use. The reference is
    // to the table's own entry, so the assignment below also fills the table.
    std::shared_ptr<SPluginSlotFolderMenu>& held = SlotFolderMenus()[key];
    if (held == nullptr)
    {
        held = std::make_shared<SPluginSlotFolderMenu>();
        // The folders are scanned here for a new key only; a later slot with the same key gets the
        // existing menu without another scan.
        held->builder.SetAttributes(directories.c_str(), fileTypes.c_str(), rootPath.c_str());
        held->builder.BuildMenu();
    }
    return held;
}

void ReleasePluginSlotFolderMenu(std::shared_ptr<SPluginSlotFolderMenu>& menu, const std::string& key)
{
    if (menu == nullptr)
        return;
    const auto found = SlotFolderMenus().find(key);
    // The caller's reference goes first, so a count of 1 means that only the table still holds the
    // menu. With two slots the count is 3: the first release leaves 2 and the entry stays, the
    // second leaves 1 and it is erased.
    menu.reset();
    if (found != SlotFolderMenus().end() && found->second.use_count() == 1)
        SlotFolderMenus().erase(found);
}

std::vector<std::string> CLoadAudioPluginActionFactory::SplitList(const std::string& text)
{
    // For "a;;b" the loop adds "a" and "", and the tail after the last separator adds "b". Text
    // without a separator comes back as one item, so empty text gives one empty item, not an empty
    // list.
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t end = text.find(';'); end != std::string::npos; end = text.find(';', start))
    {
        items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    items.push_back(text.substr(start));
    return items;
}

void CLoadAudioPluginActionFactory::AddLoadSave(CLoadAudioPluginAction& action,
                                                const Containers::IConstNamedAttributes& attributes) const
{
    Containers::CNamedAttributes set;
    const auto names = attributes.CreateNamesIterator();
    const auto values = attributes.CreateValuesIterator();
    const std::size_t prefix = std::strlen(kLoadSavePrefix);
    // Names and values come from two iterators that must advance together to stay paired. The
    // prefix is cut off, so "load_save_root_path" is stored as "root_path", the name looked up
    // below.
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        if (std::strncmp(names->GetValue(), kLoadSavePrefix, prefix) == 0)
            set.SetValue(names->GetValue() + prefix, values->GetValue());
    GUI::CWidget* widget = mServices.widget;
    // The lambda copies the widget pointer, so it does not depend on this function's locals. The
    // context is looked up at each call, and a missing widget or context gives null.
    const AppEngine::GUIActions::GUIBackendSource display = [widget]() -> GUI::IGUIBackend* {
        return widget != nullptr && widget->GetContext() != nullptr ? &widget->GetContext()->GetBackend() : nullptr;
    };
    AppEngine::GUIActions::CLaunchObjectSaveDialogActionFactory saveFactory(display);
    AppEngine::GUIActions::CLoadObjectActionFactory loadFactory(display);
    saveFactory.SetMessageLog(GetMessageLog());
    loadFactory.SetMessageLog(GetMessageLog());
    std::unique_ptr<AppEngine::ICustomAction> saveAs(saveFactory.CreateAction(set));
    // The cast is unchecked and relies on loadFactory making a CLoadObjectAction, the type the
    // controller takes.
    std::unique_ptr<AppEngine::GUIActions::CLoadObjectAction> load(
        static_cast<AppEngine::GUIActions::CLoadObjectAction*>(loadFactory.CreateAction(set)));
    const auto text = [&](const char* name) {
        const char* value = set.GetValue(name);
        return std::string(value != nullptr ? value : "");
    };
    std::string key;
    std::shared_ptr<SPluginSlotFolderMenu> menu =
        AcquirePluginSlotFolderMenu(text("directories"), text("file_types"), text("root_path"), key);
    // Both actions and the menu reference now belong to the controller; the key goes along for the
    // later release.
    action.SetLoadSave(std::move(saveAs), std::move(load), std::move(menu), key);
}

AppEngine::ICustomAction*
CLoadAudioPluginActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    // The action is returned as a raw pointer that the caller must take over, as AddLoadSave does
    // with the actions it creates.
    auto* action = new CLoadAudioPluginAction(mServices);
    action->SetMessageLog(GetMessageLog());
    CLoadAudioPluginAction::SAttributes& a = action->GetAttributes();
    // Null must be replaced before it reaches std::string, which cannot be built from a null
    // pointer.
    const auto text = [&](const char* name) {
        const char* value = attributes.GetValue(name);
        return std::string(value != nullptr ? value : "");
    };
    // A present but empty attribute gets the fallback too, just like an absent one.
    const auto textOr = [&](const char* name, const char* fallback) {
        const std::string value = text(name);
        return value.empty() ? std::string(fallback) : value;
    };
    // An absent attribute leaves the list as it is, while a present but empty one appends a single
    // empty item.
    const auto list = [&](const char* name, std::vector<std::string>& items) {
        if (const char* value = attributes.GetValue(name); value != nullptr)
            for (std::string& item : SplitList(value))
                items.push_back(std::move(item));
    };
    a.pluginPropertyId = text("plugin_property_id");
    a.sampleRateParamId = textOr("sample_rate_param_id", "dsp.sample_rate");
    a.maxBlockSizeParamId = textOr("max_block_size_param_id", "dsp.max_block_size");
    a.nameStringId = text("plugin_name_string_id");
    a.customNameStringId = text("plugin_custom_name_string_id");
    a.errorParamId = text("plugin_error_param_id");
    a.bypassParamId = text("plugin_bypass_param_id");
    a.showEditorParamId = text("plugin_show_editor_param_id");
    a.editorHPositionParamId = text("plugin_editor_h_position_param_id");
    a.editorVPositionParamId = text("plugin_editor_v_position_param_id");
    a.loadedParamId = text("plugin_loaded_param_id");
    a.trackUndoParamId = text("track_plugin_undo_param_id");
    a.alwaysOnTopParamId = text("always_on_top_param_id");
    a.pluginFoldersStringId = text("vst_path_string_id");
    a.messageStringId = text("message_string_id");
    a.paramMappingPropertyId = text("param_mapping_property_id");
    a.midiRoutingPropertyId = text("midi_routing_property_id");
    a.displayPrefix = text("display_prefix");
    a.genericEditorSkinPath = text("generic_editor_skin_path");
    const std::string copyPaste = text("enable_copy_paste");
    // Copy and paste is on unless switched off: an absent attribute reads as "" and enables it.
    // The comparison is exact, so "False" leaves it enabled as well.
    a.copyPasteEnabled = copyPaste != "false" && copyPaste != "0";
    // Read without the text helper to tell absent from empty: absent keeps the controller's
    // default, an empty string replaces it.
    if (const char* noPlugin = attributes.GetValue("no_plugin_string"); noPlugin != nullptr)
        a.noPluginString = noPlugin;
    list("mapping_parameters_ids", a.mappingParamIds);
    list("mapping_parameters_names_strings_ids", a.mappingNameStringIds);
    list("mapping_enabled_param_ids", a.mappingEnabledParamIds);
    list("midi_input_ports", a.midiInputPorts);
    list("midi_output_ports", a.midiOutputPorts);
    if (attributes.GetValue("load_save_object_id") != nullptr)
        AddLoadSave(*action, attributes);
    return action;
}

} // namespace Velmor::Audio::PluginHost
