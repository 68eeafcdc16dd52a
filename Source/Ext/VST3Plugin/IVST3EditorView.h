#pragma once

#include "Platform/VST3/IPlugView.h"

namespace Velmor::Audio::Plugin
{
class IPluginGUI;
}

namespace VelmorExt::VST3Plugin
{

class CVST3Controller;

/** The editor view as the controller holds it. The view lives in the editor half of a bundle,
    which the processing half loads only when a host first asks for a view, so the controller
    reaches it through this interface alone. [main thread] */
class IVST3EditorView : public Velmor::Platform::VST3::IPlugView
{
public:
    /** The plug-in is going away: the GUI is closed and forgotten. */
    virtual void DetachGUI() = 0;

protected:
    ~IVST3EditorView() = default;
};

/** Makes a view over gui (may be null) holding component and controller; one reference. */
using CreateVST3EditorView = IVST3EditorView* (*)(Velmor::Audio::Plugin::IPluginGUI* gui,
                                                  Velmor::Platform::VST3::FUnknown* component,
                                                  CVST3Controller* controller);

/** Installed by the editor half when it is loaded (or linked in); null before. */
void SetVST3EditorViewFactory(CreateVST3EditorView create) noexcept;
CreateVST3EditorView GetVST3EditorViewFactory() noexcept;

} // namespace VelmorExt::VST3Plugin
