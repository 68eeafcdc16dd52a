#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"

#include <functional>
#include <memory>
#include <string>

namespace Velmor::Audio::DSP
{
class CProcessorIOMap;
class IConstFilterProductInfo;
} // namespace Velmor::Audio::DSP
namespace Velmor::Audio::Plugin
{
class IAudioPlugin;
class IAudioProcessor;
class IPluginEditor;
} // namespace Velmor::Audio::Plugin
namespace Velmor::Core
{
class ICapture;
class ICommand;
} // namespace Velmor::Core
namespace Velmor::GUI
{
class CMenuBase;
class CWidget;
class CWindow;
} // namespace Velmor::GUI
namespace Velmor::Serialization
{
class IObjectClipboard;
}

namespace Velmor::Audio::PluginHost
{

class CLoadAudioPluginAction;
class IGenericPluginEditorFactory;

/** The window a slot shows its hosted plug-in's editor in, as the slot controller drives it.
    [main thread] */
class IPluginSlotEditorWindow
{
public:
    class IListener
    {
    public:
        /** The user closed the window. */
        virtual void OnEditorWindowClosed() = 0;
        virtual void OnEditorWindowMoved() = 0;
        virtual ~IListener() = default;
    };

    /** Null: no more notifications. */
    virtual void SetListener(IListener* listener) = 0;
    virtual void SetTitlePrefix(const std::string& prefix) = 0;
    /** Attaches the editor (null: the window opens without content) under a title made of the
        prefix and the plug-in's name; makes the native window when there is none. */
    virtual void OpenEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo& product) = 0;
    /** Detaches the editor while the window stays. */
    virtual void DetachEditor() = 0;
    /** Destroys the native window; the object stays for a later OpenEditor. */
    virtual void Destroy() = 0;
    virtual bool HasNativeWindow() const = 0;
    virtual void Show(bool show) = 0;
    virtual Core::C2DPoint GetPosition() const = 0;
    virtual void Move(const Core::C2DPoint& position) = 0;
    virtual void Center() = 0;
    /** Brings the window to the front; floating keeps it above the other windows. */
    virtual void BringToFront(bool floating) = 0;
    virtual ~IPluginSlotEditorWindow() = default;
};

/** The parameter mapping of one slot: the hosted parameters assigned to the skin's mapping
    controls, the learners, and their share of the slot menu and the clipboard. [main thread] */
class IPluginSlotMapping
{
public:
    /** Follows the mapping table and the slot's plug-in again. */
    virtual void Update() = 0;
    /** Drops every mapped parameter (the table stays). */
    virtual void Release() = 0;
    virtual void StartLearning() = 0;
    virtual void StopLearning() = 0;
    /** Assigns or frees the hosted parameter (-1: frees every assignment of the slot); false
        when no control was free. */
    virtual bool Toggle(int parameterIndex) = 0;
    /** Assigns every hosted parameter; false when the controls ran out. */
    virtual bool MapAll() = 0;
    /** The "Params Map" sub-menu, owned by the caller, or null. */
    virtual GUI::CMenuBase* CreateMenu() = 0;
    /** Whether a hosted parameter of the slot is assigned. */
    virtual bool HasAssignments() = 0;
    /** Puts the slot's assignments on the clipboard (nothing when it has none). */
    virtual void Copy(Serialization::IObjectClipboard& clipboard) = 0;
    /** Takes assignments from the clipboard for the slot; false when the controls ran out. */
    virtual bool Paste(Serialization::IObjectClipboard& clipboard) = 0;
    virtual ~IPluginSlotMapping() = default;
};

/** What the editor object hands every slot controller it makes: the skin's gesture, its change
    command, the skin's widget and the windows that live beside the slot. Each part may be absent;
    what needs it is then switched off. */
struct SPluginSlotServices
{
    /** Begun and ended around each recorded change and each slot menu. */
    Core::ICapture* capture = nullptr;
    /** Signals a change of the plug-in's state to the host. */
    Core::ICommand* modelChanged = nullptr;
    /** The skin's widget: parent of the menu, the dialogs and the message boxes. */
    GUI::CWidget* widget = nullptr;
    std::function<std::unique_ptr<IPluginSlotEditorWindow>(GUI::CWidget* keyTarget)> makeEditorWindow;
    /** Null: the slot's own mapping over the mapping table. */
    std::function<std::unique_ptr<IPluginSlotMapping>(CLoadAudioPluginAction& slot)> makeMapping;
    /** Runs a window of the caller's over the map (modal); true when accepted. Without it the
        slot runs its own audio I/O window over the widget. */
    std::function<bool(DSP::CProcessorIOMap& map, Plugin::IAudioProcessor& processor, int channels,
                       const std::string& title, GUI::CWidget* parent)>
        editAudioIO;
    /** Makes the editor shown for a hosted plug-in without one of its own, when the slot names a
        skin for it (borrowed; null: no such editors). */
    IGenericPluginEditorFactory* genericEditors = nullptr;
    /** Lets the user edit the slot's custom name string in a dialog at the slot's pop-up position
        (modal); answers the dialog, which the slot keeps until the next rename or its release. */
    std::function<std::unique_ptr<GUI::CWindow>(CLoadAudioPluginAction& slot)> renamePlugin;
};

} // namespace Velmor::Audio::PluginHost
