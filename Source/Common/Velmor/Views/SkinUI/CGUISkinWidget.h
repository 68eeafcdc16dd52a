#pragma once

#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Views/SkinUI/CGUISkinData.h"
#include "Velmor/Views/SkinUI/CSkinUIFactory.h"
#include "Velmor/Views/SkinUI/CSkinWidgetMouseTarget.h"
#include "Velmor/Views/SkinUI/ISkinWidget.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/System/Threads/CThreadInvokerSerializer.h"
#include "Velmor/System/Timers/CThreadedTimer.h"
#include "Velmor/System/Timers/CTimerSerializer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Velmor::Serialization
{
class IHistoryManager;
}

namespace Velmor::AppEngine
{

/** The skin's background: the graphics the root element gives, replaceable while the root light
    widget stays connected to this. Draws nothing without one. [main thread] */
class CSkinBackgroundGraphics final : public Graphics::C2DGraphicsBase
{
public:
    CSkinBackgroundGraphics() = default;
    ~CSkinBackgroundGraphics() override;
    /** Owned from now on; the previous one is deleted. */
    void SetInner(Graphics::I2DGraphics* inner);
    Graphics::I2DGraphics* GetInner() const { return mInner.get(); }

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override;
    void SetSize(const Core::C2DSize& size) override;

private:
    void Detach();
    void OnInnerRedraw(const Core::C2DRectangle& rectangle) { mRedrawEvent.Notify(rectangle); }
    void OnInnerSizeChanged() { mSizeEvent.Notify(); }

    std::unique_ptr<Graphics::I2DGraphics> mInner;
    Core::TArgCommand<CSkinBackgroundGraphics, const Core::C2DRectangle&> mRedrawCommand{
        this, &CSkinBackgroundGraphics::OnInnerRedraw};
    Core::TCommand<CSkinBackgroundGraphics> mSizeCommand{this, &CSkinBackgroundGraphics::OnInnerSizeChanged};
};

/** The native widget one skin at a time is loaded into and shown by: it owns the skin's data and
    model, the loader, the message log, the refresh timers of the model (multiplexed onto the
    run loop's timer or, for a skin that asks for a refresh priority, the [skin timer thread]),
    the invoker through which the model reaches the [main thread], and the model state saved with it.
    A loaded skin opens when the native view exists and closes when it goes.
    Saved form: integer "version" 2 and object "state", the model state. [main thread] except
    the model's state-changed listener, which may run on any thread. */
class CGUISkinWidget final : public ISkinWidget, public virtual Serialization::ISerializable
{
public:
    /** The [main thread]'s invoker and timer default to the native widget's; the policy goes to the
        skin model and the saved state. */
    explicit CGUISkinWidget(const GUI::CGUIContext& context,
                            DataModel::Objects::ICustomPropertyInitFactory* persistencyPolicy = nullptr,
                            System::IThreadInvoker* guiInvoker = nullptr, System::ITimerProvider* guiTimer = nullptr);
    ~CGUISkinWidget() override;
    CGUISkinWidget(const CGUISkinWidget&) = delete;
    CGUISkinWidget& operator=(const CGUISkinWidget&) = delete;

    /** The model pass alone; the ids the skin requires, or null on failure (an error logged). */
    ISkinModelExposure* PreParseSkin(const char* path);
    /** Both passes (the model pass skipped after a successful PreParseSkin of the same load); the
        held state is restored into the model. Opens the skin when the native view exists. A
        failure (false or an error logged) leaves nothing loaded. */
    bool LoadSkin(const char* path, double zoom);
    /** Closes the skin and releases it; the held model state stays for the next load. */
    void UnloadSkin();
    bool IsSkinLoaded(const char* path, double zoom) const;
    /** A variable every later load sees before its first line, as if the skin declared it; a
        later value for the same name replaces the earlier one. */
    void SetVariable(const char* name, const char* value);
    /** An action (owned) that every later load offers its skin under the id, as if its model
        declared it. False (and nothing kept) without an id or an action, or when the id is taken. */
    bool AddAction(const char* id, DataModel::Objects::IConstAction* action);

    /** The native view: a window of its own at the position, inside a host's view when given. */
    bool CreateView(Core::C2DPoint position, std::uintptr_t parentView = 0);
    /** Closes the skin (its state captured first) and destroys the native view. */
    void DestroyView();
    bool HasView() const { return mViewCreated.load(); }

    int GetChangeCounter() const { return mChangeCounter.load(); }
    /** While held (counted), a gesture's end records no edit and no undo step: what a state
        restore writes is no edit. [any thread] */
    void HoldEditRecording() { mEditRecordingHeld.fetch_add(1); }
    void ReleaseEditRecording() { mEditRecordingHeld.fetch_sub(1); }
    Core::IEventProvider& GetStateChangedEvent() { return mStateChanged; }
    Core::IEventProvider& GetEditRecordedEvent() { return mEditRecorded; }
    Core::IEventProvider& GetOpacityChangedEvent() { return mOpacityChanged; }
    void SetHistoryManager(Serialization::IHistoryManager* manager) { mHistoryManager = manager; }
    void SetPersistencyPolicy(DataModel::Objects::ICustomPropertyInitFactory* policy);
    void SetShowLoadingReport(bool show) { mShowLoadingReport = show; }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
    /** Reads the saved form into the state given, on any thread, without restoring it. */
    bool ReadState(const Serialization::IReadDataStream& stream, CModelState& state) const;
    void RestoreState(const CModelState& state);
    const CModelState& GetHeldState() const { return mModelState; }

    // ISkinWidget
    GUI::CWidget* GetWidget() override { return &mAdapter; }
    GUI::CLightWidget* GetLightWidget() override { return &mRoot; }
    ISkinUI& GetSkinUI() override { return mSkinData; }
    void SetName(const char* name) override { mName = name != nullptr ? name : ""; }
    void SetAuthor(const char* author) override { mAuthor = author != nullptr ? author : ""; }
    void SetComment(const char* comment) override { mComment = comment != nullptr ? comment : ""; }
    void SetLanguageVersion(const char* version) override { mLanguageVersion = version != nullptr ? version : ""; }
    void SetEngineVersion(const char* version) override { mEngineVersion = version != nullptr ? version : ""; }
    const char* GetName() const { return mName.GetString(); }
    const char* GetAuthor() const { return mAuthor.GetString(); }
    const char* GetComment() const { return mComment.GetString(); }
    const char* GetLanguageVersion() const { return mLanguageVersion.GetString(); }
    const char* GetEngineVersion() const { return mEngineVersion.GetString(); }
    void SetShowInfo(bool show) override { mShowInfo = show; }
    void SetShowWarnings(bool show) override { mShowWarnings = show; }
    /** 1 and 2 move the model's timers to the [skin timer thread], anything else to the [main thread]'s run loop. */
    void SetRefreshPriority(int priority) override;
    bool IsLoaded() const override { return mSkinData.IsLoaded(); }
    Core::IEventProvider& GetLoadedChangedEvent() override { return mSkinData.GetLoadedChangedEvent(); }
    void SetBackground(Graphics::I2DGraphics* drawer) override;
    void SetOpacity(double opacity) override;
    double GetOpacity() const override { return mOpacity; }
    void SetRightClickAction(const DataModel::Objects::IConstAction* action, bool owned) override;
    void ConnectRightClickAction(const DataModel::Objects::IConstAction* action) override;
    const DataModel::Objects::IConstAction* GetRightClickAction() const override { return mMouseTarget.GetAction(); }
    /** What a right click on the skin runs when the skin names no action of its own (not owned;
        null: nothing). Stays across loads. */
    void SetDefaultRightClickAction(Core::ICommand* action) { mMouseTarget.SetDefaultAction(action); }
    bool HasDefaultRightClickAction() const override { return mMouseTarget.GetDefaultAction() != nullptr; }
    /** What a right click on the skin's root runs now. */
    Core::ICommand* GetEffectiveRightClickAction() const { return mMouseTarget.GetEffectiveAction(); }

    CGUISkinData& GetSkinData() { return mSkinData; }
    /** The loader: a product's own elements and action types, the preprocessor's defines. */
    CSkinUIFactory& GetFactory() { return mFactory; }
    CoreUtilities::CMemMessageLog& GetMessageLog() { return mLog; }
    System::CTimerSerializer& GetTimerSerializer() { return mTimerSerializer; }
    /** What the model calls when a persistent object changed, from any thread. */
    Core::ICommand& GetModelStateChangedListener() { return mOnModelStateChanged; }
    /** What counts an edit of an object outside the skin's model (a plug-in parameter), from any
        thread: an edit gesture that changed something records one undo step when it ends. */
    Core::ICommand& GetChangeCounterListener() { return mOnTrackedChange; }

private:
    /** Reaches the widget from the commands posted for its skin until disarmed. */
    struct SLifeline
    {
        std::mutex lock;
        CGUISkinWidget* widget;
    };
    class CNotifyStateChanged;

    void OpenSkin();
    void CloseSkin();
    /** Timers stopped (the timer thread joined), queued calls dropped, listeners removed. */
    void StopModelThreads();
    void ArmLifeline();
    void DisarmLifeline();
    void ShowReport(const char* path);
    void AddModelListeners();
    void RemoveModelListeners();
    void RegisterWidgetObjects();

    void OnModelStateChanged();
    void OnTrackedChange();
    void OnEditBegin();
    void OnEditEnd();
    void ApplyOpacity();

    const GUI::CGUIContext mContext;
    // Before the skin's data: the model that lists them goes first.
    std::vector<std::pair<std::string, std::unique_ptr<DataModel::Objects::IConstAction>>> mActions;
    CSkinBackgroundGraphics mBackground;
    // Before the root, whose mouse target forwards to it.
    CSkinWidgetMouseTarget mMouseTarget;
    GUI::LightWidgets::CGraphicsLightWidget mRoot{&mBackground, false};
    GUI::CLightWidgetAdapter mAdapter;
    System::IThreadInvoker& mGUIInvoker;
    System::ITimerProvider& mGUITimer;
    CoreUtilities::CMemMessageLog mLog;
    Core::TCommand<CGUISkinWidget> mOnModelStateChanged{this, &CGUISkinWidget::OnModelStateChanged};
    Core::TCommand<CGUISkinWidget> mOnTrackedChange{this, &CGUISkinWidget::OnTrackedChange};
    Core::TCommand<CGUISkinWidget> mOnEditBegin{this, &CGUISkinWidget::OnEditBegin};
    Core::TCommand<CGUISkinWidget> mOnEditEnd{this, &CGUISkinWidget::OnEditEnd};
    std::atomic<int> mChangeCounter{0};
    std::atomic<int> mEditRecordingHeld{0};
    std::atomic<bool> mEditBeganHeld{false}; // the gesture under way began during a hold
    Core::CCharString mAuthor;
    Core::CCharString mName;
    Core::CCharString mComment;
    Core::CCharString mLanguageVersion;
    Core::CCharString mEngineVersion;
    bool mShowWarnings = true;
    bool mShowInfo = false;
    bool mShowLoadingReport = true;
    Core::CEventProvider mStateChanged;
    Core::CEventProvider mOpacityChanged;
    Core::CEventProvider mEditRecorded;
    System::CThreadedTimer mThreadedTimer;
    System::CTimerSerializer mTimerSerializer;
    System::CThreadInvokerSerializer mInvokerSerializer;
    CGUISkinData mSkinData;
    CSkinParser mParser;
    CSkinUIFactory mFactory;
    Core::CCharString mPreParsedPath;
    Core::CCharString mLoadedPath;
    double mLoadedZoom = 0;
    double mOpacity = 1.0;
    bool mTopLevel = false; // the view is a window of its own, not inside a host's
    Serialization::IHistoryManager* mHistoryManager = nullptr;
    CModelState mModelState;
    bool mListening = false;
    std::atomic<bool> mViewCreated{false};
    std::mutex mLifelineLock;
    std::shared_ptr<SLifeline> mLifeline;
};

} // namespace Velmor::AppEngine
