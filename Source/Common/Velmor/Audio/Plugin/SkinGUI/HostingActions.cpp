#include "Velmor/Audio/Plugin/SkinGUI/HostingActions.h"

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/Audio/Plugin/SkinGUI/CHostedPluginSkinGUI.h"
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginAction.h"
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginActionFactory.h"
#include "Velmor/Audio/PluginHost/SlotUI/CLoadPluginPresetAction.h"
#include "Velmor/Audio/PluginHost/SlotUI/CSlotEditorWindow.h"
#include "Velmor/Audio/PluginHost/SlotUI/SlotWidgetWindow.h"
#include "Velmor/Views/GUIWidgets/CGUISysParamFineEditDialog.h"

namespace Velmor::Audio::Plugin
{

namespace
{

constexpr const char* kSlotActionTypes[] = {"load_plugin_action", "PluginHost::ShowPluginMenu"};
constexpr const char* kPresetActionType = "PluginHost::LoadPluginPreset";
/** A slot's name is a little longer than a typed value. */
constexpr int kRenameBoxWidth = 120;

/** The slot's custom name in a one-line panel where its menu popped up; typing writes the name
    (empty: the plug-in's own name again), Enter or Escape closes it. */
std::unique_ptr<GUI::CWindow> RenameSlotPlugin(PluginHost::CLoadAudioPluginAction& slot)
{
    GUI::CWidget* widget = slot.GetServices().widget;
    DataModel::ICaptureString* name = slot.GetCustomNameString();
    const GUI::CGUIContext* context = widget != nullptr ? widget->GetContext() : nullptr;
    if (name == nullptr || context == nullptr)
        return nullptr;
    const auto owner = static_cast<GUI::BackendWindow>(PluginHost::GetSlotWidgetWindow(widget));
    auto dialog = std::make_unique<DataModel::GUIWidgets::CGUISysStringFineEditDialog>(*context, name);
    dialog->SetWidth(kRenameBoxWidth);
    const Core::C2DPoint origin = widget->GetScreenPosition();
    const Core::C2DPoint at = slot.GetPopupPosition();
    dialog->Show(false);
    dialog->SetPosition(Core::C2DPoint(origin.x + at.x, origin.y + at.y));
    if (!dialog->CreateNativeWindow(owner))
        return nullptr;
    // Modal by input; the slot keeps it, and it closes itself.
    dialog->DoModalAsync(0, nullptr);
    return dialog;
}

} // namespace

void RegisterHostingActionFactories(AppEngine::CSkinModelFactory& factory, const PluginHost::SPluginSlotServices& services)
{
    UnregisterHostingActionFactories(factory);
    // Generic editors of hosted plug-ins open on the display the module's editors share.
    static CGenericPluginEditorFactory genericEditors;
    PluginHost::SPluginSlotServices slotServices = services;
    if (slotServices.genericEditors == nullptr)
        slotServices.genericEditors = &genericEditors;
    // A hosted plug-in's own editor shows in a window of the toolkit's beside the skin.
    if (!slotServices.makeEditorWindow)
        slotServices.makeEditorWindow = &PluginHost::MakeSlotEditorWindow;
    if (!slotServices.renamePlugin)
        slotServices.renamePlugin = &RenameSlotPlugin;
    for (const char* type : kSlotActionTypes)
        factory.RegisterActionFactory(type, new PluginHost::CLoadAudioPluginActionFactory(slotServices), true);
    factory.RegisterActionFactory(kPresetActionType, new PluginHost::CLoadPluginPresetActionFactory(), true);
}

void UnregisterHostingActionFactories(AppEngine::CSkinModelFactory& factory)
{
    for (const char* type : kSlotActionTypes)
        factory.UnregisterActionFactory(type);
    factory.UnregisterActionFactory(kPresetActionType);
}

} // namespace Velmor::Audio::Plugin
