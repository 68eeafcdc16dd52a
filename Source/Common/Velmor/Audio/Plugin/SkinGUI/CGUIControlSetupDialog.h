#pragma once

#include "Velmor/Audio/Plugin/SkinGUI/CPluginSettingsDialog.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/ICapture.h"

namespace Velmor::Audio::Plugin
{

/** The small window in which the MIDI and automation setting of one control is edited: automation
    (outputs only), MIDI, channel, controller number, "Learn", response, minimum and maximum. Edits
    go straight into the live setting; each edit gesture in the window is also one on the control
    (begin and end of its capture) and raises the changed event as it begins. Closing the window
    stops learning; it can be made again and shows the setting as it is then. The setting, source,
    info and capture are borrowed and must outlive the window. [main thread] */
class CGUIControlSetupDialog final : public GUI::Widgets::CStyledWindow
{
public:
    CGUIControlSetupDialog(const GUI::CGUIContext& context, IMIDICCSetting& setting, IConstMIDICCMessage& source,
                           const DataModel::Objects::IConstParamInfo& paramInfo, Core::ICapture& controlCapture,
                           bool isOutput);
    ~CGUIControlSetupDialog() override;

    /** A utility panel, titled and closable. */
    bool CreateNativeWindow(GUI::BackendWindow nativeParent) override;
    Core::CEventProvider& GetChangedEvent() { return mChanged; }
    CMIDICCSettingParams& GetParams() { return mParams; }
    /** The widgets of the row, for the user's clicks; empty while the window is not made. */
    const std::vector<GUI::CWidget*>& GetRowWidgets() const { return mPage.row; }
    GUI::Widgets::CSysParamCheckBoxView* GetLearnSwitch() { return mPage.learn; }
    GUI::CWidget& GetPage() { return mPage; }

protected:
    bool OnCreate() override;

private:
    /** The control's gesture around every edit of the window. */
    class CGesture final : public Core::ICapture
    {
    public:
        CGesture(Core::ICapture& control, Core::CEventProvider& changed) : mControl(control), mChanged(changed) {}
        void BeginCapture() override;
        void EndCapture() override;
        Core::IEventProvider* GetBeginCaptureEventProvider() override { return mControl.GetBeginCaptureEventProvider(); }
        Core::IEventProvider* GetEndCaptureEventProvider() override { return mControl.GetEndCaptureEventProvider(); }
        bool IsCapturing() const override { return mControl.IsCapturing(); }

    private:
        Core::ICapture& mControl;
        Core::CEventProvider& mChanged;
    };
    class CPage final : public CSettingsPage
    {
    public:
        explicit CPage(CGUIControlSetupDialog& owner) : mOwner(owner) {}
        void BuildLayout() override;
        void Clear();
        std::vector<GUI::CWidget*> row;
        GUI::Widgets::CSysParamCheckBoxView* learn = nullptr;

    private:
        CGUIControlSetupDialog& mOwner;
    };
    void OnDestroyed();

    std::string mName;
    bool mIsOutput;
    Core::CEventProvider mChanged;
    CGesture mGesture;
    CMIDICCSettingParams mParams;
    CPage mPage{*this};
    Core::TCommand<CGUIControlSetupDialog> mDestroyedCommand{this, &CGUIControlSetupDialog::OnDestroyed};
};

} // namespace Velmor::Audio::Plugin
