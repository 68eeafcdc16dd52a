// The slot menu of CLoadAudioPluginAction and the entries that leave the slot's plug-in in place.
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginAction.h"
#include "Velmor/Audio/PluginHost/SlotUI/PluginSlotMenu.h"
#include "Velmor/Audio/PluginHost/SlotUI/SlotWidgetWindow.h"

#include "Velmor/Audio/MIDI/CMIDIRoutingTable.h"
#include "Velmor/Audio/Plugin/IAudioPlugin.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Audio/Plugin/IPreset.h"
#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginActionFactory.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginPropertyValue.h"
#include "Velmor/Containers/IVector.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/DataModel/Objects/CAction.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/Serialization/CObjectClipboard.h"
#include "Velmor/System/CClipboard.h"

#include <array>
#include <cstdio>
#include <memory>

namespace Velmor::Audio::PluginHost
{

namespace
{

/** A menu entry's command: a step of the controller with its argument bound. */
class CSlotMenuCommand final : public Core::ICommand
{
public:
    explicit CSlotMenuCommand(std::function<void()> function) : mFunction(std::move(function)) {}
    void Execute() override
    {
        if (mFunction)
            mFunction();
    }

private:
    std::function<void()> mFunction;
};

int AddSlotItem(GUI::IMenu& menu, const char* name, std::function<void()> function, bool enabled = true,
                bool checked = false)
{
    auto* action = new DataModel::Objects::CAction(new CSlotMenuCommand(std::move(function)), true);
    action->GetInfo().SetName(name);
    action->SetEnabled(enabled);
    const int index = menu.AddItem(action, true, "");
    if (checked)
        menu.CheckItem(index, true);
    return index;
}

using SlotMIDIConnection = MIDI::CMIDIRoutingTable::MIDIConnection;

const MIDI::CMIDIRoutingTable* SlotRoutingOf(const DataModel::ICaptureCustomProperty* property)
{
    if (property == nullptr)
        return nullptr;
    return static_cast<const MIDI::CMIDIRoutingTable*>(
        property->GetValue().QueryInterface(MIDI::CMIDIRoutingTable::ClassId));
}

} // namespace

int AddMenuItemInGroups(GUI::IMenu& menu, DataModel::Objects::IConstAction* action, bool owned, GUI::IMenu*& group,
                        int maximumPerGroup)
{
    if (maximumPerGroup < 1)
    {
        group = nullptr;
        return menu.AddItem(action, owned, "");
    }
    if (group == nullptr || group->GetItemsCount() >= maximumPerGroup)
    {
        const std::string title = std::string(action->GetInfo().GetName()) + " ...";
        auto* submenu = new GUI::CMenu(title.c_str());
        menu.AddSubMenu(submenu, true);
        group = submenu;
    }
    return group->AddItem(action, owned, "");
}

bool CLoadAudioPluginAction::IsEditorShown() const
{
    if (mShowEditorParam != nullptr)
        return mShowEditorParam->GetValue() != 0.0;
    return mEditorWindow != nullptr && mEditorWindow->HasNativeWindow();
}

void CLoadAudioPluginAction::Execute()
{
    if (mSlotView == nullptr || mSampleRate == nullptr)
        return;
    const CAudioPluginPropertyValue* value = GetSlotValue();
    const bool present = value != nullptr;
    const bool loaded = mPlugin != nullptr;
    const bool bound = mSlot != nullptr;
    if (mMenu != nullptr && mMenu->IsBeingTracked())
        return;
    mMenu = std::make_unique<GUI::CPopupMenu>();
    GUI::CPopupMenu& menu = *mMenu;
    int bypassIndex = -1;

    if (present && bound)
    {
        const char* editorName = !loaded ? "More Info" : IsEditorShown() ? "Hide Editor" : "Show Editor";
        AddSlotItem(menu, editorName, [this] { ToggleEditor(); });
        if (!loaded && value->QueryInterface(VSTHost::CVSTPluginPropertyValue::ClassId) != nullptr)
            AddSlotItem(menu, "Relocate...", [this] { RelocateVSTPlugin(); });
        if (!loaded && value->QueryInterface(VST3Host::CVST3PluginPropertyValue::ClassId) != nullptr)
            AddSlotItem(menu, "Relocate...", [this] { RelocateVST3Plugin(); });
        bypassIndex = AddSlotItem(
            menu, "Bypass", [this] { ToggleBypass(); }, loaded);
    }

    if (loaded)
    {
        auto* presets = new GUI::CMenu("Presets");
        AddSlotItem(*presets, "Load Preset...", [this] { LoadPluginPresetFile(); });
        AddSlotItem(*presets, "Save Preset As...", [this] { SavePluginPresetFile(); });
        Containers::IVector<Plugin::IPreset>& list = mPlugin->GetPresets();
        const int count = list.GetCount();
        if (count > 0)
            presets->AddSeparator();
        GUI::IMenu* group = nullptr;
        const int perGroup = count >= 21 ? 20 : 0;
        std::weak_ptr<Plugin::IAudioPlugin> plugin = mPlugin;
        for (int i = 0; i < count; ++i)
        {
            auto* action = new DataModel::Objects::CAction(new CSlotMenuCommand([plugin, i] {
                                                               if (const auto held = plugin.lock();
                                                                   held != nullptr && i < held->GetPresets().GetCount())
                                                                   held->GetPresets().GetItem(i).Load();
                                                           }),
                                                           true);
            action->GetInfo().SetName(list.GetItem(i).GetName());
            AddMenuItemInGroups(*presets, action, true, group, perGroup);
        }
        menu.AddSubMenu(presets, true);
        if (bound)
            AddSlotItem(menu, "Cut", [this] { CutPlugin(); });
        if (mAttributes.copyPasteEnabled)
            AddSlotItem(menu, "Copy", [this] { CopyPlugin(); });
        if (mSaveAsAction != nullptr)
            AddSlotItem(menu, "Save As...", [this] { mSaveAsAction->Execute(); });
        if (mShowEditorParam != nullptr)
            AddSlotItem(menu, "Center Editor", [this] { CenterEditor(); });
    }

    if (bound)
    {
        if (present)
            menu.AddSeparator();
        if (mFolderMenu != nullptr)
        {
            // Shared with the other slots of the same folders: this slot's only while it is up.
            mFolderMenu->builder.BuildMenu();
            const int index = menu.AddSubMenu(&mFolderMenu->menu, false);
            mFolderMenu->builder.ConnectPathString(&mSelectedFile);
            mFolderMenu->menu.GetItemSelectedEvent().AddListener(mFileSelectedCommand);
            menu.EnableItem(index, mFolderMenu->menu.GetItemsCount() > 0);
        }
        AddSlotItem(menu, "Load VST...", [this] { LoadVSTPlugin(); });
        AddSlotItem(menu, "Load VST3...", [this] { LoadVST3Plugin(); });
        if (mAttributes.copyPasteEnabled)
        {
            Serialization::CObjectClipboard clipboard(System::CClipboard::GetInstance());
            const bool canPaste = clipboard.HasCompatibleObject(kSlotDataType, kSlotDataType);
            AddSlotItem(
                menu, "Paste", [this] { PastePlugin(); }, canPaste);
            if (mMapping != nullptr)
                AddSlotItem(
                    menu, "Paste with Map", [this] { PastePluginWithMap(); },
                    canPaste && clipboard.HasObject(nullptr, kMapDataType));
        }
        if (present)
            AddSlotItem(menu, "No Plug-in", [this] { RemovePlugin(); });
    }

    menu.AddSeparator();
    if (loaded)
    {
        if (mMapping != nullptr && mSlotIndex != -1 && present && mSlotMapping != nullptr)
            if (GUI::CMenuBase* map = mSlotMapping->CreateMenu(); map != nullptr)
            {
                const int index = menu.AddSubMenu(map, true);
                menu.EnableItem(index, mPlugin->GetProcessor().GetParamsCount() > 0);
                menu.CheckItem(index, mSlotMapping->HasAssignments());
            }
        if (mRouting != nullptr && mSlotIndex != -1)
            AddRoutingMenus(menu);
        if (bound)
            AddSlotItem(menu, "Audio I/O...", [this] { EditAudioIO(); });
        menu.AddSeparator();
        if (bypassIndex >= 0 && mPlugin->GetProcessor().IsBypassed())
            menu.CheckItem(bypassIndex, true);
        if (mName != nullptr && mCustomName != nullptr)
            AddSlotItem(menu, "Rename...", [this] { RenamePlugin(); });
    }
    AddSlotItem(
        menu, "Track Undo", [this] { ToggleTrackUndo(); }, true, IsTrackingUndo());

    // Once the menu closed: the shared folder menu is another slot's again, and the menu goes
    // (it is done with; its handler may delete it).
    const auto release = [this, bound] {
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
        onClosed();
    });
}

void CLoadAudioPluginAction::AddRoutingMenus(GUI::IMenu& menu)
{
    const int inputs = static_cast<int>(mAttributes.midiInputPorts.size());
    const int outputs = static_cast<int>(mAttributes.midiOutputPorts.size());
    std::vector<bool> inputRouted(static_cast<std::size_t>(inputs), false);
    std::vector<std::array<bool, 17>> channelRouted(static_cast<std::size_t>(inputs));
    std::vector<bool> outputRouted(static_cast<std::size_t>(outputs), false);
    if (const MIDI::CMIDIRoutingTable* table = SlotRoutingOf(mRouting))
        for (const SlotMIDIConnection& c : table->GetConnections())
        {
            if (c.destinationType == 1 && c.destinationIndex == mSlotIndex && c.sourceIndex >= 0 &&
                c.sourceIndex < inputs)
            {
                inputRouted[static_cast<std::size_t>(c.sourceIndex)] = true;
                if (c.channel >= 0 && c.channel <= 16)
                    channelRouted[static_cast<std::size_t>(c.sourceIndex)][static_cast<std::size_t>(c.channel)] = true;
            }
            if (c.sourceType == 1 && c.sourceIndex == mSlotIndex && c.destinationIndex >= 0 &&
                c.destinationIndex < outputs)
                outputRouted[static_cast<std::size_t>(c.destinationIndex)] = true;
        }
    const auto any = [](const std::vector<bool>& flags) {
        for (bool flag : flags)
            if (flag)
                return true;
        return false;
    };
    const auto all = [](const std::vector<bool>& flags) {
        for (bool flag : flags)
            if (!flag)
                return false;
        return true;
    };
    if (inputs != 0)
    {
        auto* in = new GUI::CMenu("MIDI Input");
        AddSlotItem(
            *in, "None",
            [this] {
                RemoveMIDIInput({-1, 0});
            },
            true, !any(inputRouted));
        AddSlotItem(
            *in, "All Inputs",
            [this] {
                AddMIDIInput({-1, 0});
            },
            true, all(inputRouted));
        in->AddSeparator();
        for (int p = 0; p < inputs; ++p)
        {
            const auto port = static_cast<std::size_t>(p);
            auto* sub = new GUI::CMenu(mAttributes.midiInputPorts[port].c_str());
            AddSlotItem(
                *sub, "None",
                [this, p] {
                    RemoveMIDIInput({p, 0});
                },
                true, !inputRouted[port]);
            AddSlotItem(
                *sub, "All Channels",
                [this, p] {
                    AddMIDIInput({p, 0});
                },
                true, channelRouted[port][0]);
            sub->AddSeparator();
            for (int c = 1; c <= 16; ++c)
            {
                char name[32];
                std::snprintf(name, sizeof(name), "Channel %d", c);
                const bool ticked = channelRouted[port][static_cast<std::size_t>(c)];
                AddSlotItem(
                    *sub, name,
                    [this, p, c, ticked] {
                        if (ticked)
                            RemoveMIDIInput({p, c});
                        else
                            AddMIDIInput({p, c});
                    },
                    true, ticked);
            }
            const int index = in->AddSubMenu(sub, true);
            in->CheckItem(index, inputRouted[port]);
        }
        const int index = menu.AddSubMenu(in, true);
        menu.CheckItem(index, any(inputRouted));
    }
    if (outputs != 0)
    {
        auto* out = new GUI::CMenu("MIDI Output");
        AddSlotItem(
            *out, "None", [this] { RemoveMIDIOutput(-1); }, true, !any(outputRouted));
        AddSlotItem(
            *out, "All Outputs", [this] { AddMIDIOutput(-1); }, true, all(outputRouted));
        out->AddSeparator();
        for (int q = 0; q < outputs; ++q)
        {
            const bool ticked = outputRouted[static_cast<std::size_t>(q)];
            AddSlotItem(
                *out, mAttributes.midiOutputPorts[static_cast<std::size_t>(q)].c_str(),
                [this, q, ticked] {
                    if (ticked)
                        RemoveMIDIOutput(q);
                    else
                        AddMIDIOutput(q);
                },
                true, ticked);
        }
        const int index = menu.AddSubMenu(out, true);
        menu.CheckItem(index, any(outputRouted));
    }
}

void CLoadAudioPluginAction::ChangeRouting(bool add, bool input, int port, int channel)
{
    if (mRouting == nullptr || mSlotIndex == -1)
        return;
    const MIDI::CMIDIRoutingTable* held = SlotRoutingOf(mRouting);
    MIDI::CMIDIRoutingTable table = held != nullptr ? *held : MIDI::CMIDIRoutingTable();
    const int ports = static_cast<int>(input ? mAttributes.midiInputPorts.size() : mAttributes.midiOutputPorts.size());
    const auto connection = [&](int p) {
        return input ? SlotMIDIConnection(0, p, 1, mSlotIndex, channel) : SlotMIDIConnection(1, mSlotIndex, 0, p, 0);
    };
    bool changed = false;
    if (!add)
        changed = table.RemoveConnections(connection(port));
    else if (port == -1)
        for (int p = 0; p < ports; ++p)
            changed = table.AddConnection(connection(p)) || changed;
    else
        changed = table.AddConnection(connection(port));
    if (!changed)
        return;
    mRouting->BeginCapture();
    mRouting->SetValue(table);
    mRouting->EndCapture();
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
    ChangeRouting(true, false, port, 0);
}

void CLoadAudioPluginAction::RemoveMIDIOutput(int port)
{
    ChangeRouting(false, false, port, 0);
}

void CLoadAudioPluginAction::ToggleEditor()
{
    ShowEditorOrReportError(!IsEditorShown(), true);
}

void CLoadAudioPluginAction::CenterEditor()
{
    if (mEditorWindow == nullptr || !mEditorWindow->HasNativeWindow())
        ShowEditor(true, true);
    if (mEditorWindow == nullptr)
        return;
    mFollowMoves = false;
    mEditorWindow->Center();
    mFollowMoves = true;
    ApplyAlwaysOnTop();
}

void CLoadAudioPluginAction::ToggleBypass()
{
    if (mPlugin == nullptr)
        return;
    Plugin::IAudioProcessor& processor = mPlugin->GetProcessor();
    const bool bypass = !processor.IsBypassed();
    processor.SetBypass(bypass);
    WriteParam(mBypass, bypass ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::RenamePlugin()
{
    if (mCustomName == nullptr || !mServices.renamePlugin)
        return;
    // The previous dialog goes first, so that its gesture ends before the new one begins.
    mRenameDialog.reset();
    const std::shared_ptr<CLoadAudioPluginAction*> lifeline = mLifeline;
    std::unique_ptr<GUI::CWindow> dialog = mServices.renamePlugin(*this);
    // The editor may have closed the slot while the dialog ran.
    if (*lifeline == this)
        mRenameDialog = std::move(dialog);
}

void CLoadAudioPluginAction::ToggleTrackUndo()
{
    bool track = false;
    {
        std::lock_guard<std::mutex> lock(mEditLock);
        mTrackUndo = !mTrackUndo;
        track = mTrackUndo;
    }
    WriteParam(mTrackUndoParam, track ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::ToggleLearnMode()
{
    const bool wasOn = mLearning;
    mLearning = !mLearning;
    if (wasOn)
        StopLearning();
    else
        StartLearning();
}

void CLoadAudioPluginAction::MapParam(int parameterIndex)
{
    if (mMapping == nullptr)
        return;
    if (!ToggleMappedParam(parameterIndex))
        ShowMessage(2, "Parameter Mapping Failed", "Could not map parameter: all controls are already assigned.");
}

void CLoadAudioPluginAction::MapAllParams()
{
    if (mSlotMapping == nullptr || mSlotMapping->MapAll())
        return;
    if (mMessage != nullptr)
        WriteString(mMessage, "Not enough controls for all parameters.");
    else
        ShowMessage(3, "Not Enough Controls for All Parameters",
                    "All parameters could not be mapped: not enough controls available.");
}

} // namespace Velmor::Audio::PluginHost
