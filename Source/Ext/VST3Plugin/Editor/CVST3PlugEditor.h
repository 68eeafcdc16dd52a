#pragma once

#include "Ext/VST3Plugin/IVST3EditorView.h"
#include "Velmor/Core/Geometry/C2DSize.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <atomic>
#include <memory>

namespace Velmor::Audio::Plugin
{
class IPluginGUI;
}
namespace Velmor::GUI
{
class CWindow;
}
namespace Velmor::Platform::VST3
{
class IPlugFrame;
}

namespace VelmorExt::VST3Plugin
{

class CVST3Controller;
namespace Detail
{
class CEditorRunLoop;
}

/** The editor view a host embeds: the plug-in's GUI object opened as a child window of the
    host's X11 window ("X11EmbedWindowID"), its size reported and followed through the host's
    frame, and the module's GUI loop driven from the run loop the frame (or, before any frame,
    the factory's host context) offers. Holds the component and the controller while it exists.
    [main thread] */
class CVST3PlugEditor final : public IVST3EditorView
{
public:
    using tresult = Velmor::Platform::VST3::tresult;

    /** gui may be null: the view then shows nothing. Adds a reference to both objects. */
    CVST3PlugEditor(Velmor::Audio::Plugin::IPluginGUI* gui, Velmor::Platform::VST3::FUnknown* component,
                    CVST3Controller* controller);
    CVST3PlugEditor(const CVST3PlugEditor&) = delete;
    CVST3PlugEditor& operator=(const CVST3PlugEditor&) = delete;

    tresult queryInterface(const Velmor::Platform::VST3::TUID iid, void** obj) override;
    Velmor::Platform::VST3::uint32 addRef() override;
    Velmor::Platform::VST3::uint32 release() override;

    tresult isPlatformTypeSupported(Velmor::Platform::VST3::FIDString type) override;
    tresult attached(void* parent, Velmor::Platform::VST3::FIDString type) override;
    tresult removed() override;
    tresult onWheel(float) override { return Velmor::Platform::VST3::kNotImplemented; }
    /** Keys the host hands over while its window has the keyboard: kResultTrue when the editor
        used the key, kResultFalse for the host to act on it (Space for its transport after a
        knob was clicked). */
    tresult onKeyDown(Velmor::Platform::VST3::char16 key, Velmor::Platform::VST3::int16 keyCode,
                      Velmor::Platform::VST3::int16 modifiers) override
    {
        return HostKey(true, key, keyCode, modifiers);
    }
    tresult onKeyUp(Velmor::Platform::VST3::char16 key, Velmor::Platform::VST3::int16 keyCode,
                    Velmor::Platform::VST3::int16 modifiers) override
    {
        return HostKey(false, key, keyCode, modifiers);
    }
    tresult getSize(Velmor::Platform::VST3::ViewRect* size) override;
    tresult onSize(Velmor::Platform::VST3::ViewRect*) override { return Velmor::Platform::VST3::kNotImplemented; }
    tresult onFocus(Velmor::Platform::VST3::TBool) override { return Velmor::Platform::VST3::kNotImplemented; }
    tresult setFrame(Velmor::Platform::VST3::IPlugFrame* frame) override;
    tresult canResize() override { return Velmor::Platform::VST3::kNotImplemented; }
    tresult checkSizeConstraint(Velmor::Platform::VST3::ViewRect*) override
    {
        return Velmor::Platform::VST3::kNotImplemented;
    }

    void DetachGUI() override;
    bool IsAttached() const { return mAttached; }

private:
    ~CVST3PlugEditor();
    void OnGUISizeChanged();
    tresult HostKey(bool down, Velmor::Platform::VST3::char16 key, Velmor::Platform::VST3::int16 keyCode,
                    Velmor::Platform::VST3::int16 modifiers);
    /** The shared loop, driven from the host's when one is offered. */
    void PrepareLoop();

    std::atomic<Velmor::Platform::VST3::int32> mRefCount{1};
    Velmor::Core::TCommand<CVST3PlugEditor> mSizeChangedCommand{this, &CVST3PlugEditor::OnGUISizeChanged};
    Velmor::Audio::Plugin::IPluginGUI* mGUI;
    Velmor::Platform::VST3::FUnknown* mComponent;
    CVST3Controller* mController;
    Velmor::Platform::VST3::IPlugFrame* mFrame = nullptr;
    bool mAttached = false;
    /** An opening that loaded nothing is not retried (its dialogs would run again) until the
        host removes the view and attaches it anew. */
    bool mOpenFailed = false;
    /** The size last answered: what a host asking again after a failed opening is told. */
    Velmor::Core::C2DSize mLastSize{0, 0};
    /** Opens the GUI in parent; false (and remembered) when it shows nothing. */
    bool OpenGUI(void* parent);
    /** Tells the controller when the GUI starts or stops showing. */
    void SetAttached(bool attached);
    std::shared_ptr<Detail::CEditorRunLoop> mLoop;
    /** A hidden window to open the GUI in before the host attaches the view. */
    std::unique_ptr<Velmor::GUI::CWindow> mOffscreen;
};

} // namespace VelmorExt::VST3Plugin
