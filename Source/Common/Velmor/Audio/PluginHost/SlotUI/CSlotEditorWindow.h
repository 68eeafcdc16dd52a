#pragma once

#include "Velmor/Audio/PluginHost/SlotUI/CPluginEditorWindow.h"
#include "Velmor/Audio/PluginHost/SlotUI/PluginSlotServices.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <memory>

namespace Velmor::GUI
{
class CGUIContext;
}

namespace Velmor::Audio::PluginHost
{

/** The slot controller's editor window over the toolkit's plug-in editor window: keys the editor
    leaves alone go to the key target (the skin's widget), which also parents the window.
    [main thread] */
class CSlotEditorWindow final : public IPluginSlotEditorWindow
{
public:
    CSlotEditorWindow(const GUI::CGUIContext& context, GUI::CWidget* keyTarget);
    ~CSlotEditorWindow() override;
    CSlotEditorWindow(const CSlotEditorWindow&) = delete;
    CSlotEditorWindow& operator=(const CSlotEditorWindow&) = delete;

    void SetListener(IListener* listener) override { mListener = listener; }
    void SetTitlePrefix(const std::string& prefix) override;
    void OpenEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo& product) override;
    void DetachEditor() override;
    void Destroy() override;
    bool HasNativeWindow() const override;
    void Show(bool show) override;
    Core::C2DPoint GetPosition() const override;
    void Move(const Core::C2DPoint& position) override;
    /** Centred on the screen. */
    void Center() override;
    void BringToFront(bool floating) override;

    CPluginEditorWindow& GetWindow() { return mWindow; }

private:
    void OnUserClose();
    void OnFrameChanged();

    CPluginEditorWindow mWindow;
    GUI::CWidget* mKeyTarget;
    IListener* mListener = nullptr;
    Core::TCommand<CSlotEditorWindow> mCloseCommand{this, &CSlotEditorWindow::OnUserClose};
    Core::TCommand<CSlotEditorWindow> mFrameCommand{this, &CSlotEditorWindow::OnFrameChanged};
};

/** Makes the slot's editor window on the key target's context; null without a key target. */
std::unique_ptr<IPluginSlotEditorWindow> MakeSlotEditorWindow(GUI::CWidget* keyTarget);

} // namespace Velmor::Audio::PluginHost
