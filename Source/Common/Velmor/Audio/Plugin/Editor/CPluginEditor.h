#pragma once

#include "Velmor/Audio/Plugin/Editor/IPluginEditor.h"

namespace Velmor::Audio::Plugin
{

class IPluginGUI;

/** A plug-in's GUI object offered as an editor to code that hosts plug-ins through the
    framework's own editor interface. The GUI is borrowed. [main thread] */
class CPluginEditor final : public IPluginEditor
{
public:
    explicit CPluginEditor(IPluginGUI* gui) : mGUI(gui) {}

    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEvent() override;
    /** Opens the GUI and makes it visible whatever the opening answered; answers the opening. */
    [[nodiscard]] bool Open(void* parent) override;
    void Close() override;
    [[nodiscard]] bool SetScaleFactor(double factor) override;
    void Idle() override {}

private:
    IPluginGUI* mGUI;
};

} // namespace Velmor::Audio::Plugin
