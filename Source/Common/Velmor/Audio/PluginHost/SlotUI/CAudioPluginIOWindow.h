#pragma once

#include <functional>

#include "Velmor/Audio/DSP/Setup/CProcessorIOMap.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/Views/Widgets/CButton.h"
#include "Velmor/Views/Widgets/CDropDownList.h"
#include "Velmor/Views/Widgets/SmallWindows.h"
#include "Velmor/Views/Widgets/SystemParamWidgetViews.h"
#include "Velmor/System/Threads/TAsyncCommand.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmor::Audio::Plugin
{
class IAudioProcessor;
}

namespace Velmor::Audio::PluginHost
{

/** The modal dialog that wires a hosted plug-in to its slot's channels: how many of the
    plug-in's inputs and outputs are used ("Automatic" keeps its own layout), which host channel
    feeds each used input and takes each used output, and whether channels left free are muted.
    It edits the caller's copy of the map at every choice and answers whether "Ok" closed it; the
    caller stores the copy, or drops it. Map and processor are borrowed (the processor is only
    read). A stack object of one run. [main thread] */
class CAudioPluginIOWindow final : public GUI::Widgets::CStyledWindow
{
public:
    using CIntValue = DataModel::TCaptureValueWrapper<DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo,
                                                      DataModel::Objects::CParamInfo, int, int>;
    using CBoolValue = DataModel::TCaptureValueWrapper<DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo,
                                                       DataModel::Objects::CParamInfo, bool, bool>;

    /** A column of channel rows wraps into a further column past this height. */
    static constexpr int kMaxListHeight = 420;

    CAudioPluginIOWindow(const GUI::CGUIContext& context, DSP::CProcessorIOMap& map,
                         const Plugin::IAudioProcessor& processor, int inputChannels, int outputChannels);
    ~CAudioPluginIOWindow() override;

    /** Creates the window (owned by the parent's backend window; free without a parent), centres
        and shows it and runs its modal loop. False at once when the parent has no backend window. */
    bool RunModal(GUI::CWidget* parent);
    /** The same without a loop of our own (inside a host): shows it modal and returns; onClosed
        runs once it closed (IsAccepted tells how). False when it cannot be shown. */
    bool OpenModal(GUI::CWidget* parent, std::function<void()> onClosed);
    bool CreateNativeWindow(GUI::BackendWindow nativeParent) override { return CreateDialogWindow(nativeParent); }
    bool IsAccepted() const noexcept { return mAccepted; }

    /** What the user sees and clicks, for the tests and the screenshots. */
    GUI::Widgets::CSysParamDropDownListView* GetInputsCountList() const noexcept { return mInputsCountList; }
    GUI::Widgets::CSysParamDropDownListView* GetOutputsCountList() const noexcept { return mOutputsCountList; }
    GUI::Widgets::CSysParamCheckBoxView* GetMuteBox() const noexcept { return mMuteBox; }
    GUI::Widgets::CDropDownList& GetInputChannelList(int row)
    {
        return *mInputRows[static_cast<std::size_t>(row)].list;
    }
    GUI::Widgets::CDropDownList& GetOutputChannelList(int row)
    {
        return *mOutputRows[static_cast<std::size_t>(row)].list;
    }
    bool IsInputRowShown(int row) const;
    bool IsOutputRowShown(int row) const;
    bool IsInputHeaderShown() const;
    bool IsOutputHeaderShown() const;
    GUI::Widgets::CButton& GetOkButton() { return mOk; }
    GUI::Widgets::CButton& GetCancelButton() { return mCancel; }

protected:
    bool OnCreate() override;

private:
    class CContent final : public GUI::CWidget
    {
    public:
        void OnDraw(Graphics::IDrawSurface& surface) override;
    };
    /** Return pushes the default button. */
    class CKeys final : public GUI::CKeyboardTarget
    {
    public:
        explicit CKeys(CAudioPluginIOWindow& window) : mWindow(window) {}
        bool HandlesKey(GUI::IKeyEvent& event) override;
        void OnKeyDown(GUI::IKeyEvent& event) override;

    private:
        CAudioPluginIOWindow& mWindow;
    };
    /** One plug-in input or output: its number, its channel list and what the list reports. */
    struct SRow
    {
        std::unique_ptr<GUI::Widgets::CLabelView> label;
        std::unique_ptr<GUI::Widgets::CDropDownList> list;
        std::unique_ptr<Core::ICommand> selected;
    };

    void OnCountChanged();
    void OnChannelSelected(bool input, int row);
    void OnOk();
    void OnCancel();
    void OnDestroyed();
    void UpdateChannelRows();
    void FillChannelLists();
    /** Places every widget and fits the window to them. */
    void Layout();
    void ClearLayout();
    template <class TWidget>
    TWidget& Make(std::unique_ptr<TWidget> widget);

    DSP::CProcessorIOMap& mMap;
    const Plugin::IAudioProcessor& mProcessor;
    int mInputChannels;
    int mOutputChannels;
    int mInputs;
    int mOutputs;
    CIntValue mInputsCount;
    CIntValue mOutputsCount;
    CBoolValue mMute;
    std::vector<SRow> mInputRows;
    std::vector<SRow> mOutputRows;
    CContent mContent;
    CKeys mKeys{*this};
    GUI::Widgets::CButton mOk;
    GUI::Widgets::CButton mCancel;
    GUI::Widgets::CLabelView mInputHeader{"Input Channels", true};
    GUI::Widgets::CLabelView mOutputHeader{"Output Channels", true};
    Core::TCommand<CAudioPluginIOWindow> mCountChanged{this, &CAudioPluginIOWindow::OnCountChanged};
    Core::TCommand<CAudioPluginIOWindow> mDestroyed{this, &CAudioPluginIOWindow::OnDestroyed};
    std::unique_ptr<System::TAsyncCommand<CAudioPluginIOWindow>> mOkCommand;
    std::unique_ptr<System::TAsyncCommand<CAudioPluginIOWindow>> mCancelCommand;
    /** Widgets the layout made besides the members; none while there is no layout. */
    std::vector<std::unique_ptr<GUI::CWidget>> mCreated;
    GUI::Widgets::CSysParamDropDownListView* mInputsCountList = nullptr;
    GUI::Widgets::CSysParamDropDownListView* mOutputsCountList = nullptr;
    GUI::Widgets::CSysParamCheckBoxView* mMuteBox = nullptr;
    bool mBuilt = false;
    bool mAccepted = false;
    bool mFilling = false;
};

} // namespace Velmor::Audio::PluginHost
