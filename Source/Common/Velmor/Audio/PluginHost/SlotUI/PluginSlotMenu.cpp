// The slot menu of CLoadAudioPluginAction and its entries, which the slot's parts carry out.
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginAction.h"
#include "Velmor/Audio/PluginHost/SlotUI/PluginSlotMenu.h"
#include "Velmor/Audio/PluginHost/SlotUI/SlotWidgetWindow.h"

#include "Velmor/Audio/Plugin/IAudioPlugin.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Audio/Plugin/Presets/IPreset.h"
#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginActionFactory.h"
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotMIDIRouting.h"
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotMenuItems.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginPropertyValue.h"
#include "Velmor/Containers/IVector.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/Serialization/CObjectClipboard.h"
#include "Velmor/System/Clipboard/CClipboard.h"

#include <memory>

namespace Velmor::Audio::PluginHost
{

using Detail::AddSlotItem;

// Adds the action to the menu, or to a submenu of at most maximumPerGroup items. The caller starts
// with group at null and passes the same pointer for each item, since group carries the submenu
// being filled from one call to the next. With 45 items and a maximum of 20 this makes submenus of
// 20, 20 and 5. The returned index counts within the submenu when grouping is on, so it can't be
// used on the outer menu.
int AddMenuItemInGroups(GUI::IMenu& menu, DataModel::Objects::IConstAction* action, bool owned, GUI::IMenu*& group,
                        int maximumPerGroup)
{
    // A maximum of 0 or less turns grouping off. The group is cleared so that a later grouped call
    // opens a new submenu.
    if (maximumPerGroup < 1)
    {
        group = nullptr;
        return menu.AddItem(action, owned, "");
    }
    if (group == nullptr || group->GetItemsCount() >= maximumPerGroup)
    {
        // The submenu is titled after its first item, so the action must have its name before it
        // gets here.
        const std::string title = std::string(action->GetInfo().GetName()) + " ...";
        auto* submenu = new GUI::CMenu(title.c_str());
        menu.AddSubMenu(submenu, true);
        group = submenu;
    }
    return group->AddItem(action, owned, "");
}

// Builds the slot's popup from scratch at each call, so its entries match the slot's state at that
// moment. It then shows the popup if there is a widget to show it over.
void CLoadAudioPluginAction::Execute()
{
    if (mModel.slotView == nullptr || mModel.sampleRate == nullptr)
        return;
    const CAudioPluginPropertyValue* value = GetSlotValue();
    // A slot can name a plug-in that isn't loaded: present is then true while mPlugin is null. The
    // menu tests the two separately, which is how "More Info" and "Relocate..." come to be
    // offered.
    const bool present = value != nullptr;
    const bool bound = mModel.slot != nullptr;
    // A second call while the popup is up would replace mMenu and destroy the menu being tracked.
    if (mMenu != nullptr && mMenu->IsBeingTracked())
        return;
    mMenu = std::make_unique<GUI::CPopupMenu>();
    GUI::CPopupMenu& menu = *mMenu;
    // Stays -1 unless AddEditorItems adds the "Bypass" item; AddMappingItems reads it to set the
    // check mark. The index holds because later items are only appended.
    int bypassIndex = -1;
    if (present && bound)
        AddEditorItems(menu, *value, bypassIndex);
    if (mPlugin != nullptr)
        AddLoadedItems(menu);
    if (bound)
        AddSlotItems(menu, present);
    menu.AddSeparator();
    AddMappingItems(menu, present, bound, bypassIndex);
    AddSlotItem(
        menu, "Track Undo", [this] { ToggleTrackUndo(); }, true, IsTrackingUndo());

    // Once the menu closed: the shared folder menu is another slot's again, and the menu goes
    // (it is done with; its handler may delete it).
    const auto release = [this, bound] {
        // Mirrors AddFolderMenu, which runs only for a bound slot. The bound captured when the
        // menu was built decides, so a slot that never connected doesn't detach another one's
        // listener.
        if (mFolderMenu != nullptr && bound)
        {
            mFolderMenu->menu.GetItemSelectedEvent().PurgeListener(&mFileSelectedCommand);
            mFolderMenu->builder.Disconnect();
        }
        mMenu.reset();
    };
    if (mServices.widget != nullptr)
        PopupOverWidget(menu, release);
    else
        release();
}

void CLoadAudioPluginAction::AddEditorItems(GUI::IMenu& menu, const CAudioPluginPropertyValue& value, int& bypassIndex)
{
    const bool loaded = mPlugin != nullptr;
    // For a plug-in that isn't loaded the entry runs the same ToggleEditor, which ends in the
    // report of why there is no editor to show.
    const char* editorName = !loaded ? "More Info" : mEditor.IsShown() ? "Hide Editor" : "Show Editor";
    AddSlotItem(menu, editorName, [this] { ToggleEditor(); });
    // The class of the slot's value tells the format, and so which file dialog can find the
    // missing plug-in again.
    if (!loaded && value.QueryInterface(VSTHost::CVSTPluginPropertyValue::ClassId) != nullptr)
        AddSlotItem(menu, "Relocate...", [this] { RelocateVSTPlugin(); });
    if (!loaded && value.QueryInterface(VST3Host::CVST3PluginPropertyValue::ClassId) != nullptr)
        AddSlotItem(menu, "Relocate...", [this] { RelocateVST3Plugin(); });
    bypassIndex = AddSlotItem(
        menu, "Bypass", [this] { ToggleBypass(); }, loaded);
}

void CLoadAudioPluginAction::AddLoadedItems(GUI::IMenu& menu)
{
    AddPresetsMenu(menu);
    if (mModel.slot != nullptr)
        AddSlotItem(menu, "Cut", [this] { CutPlugin(); });
    if (mAttributes.copyPasteEnabled)
        AddSlotItem(menu, "Copy", [this] { CopyPlugin(); });
    if (mSaveAsAction != nullptr)
        AddSlotItem(menu, "Save As...", [this] { mSaveAsAction->Execute(); });
    if (mModel.showEditor != nullptr)
        AddSlotItem(menu, "Center Editor", [this] { CenterEditor(); });
}

// Lists the presets of the loaded plug-in below the load and save entries; mPlugin must not be
// null.
void CLoadAudioPluginAction::AddPresetsMenu(GUI::IMenu& menu)
{
    auto* presets = new GUI::CMenu("Presets");
    AddSlotItem(*presets, "Load Preset...", [this] { LoadPluginPresetFile(); });
    AddSlotItem(*presets, "Save Preset As...", [this] { SavePluginPresetFile(); });
    Containers::IVector<Plugin::IPreset>& list = mPlugin->GetPresets();
    const int count = list.GetCount();
    if (count > 0)
        presets->AddSeparator();
    GUI::IMenu* group = nullptr;
    // Up to 20 presets stand directly in the menu. From 21 on they go into groups of 20, so 21
    // presets give one group of 20 and one of 1.
    const int perGroup = count >= 21 ? 20 : 0;
    std::weak_ptr<Plugin::IAudioPlugin> plugin = mPlugin;
    for (int i = 0; i < count; ++i)
    {
        // The plug-in may be unloaded or its preset list may shrink before the item is chosen. The
        // action therefore holds it weakly and checks the index again, and does nothing if either
        // is gone.
        auto* action = Detail::MakeSlotMenuAction([plugin, i] {
            if (const auto held = plugin.lock(); held != nullptr && i < held->GetPresets().GetCount())
                held->GetPresets().GetItem(i).Load();
        });
        // The name is set before the item is added, as AddMenuItemInGroups passes no text of its
        // own and titles a new group from it.
        action->GetInfo().SetName(list.GetItem(i).GetName());
        AddMenuItemInGroups(*presets, action, true, group, perGroup);
    }
    menu.AddSubMenu(presets, true);
}

void CLoadAudioPluginAction::AddSlotItems(GUI::IMenu& menu, bool present)
{
    if (present)
        menu.AddSeparator();
    AddFolderMenu(menu);
    AddSlotItem(menu, "Load VST...", [this] { LoadVSTPlugin(); });
    AddSlotItem(menu, "Load VST3...", [this] { LoadVST3Plugin(); });
    if (mAttributes.copyPasteEnabled)
    {
        Serialization::CObjectClipboard clipboard(System::CClipboard::GetInstance());
        // Read once while the menu is built: a clipboard change while the popup is up doesn't
        // alter which paste entries are enabled.
        const bool canPaste = clipboard.HasCompatibleObject(kSlotDataType, kSlotDataType);
        AddSlotItem(
            menu, "Paste", [this] { PastePlugin(); }, canPaste);
        // Needs both a slot value and a parameter map on the clipboard; with the value alone the
        // entry is greyed and plain "Paste" still works.
        if (mModel.mapping != nullptr)
            AddSlotItem(
                menu, "Paste with Map", [this] { PastePluginWithMap(); },
                canPaste && clipboard.HasObject(nullptr, kMapDataType));
    }
    // Offered for a plug-in that is named but not loaded too, where "Cut" is missing because it
    // needs a loaded one.
    if (present)
        AddSlotItem(menu, "No Plug-in", [this] { RemovePlugin(); });
}

void CLoadAudioPluginAction::AddFolderMenu(GUI::IMenu& menu)
{
    if (mFolderMenu == nullptr)
        return;
    // Shared with the other slots of the same folders: this slot's only while it is up.
    mFolderMenu->builder.BuildMenu();
    // Passed as not owned: the menu belongs to mFolderMenu and has to outlive this popup.
    const int index = menu.AddSubMenu(&mFolderMenu->menu, false);
    mFolderMenu->builder.ConnectPathString(&mSelectedFile);
    mFolderMenu->menu.GetItemSelectedEvent().AddListener(mFileSelectedCommand);
    // With no files found the submenu stays visible but can't be opened.
    menu.EnableItem(index, mFolderMenu->menu.GetItemsCount() > 0);
}

void CLoadAudioPluginAction::AddMappingItems(GUI::IMenu& menu, bool present, bool bound, int bypassIndex)
{
    if (mPlugin == nullptr)
        return;
    // The mapping submenu needs a mapping property, a slot index other than -1 and a slot value;
    // CreateMenu may still return null, and then no entry is added.
    if (mModel.mapping != nullptr && mSlotIndex != -1 && present && mSlotMapping != nullptr)
        if (GUI::CMenuBase* map = mSlotMapping->CreateMenu(); map != nullptr)
        {
            const int index = menu.AddSubMenu(map, true);
            menu.EnableItem(index, mPlugin->GetProcessor().GetParamsCount() > 0);
            menu.CheckItem(index, mSlotMapping->HasAssignments());
        }
    if (mModel.routing != nullptr && mSlotIndex != -1)
        Detail::AddSlotRoutingMenus(
            menu, {mModel.routing, mSlotIndex, mAttributes.midiInputPorts, mAttributes.midiOutputPorts},
            [this](bool add, bool input, int port, int channel) { ChangeRouting(add, input, port, channel); });
    if (bound)
        AddSlotItem(menu, "Audio I/O...", [this] { EditAudioIO(); });
    menu.AddSeparator();
    // The item was added much earlier by AddEditorItems; its check mark follows the processor's
    // own state, not the bypass parameter.
    if (bypassIndex >= 0 && mPlugin->GetProcessor().IsBypassed())
        menu.CheckItem(bypassIndex, true);
    if (mModel.name != nullptr && mModel.customName != nullptr)
        AddSlotItem(menu, "Rename...", [this] { RenamePlugin(); });
}

// Shows the menu and calls onClosed once it has closed. The position stays (0, 0) unless a control
// is hovered: one at (100, 40) with a height of 24 puts the menu at (100, 64).
void CLoadAudioPluginAction::PopupOverWidget(GUI::CPopupMenu& menu, std::function<void()> onClosed)
{
    const auto owner = static_cast<GUI::BackendWindow>(GetSlotWidgetWindow(mServices.widget));
    Core::C2DPoint at(0, 0);
    // Below the skin's control under the mouse, the one that ran the slot's action.
    if (auto* adapter = dynamic_cast<GUI::CLightWidgetAdapter*>(mServices.widget);
        adapter != nullptr && adapter->GetWindow() != 0)
    {
        if (const GUI::CLightWidget* hovered = adapter->GetHovered(); hovered != nullptr)
        {
            const Core::C2DPoint position = hovered->GetAbsolutePosition();
            at = Core::C2DPoint(position.x, position.y + hovered->GetSize().height);
        }
    }
    mPopupPosition = at;
    if (mServices.capture != nullptr)
        mServices.capture->BeginCapture();
    // The items' actions have run by then: the choice and the capture make one edit.
    menu.Popup(owner, at.x, at.y, [this, onClosed = std::move(onClosed)](std::int32_t) {
        if (mServices.capture != nullptr)
            mServices.capture->EndCapture();
        // Comes last because it destroys the menu that is making this call.
        onClosed();
    });
}

void CLoadAudioPluginAction::ChangeRouting(bool add, bool input, int port, int channel)
{
    Detail::ChangeSlotRouting({mModel.routing, mSlotIndex, mAttributes.midiInputPorts, mAttributes.midiOutputPorts},
                              add, input, port, channel);
}

void CLoadAudioPluginAction::AddMIDIInput(MIDIInSpec spec)
{
    ChangeRouting(true, true, spec.port, spec.channel);
}

void CLoadAudioPluginAction::RemoveMIDIInput(MIDIInSpec spec)
{
    ChangeRouting(false, true, spec.port, spec.channel);
}

void CLoadAudioPluginAction::AddMIDIOutput(int port)
{
    // An output is chosen by port alone, so the channel is a fixed 0.
    ChangeRouting(true, false, port, 0);
}

void CLoadAudioPluginAction::RemoveMIDIOutput(int port)
{
    ChangeRouting(false, false, port, 0);
}

// The entries the operations and the editor's keeper carry out.

void CLoadAudioPluginAction::ToggleEditor()
{
    ShowEditorOrReportError(!mEditor.IsShown(), true);
}

void CLoadAudioPluginAction::CenterEditor()
{
    mEditor.Center();
}

void CLoadAudioPluginAction::RelocateVSTPlugin()
{
    mOperations.RelocateOfFormat(false);
}

void CLoadAudioPluginAction::RelocateVST3Plugin()
{
    mOperations.RelocateOfFormat(true);
}

void CLoadAudioPluginAction::LoadVSTPlugin()
{
    mOperations.LoadFileOfFormat(false);
}

void CLoadAudioPluginAction::LoadVST3Plugin()
{
    mOperations.LoadFileOfFormat(true);
}

void CLoadAudioPluginAction::LoadPluginPresetFile()
{
    mOperations.LoadPresetFile();
}

void CLoadAudioPluginAction::SavePluginPresetFile()
{
    mOperations.SavePresetFile();
}

void CLoadAudioPluginAction::CutPlugin()
{
    // The copy has to come first, while the slot still holds the plug-in.
    mOperations.Copy();
    mOperations.Remove();
}

void CLoadAudioPluginAction::CopyPlugin()
{
    mOperations.Copy();
}

void CLoadAudioPluginAction::PastePlugin()
{
    mOperations.Paste();
}

void CLoadAudioPluginAction::PastePluginWithMap()
{
    mOperations.PasteWithMap();
}

void CLoadAudioPluginAction::RemovePlugin()
{
    mOperations.Remove();
}

void CLoadAudioPluginAction::EditAudioIO()
{
    mOperations.EditAudioIO();
}

// Flips the processor's current state, then writes the result to the model's parameter as 1 or 0
// so that the two agree.
void CLoadAudioPluginAction::ToggleBypass()
{
    if (mPlugin == nullptr)
        return;
    Plugin::IAudioProcessor& processor = mPlugin->GetProcessor();
    const bool bypass = !processor.IsBypassed();
    processor.SetBypass(bypass);
    Detail::WriteSlotParam(mModel.bypass, bypass ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::RenamePlugin()
{
    if (mModel.customName == nullptr || !mServices.renamePlugin)
        return;
    // The previous dialog goes first, so that its gesture ends before the new one begins.
    mRenameDialog.reset();
    // A local copy of the lifeline stays valid even if the slot is destroyed during the call
    // below, so the test after it reads no member. If the slot is gone, the new dialog is dropped
    // with the local pointer.
    const std::shared_ptr<CLoadAudioPluginAction*> lifeline = mLifeline;
    std::unique_ptr<GUI::CWindow> dialog = mServices.renamePlugin(*this);
    // The editor may have closed the slot while the dialog ran.
    if (*lifeline == this)
        mRenameDialog = std::move(dialog);
}

void CLoadAudioPluginAction::ToggleTrackUndo()
{
    // The toggle returns the new state, which is what the parameter receives.
    Detail::WriteSlotParam(mModel.trackUndo, mEdits.ToggleTrackUndo() ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::ToggleLearnMode()
{
    const bool wasOn = mLearning;
    // Flipped before the start or stop runs, so both already see the new state.
    mLearning = !mLearning;
    if (wasOn)
        StopLearning();
    else
        StartLearning();
}

void CLoadAudioPluginAction::MapParam(int parameterIndex)
{
    if (mModel.mapping == nullptr)
        return;
    // A false result means no control was free; message style 2 shows as an error.
    if (!ToggleMappedParam(parameterIndex))
        mOperations.ShowMessage(2, "Parameter Mapping Failed", "Could not map parameter: all controls are already assigned.");
}

// Maps what it can through the slot's mapping and reports only a shortage of controls. The text
// goes to the skin's message string if one is bound, else to a warning box.
void CLoadAudioPluginAction::MapAllParams()
{
    if (mSlotMapping == nullptr || mSlotMapping->MapAll())
        return;
    if (mModel.message != nullptr)
        Detail::WriteSlotString(mModel.message, "Not enough controls for all parameters.");
    else
        mOperations.ShowMessage(3, "Not Enough Controls for All Parameters",
                    "All parameters could not be mapped: not enough controls available.");
}

} // namespace Velmor::Audio::PluginHost
