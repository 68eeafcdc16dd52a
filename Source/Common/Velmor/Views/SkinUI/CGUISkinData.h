#pragma once

#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/Views/SkinUI/CWidgetOpenList.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmor::Core
{
class IMessageLog;
}
namespace Velmor::DataModel::Objects
{
class ICustomPropertyInitFactory;
}
namespace Velmor::System
{
class IThreadInvoker;
class ITimerProvider;
} // namespace Velmor::System

namespace Velmor::AppEngine
{

/** The data of the skin loaded into a skin widget: its model and registries of what the skin's
    elements build, opened, closed, disconnected and released together with the skin. The same
    data serves every skin loaded into its widget. Its capture is running while any registered
    source's gesture runs. [main thread] */
class CGUISkinData final : public ISkinUI, public Core::ICapture
{
public:
    /** Timer provider, thread invoker, factory and log are borrowed by the model. */
    CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                 DataModel::Objects::ICustomPropertyInitFactory* persistencyPolicy, Core::IMessageLog* log);
    ~CGUISkinData() override;
    CGUISkinData(const CGUISkinData&) = delete;
    CGUISkinData& operator=(const CGUISkinData&) = delete;

    ISkinModel& GetSkinModel() override { return mModel; }
    CSkinModel& GetModel() { return mModel; }
    const CSkinModel& GetModel() const { return mModel; }
    Core::ICapture* GetCapture() override { return this; }
    double GetScaleFactor() const override { return mScaleFactor; }
    void SetScaleFactor(double scale) { mScaleFactor = scale; }
    int GetRefreshPriority() const override { return mRefreshPriority; }
    void SetRefreshPriority(int priority) override { mRefreshPriority = priority; }
    ISkinWidgetOpenList& GetWidgetOpenList() override { return mOpenList; }
    CWidgetOpenList& GetOpenList() { return mOpenList; }
    void SetParentWidgetOpenList(ISkinWidgetOpenList* parent) override;
    void AddRootCell(Layout::ILayoutCell* cell) override;
    void AddTableRow(Layout::ITableLayoutRow* row) override;
    void AddLightWidget(GUI::CLightWidget* widget) override;
    void AddDisconnectCommand(Core::ICommand* command) override;
    /** Run at every close, in registration order (hiding a tooltip, destroying a window's native
        object); owned, deleted at unload. */
    void AddCloseCommand(Core::ICommand* command) override;
    void AddWidget(GUI::CWidget* widget) override;
    const GUI::CGUIContext* GetGUIContext() const override { return mContext; }
    /** Not owned; it outlives the data. */
    void SetGUIContext(const GUI::CGUIContext* context) { mContext = context; }
    /** Each path is withdrawn once at unload: a file another skin registered too stays for it. */
    void AddFontFile(const std::string& path) override;
    void AddCapture(const Core::IConstCapture* capture) override;
    void RemoveCapture(const Core::IConstCapture* capture) override;

    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mCaptureCount > 0; }
    /** The begin event fires when the count leaves 0. */
    void BeginCapture() override;
    /** Never below 0; the end event fires when the count returns to 0. */
    void EndCapture() override;

    /** The [main thread]'s invoker; null until the owner sets it. */
    System::IThreadInvoker* GetThreadInvoker() const { return mGUIInvoker; }
    void SetThreadInvoker(System::IThreadInvoker* invoker) { mGUIInvoker = invoker; }

    bool IsLoaded() const { return mLoaded; }
    /** Notifies the loaded-changed event when the state changes. */
    void SetLoaded(bool loaded);
    Core::IEventProvider& GetLoadedChangedEvent() { return mLoadedChanged; }

    /** Runs the close commands; what they close opens again with the skin. */
    void Close();
    /** Disconnects the model and takes the cells and light widgets out of their parents; runs and
        deletes the disconnect commands. */
    void Disconnect();
    /** Close, Disconnect, then the model is cleared and everything registered deleted, newest
        first. Harmless when repeated. */
    void Unload() override;

    /** How many objects the registries hold (the model's excepted). */
    std::size_t GetRegisteredCount() const;

private:
    CSkinModel mModel;
    int mRefreshPriority = 0;
    double mScaleFactor = 1.0;
    std::vector<std::unique_ptr<Core::ICommand>> mCloseCommands;
    std::vector<GUI::CLightWidget*> mLightWidgets;
    std::vector<GUI::CWidget*> mWidgets;
    std::vector<std::string> mFontFiles;
    std::vector<Layout::ILayoutCell*> mRootCells;
    std::vector<Layout::ITableLayoutRow*> mTableRows;
    std::vector<std::unique_ptr<Core::ICommand>> mDisconnectCommands;
    System::IThreadInvoker* mGUIInvoker = nullptr;
    const GUI::CGUIContext* mContext = nullptr;
    CWidgetOpenList mOpenList;
    CWidgetOpenList* mParentOpenList = nullptr;
    bool mLoaded = false;
    Core::CEventProvider mLoadedChanged;
    std::vector<const Core::IConstCapture*> mCaptureSources;
    int mCaptureCount = 0;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    Core::TCommand<CGUISkinData> mSourceBegan{this, &CGUISkinData::BeginCapture};
    Core::TCommand<CGUISkinData> mSourceEnded{this, &CGUISkinData::EndCapture};

    void ForgetCaptureSource(const Core::IConstCapture* capture);
};

} // namespace Velmor::AppEngine
