/*
 * Runs a skin inside a widget: parses it into a model and elements, opens it once both a loaded
 * skin and a native view exist, and keeps its values across closing and reloading. LoadSkin and
 * CreateView may come in either order; whichever is second opens the skin. While it is open,
 * timers and a serialized invoker refresh the model, and model changes are passed on to the GUI
 * thread. Edit gestures become undo steps. Closing captures the model's state, which the next load
 * restores, and unloading stops the refresh before anything it uses is deleted.
 */
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"

#include "Velmor/AppEngine/CSkinModelExposure.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/CGUIContext.h"
#include "Velmor/GUI/SkinLoadingReport.h"
#include "Velmor/Runtime/CDynamicObject.h"
#include "Velmor/Serialization/History/IHistoryManager.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <algorithm>

namespace Velmor::AppEngine
{

// ---- background ----

CSkinBackgroundGraphics::~CSkinBackgroundGraphics()
{
    Detach();
}

// Must run while mInner still points at the old drawer: the listeners are members of this object
// and may not stay registered with a drawer it has let go.
void CSkinBackgroundGraphics::Detach()
{
    if (mInner == nullptr)
        return;
    Core::TIArgCommand<const Core::C2DRectangle&>* redraw = &mRedrawCommand;
    mInner->GetRedrawEvent().RemoveListener(redraw, false);
    Core::ICommand* size = &mSizeCommand;
    mInner->GetSizeChangedEvent().RemoveListener(size, false);
}

void CSkinBackgroundGraphics::SetInner(Graphics::I2DGraphics* inner)
{
    // Read before the swap and passed on, so that a new drawer covers the same area as the old
    // one.
    const Core::C2DSize size = GetSize();
    Detach();
    mInner.reset(inner);
    if (mInner != nullptr)
    {
        mInner->GetRedrawEvent().AddListener(&mRedrawCommand);
        mInner->GetSizeChangedEvent().AddListener(&mSizeCommand);
        mInner->SetSize(size);
    }
    RedrawAll();
}

void CSkinBackgroundGraphics::Draw(Graphics::IDrawSurface& surface)
{
    if (mInner != nullptr)
        mInner->Draw(surface);
}

bool CSkinBackgroundGraphics::HitTest(const Core::C2DPoint& point)
{
    return mInner != nullptr && mInner->HitTest(point);
}

bool CSkinBackgroundGraphics::SetOpacity(double opacity)
{
    return mInner != nullptr && mInner->SetOpacity(opacity);
}

bool CSkinBackgroundGraphics::IsTransparent()
{
    // Without a drawer nothing is painted, so the background counts as transparent.
    return mInner == nullptr || mInner->IsTransparent();
}

void CSkinBackgroundGraphics::SetSize(const Core::C2DSize& size)
{
    if (mInner != nullptr)
        mInner->SetSize(size);
    C2DGraphicsBase::SetSize(size);
}

// ---- the widget ----

/** Posted from another thread; reaches the widget only while its lifeline is armed. */
class CGUISkinWidget::CNotifyStateChanged final : public Core::ICommand
{
public:
    explicit CNotifyStateChanged(std::shared_ptr<SLifeline> lifeline) : mLifeline(std::move(lifeline)) {}
    void Execute() override
    {
        // Held across the notification, so that DisarmLifeline on another thread waits until it is
        // over.
        std::lock_guard<std::mutex> lock(mLifeline->lock);
        if (mLifeline->widget != nullptr)
            mLifeline->widget->mStateChanged.Notify();
    }

private:
    std::shared_ptr<SLifeline> mLifeline;
};

// The members build on each other: the adapter supplies the invoker and timer when none is passed,
// the serializers wrap these, and the skin's model gets the serializers in place of the originals.
CGUISkinWidget::CGUISkinWidget(const GUI::CGUIContext& context,
                               DataModel::Objects::ICustomPropertyInitFactory* persistencyPolicy,
                               System::IThreadInvoker* guiInvoker, System::ITimerProvider* guiTimer)
    : mContext(context),
      mAdapter(context, &mRoot, false),
      mGUIInvoker(guiInvoker != nullptr ? *guiInvoker : mAdapter.GetThreadInvoker()),
      mGUITimer(guiTimer != nullptr ? *guiTimer : mAdapter.GetTimerProvider()),
      mThreadedTimer(&mGUIInvoker, false),
      mTimerSerializer(&mGUITimer, false),
      mInvokerSerializer(&mGUIInvoker, nullptr, Core::kDefaultRefreshPeriodMs),
      mSkinData(&mTimerSerializer, &mInvokerSerializer, persistencyPolicy, &mLog),
      mParser(&mLog),
      mFactory(&mLog, mParser, *this),
      mModelState(persistencyPolicy)
{
    mRoot.GetUserMouseTarget().SetTarget(&mMouseTarget);
    // The skin's proxies refresh when their sources change, not on a period of their own, at
    // most once a refresh period.
    mTimerSerializer.SetWakeInvoker(&mGUIInvoker, Core::kDefaultRefreshPeriodMs);
    mSkinData.SetThreadInvoker(&mGUIInvoker);
    mSkinData.SetGUIContext(&mContext);
    mSkinData.GetModel().SetEnabled(false);
    // The root element starts from the system's default font.
    mFactory.GetElementsHandler().GetBuildState().mRootFontReset = true;
    // Each edit gesture of the skin's controls (nested ones as one) records one undo step.
    mSkinData.GetBeginCaptureEventProvider()->AddListener(mOnEditBegin);
    mSkinData.GetEndCaptureEventProvider()->AddListener(mOnEditEnd);
}

CGUISkinWidget::~CGUISkinWidget()
{
    // Unload below may end a gesture that is still running; with these listeners gone, that end
    // records no undo step.
    mSkinData.GetBeginCaptureEventProvider()->PurgeListener(&mOnEditBegin);
    mSkinData.GetEndCaptureEventProvider()->PurgeListener(&mOnEditEnd);
    // No timer thread may hand another tick over (it is joined) and nothing posted for the skin
    // may reach the widget from now on: both go before anything the skin refers to.
    StopModelThreads();
    DisarmLifeline();
    mSkinData.Unload();
    mInvokerSerializer.Clear();
    SetRightClickAction(nullptr, false);
    mRoot.GetUserMouseTarget().SetTarget(nullptr);
    mAdapter.Destroy();
}

void CGUISkinWidget::ArmLifeline()
{
    // Two locks are in play: mLifelineLock guards which lifeline is current, the lifeline's own
    // lock guards its pointer to the widget.
    std::lock_guard<std::mutex> lock(mLifelineLock);
    if (mLifeline == nullptr)
    {
        mLifeline = std::make_shared<SLifeline>();
        mLifeline->widget = this;
    }
}

void CGUISkinWidget::DisarmLifeline()
{
    std::shared_ptr<SLifeline> lifeline;
    {
        std::lock_guard<std::mutex> lock(mLifelineLock);
        // Commands still queued share the old lifeline and keep it alive; once its pointer is null
        // they do nothing. The next ArmLifeline makes a new one, so an old command cannot reach a
        // skin opened later.
        lifeline.swap(mLifeline);
    }
    if (lifeline != nullptr)
    {
        // Waits for a posted command that is notifying right now.
        std::lock_guard<std::mutex> lock(lifeline->lock);
        lifeline->widget = nullptr;
    }
}

// Stops from the source onwards: first the timer, then the serializer it feeds, then the invoker,
// whose pending work is dropped. CloseSkin flushes that work instead, because there the model
// lives on.
void CGUISkinWidget::StopModelThreads()
{
    mThreadedTimer.Stop();
    mTimerSerializer.SetEnabled(false);
    mInvokerSerializer.Stop();
    mInvokerSerializer.Clear();
    RemoveModelListeners();
}

void CGUISkinWidget::AddModelListeners()
{
    // The flag keeps a second call from registering the listeners twice; RestoreState reads it
    // too.
    if (mListening)
        return;
    mListening = true;
    ISkinModel& model = mSkinData.GetSkinModel();
    model.GetStateChangedEvent().AddListener(&mOnModelStateChanged);
    model.GetTrackedStateChangedEvent().AddListener(&mOnTrackedChange);
}

void CGUISkinWidget::RemoveModelListeners()
{
    if (!mListening)
        return;
    mListening = false;
    ISkinModel& model = mSkinData.GetSkinModel();
    Core::ICommand* stateChanged = &mOnModelStateChanged;
    model.GetStateChangedEvent().RemoveListener(stateChanged, false);
    Core::ICommand* tracked = &mOnTrackedChange;
    model.GetTrackedStateChangedEvent().RemoveListener(tracked, false);
}

void CGUISkinWidget::ShowReport(const char* path)
{
    if (mShowLoadingReport)
        GUI::ShowSkinLoadingReport(mContext, mLog, mShowWarnings, mShowInfo, path);
}

void CGUISkinWidget::RegisterWidgetObjects()
{
    IAppObjectsDictionary& objects = mSkinData.GetSkinModel().GetObjects();
    // The object doubles as a marker: while it is in the model, the actions have been published as
    // well. An action added later reaches the model with the next load that finds the marker gone.
    if (objects.GetObject("velmorUI.model_thread") != nullptr)
        return;
    auto* modelThread = new Runtime::CDynamicObject(1);
    modelThread->AddInterfaceAs<Core::IRefreshTime>(&mInvokerSerializer, false);
    objects.AddObject("velmorUI.model_thread", modelThread, 1);
    // mActions keeps owning the actions, so they survive an unload and serve the next load.
    for (const auto& [id, action] : mActions)
        mSkinData.GetSkinModel().AddAction(id.c_str(), action.get(), nullptr, false);
}

void CGUISkinWidget::SetVariable(const char* name, const char* value)
{
    mFactory.GetElementsHandler().GetModelFactory().SetDefine(name, value);
}

// Takes ownership in every case: an action refused for an empty or duplicate id is deleted here.
bool CGUISkinWidget::AddAction(const char* id, DataModel::Objects::IConstAction* action)
{
    std::unique_ptr<DataModel::Objects::IConstAction> owned(action);
    if (id == nullptr || *id == '\0' || action == nullptr)
        return false;
    for (const auto& entry : mActions)
        if (entry.first == id)
            return false;
    mActions.emplace_back(id, std::move(owned));
    return true;
}

ISkinModelExposure* CGUISkinWidget::PreParseSkin(const char* path)
{
    mPreParsedPath = "";
    const bool ok = mFactory.PreParseFile(path);
    // A logged message of kind 0 makes the parse a failure even when the parser returned true.
    const bool success = ok && mLog.GetMessageCount(0) == 0;
    ShowReport(path);
    mLog.Clear();
    if (!success)
        return nullptr;
    mPreParsedPath = path;
    // The list belongs to the parser's factory, which LoadSkin resets: use it before loading.
    return &mFactory.GetElementsHandler().GetModelFactory().GetRequiredObjectIds();
}

bool CGUISkinWidget::LoadSkin(const char* path, double zoom)
{
    // Forgotten before the attempt, so that after a failed load IsSkinLoaded does not answer for
    // the earlier skin.
    mPreParsedPath = "";
    mLoadedPath = "";
    mLoadedZoom = 0;
    RegisterWidgetObjects();
    // Set before the parse, since the elements built by it can ask the skin data for the scale.
    mSkinData.SetScaleFactor(zoom);
    const bool ok = mFactory.LoadFromFile(path, &mModelState);
    const bool success = ok && mLog.GetMessageCount(0) == 0;
    mSkinData.GetModel().SetEnabled(true);
    ShowReport(path);
    mLog.Clear();
    mParser.ResetElementHandlers();
    mFactory.Reset();
    if (success)
    {
        mLoadedZoom = zoom;
        mLoadedPath = path;
        // Without a view the skin stays loaded but closed, and CreateView opens it.
        if (HasView())
            OpenSkin();
        return true;
    }
    // A failed load can leave part of the skin built; it is taken down in the same order as in
    // UnloadSkin.
    StopModelThreads();
    DisarmLifeline();
    mSkinData.Unload();
    mInvokerSerializer.Clear();
    // The owner may publish into the empty model again before its next load.
    mSkinData.GetModel().SetEnabled(true);
    return false;
}

void CGUISkinWidget::UnloadSkin()
{
    // Comes first because it captures the values from the model while it is still filled;
    // mModelState then carries them into the next LoadSkin.
    CloseSkin();
    StopModelThreads();
    DisarmLifeline();
    mSkinData.Unload();
    // Cleared again, because unloading may itself have posted work that refers to what is now
    // deleted.
    mInvokerSerializer.Clear();
    mPreParsedPath = "";
    mLoadedPath = "";
    mLoadedZoom = 0;
}

bool CGUISkinWidget::IsSkinLoaded(const char* path, double zoom) const
{
    // The zoom must match exactly: a skin loaded at 1.0 is not the loaded one when asked for at
    // 1.5.
    return zoom == mLoadedZoom && mLoadedPath == (path != nullptr ? path : "");
}

void CGUISkinWidget::OpenSkin()
{
    if (mSkinData.IsLoaded() || mLoadedPath.IsEmpty())
        return;
    ArmLifeline();
    mSkinData.GetModel().SetEnabled(true);
    CWidgetOpenList& openList = mSkinData.GetOpenList();
    openList.SetEnabled(true);
    openList.Execute();
    // Added after the open list has run, so that what opening the widgets changes in the model is
    // not reported or counted as an edit.
    AddModelListeners();
    mInvokerSerializer.Start();
    if (mSkinData.GetRefreshPriority() != 0)
        mThreadedTimer.Start();
    mTimerSerializer.SetEnabled(true);
    // What the proxies' sources changed before the view was there shows now.
    mTimerSerializer.Wake();
    mInvokerSerializer.Execute();
    mSkinData.SetLoaded(true);
}

void CGUISkinWidget::CloseSkin()
{
    if (!mSkinData.IsLoaded())
        return;
    if (HasView())
    {
        // Captured before the refresh stops and the model is disabled. Without a view the state
        // held from earlier is kept.
        mModelState.Clear();
        mSkinData.GetModel().CaptureState(mModelState, nullptr, false);
        // The next restore binds every value to the policy again.
        mModelState.ResetPropertyInitializers();
    }
    mThreadedTimer.Stop();
    mTimerSerializer.SetEnabled(false);
    // Work already queued is carried out before the invoker stops, while the listeners are still
    // registered.
    mInvokerSerializer.Flush();
    mInvokerSerializer.Stop();
    RemoveModelListeners();
    CWidgetOpenList& openList = mSkinData.GetOpenList();
    openList.SetEnabled(false);
    openList.CloseAll();
    mSkinData.GetModel().SetEnabled(false);
    mSkinData.Close();
    mSkinData.SetLoaded(false);
}

bool CGUISkinWidget::CreateView(Core::C2DPoint position, std::uintptr_t parentView)
{
    if (!mAdapter.Create(position, parentView))
        return false;
    // Both flags must be set before ApplyOpacity, which checks them; a parent of 0 means a window
    // of its own.
    mViewCreated = true;
    mTopLevel = parentView == 0;
    ApplyOpacity();
    OpenSkin();
    return true;
}

void CGUISkinWidget::DestroyView()
{
    if (!HasView())
        return;
    // The view still counts as present here, because CloseSkin captures the state only while
    // HasView() holds.
    CloseSkin();
    mViewCreated = false;
    mAdapter.Destroy();
}

void CGUISkinWidget::SetPersistencyPolicy(DataModel::Objects::ICustomPropertyInitFactory* policy)
{
    mSkinData.GetModel().SetCustomPropertyInitFactory(policy);
    // The held state needs the policy as well, since LoadSkin and RestoreState feed the model from
    // it.
    mModelState.SetCustomPropertyInitFactory(policy);
}

void CGUISkinWidget::SetRefreshPriority(int priority)
{
    if (priority == mSkinData.GetRefreshPriority())
        return;
    mSkinData.SetRefreshPriority(priority);
    // Priorities 1 and 2 tick from the threaded timer, all others, such as 0 or 3, from the GUI
    // timer.
    mTimerSerializer.SetTimerProvider(priority == 1 || priority == 2 ? static_cast<System::ITimerProvider*>(&mThreadedTimer)
                                                                     : &mGUITimer);
}

void CGUISkinWidget::SetBackground(Graphics::I2DGraphics* drawer)
{
    mBackground.SetInner(drawer);
}

void CGUISkinWidget::SetOpacity(double opacity)
{
    const bool changed = opacity != mOpacity;
    mOpacity = opacity;
    ApplyOpacity();
    if (changed && HasView())
        mOpacityChanged.Notify();
}

void CGUISkinWidget::ApplyOpacity()
{
    // Only a window of its own can be see-through: one inside a host's window has no opacity.
    // Never quite invisible, so that the window can still be found.
    if (!HasView() || !mTopLevel || mAdapter.GetWindow() == 0)
        return;
    // Maps 0..1 to about 0.14..1: opacity 0 gives 35.5/255 = 0.139, 0.5 gives 145.5/255 = 0.571,
    // and 1 gives 255.5/255, which min cuts to 1.
    const double alpha = std::min(1.0, (220.0 * std::clamp(mOpacity, 0.0, 1.0) + 35.5) / 255.0);
    mAdapter.GetBackend().SetWindowOpacity(mAdapter.GetWindow(), alpha);
}

void CGUISkinWidget::SetRightClickAction(const DataModel::Objects::IConstAction* action, bool owned)
{
    mMouseTarget.SetAction(action, owned);
}

void CGUISkinWidget::ConnectRightClickAction(const DataModel::Objects::IConstAction* action)
{
    SetRightClickAction(action, false);
}

// May run on a refresh thread. On the GUI thread listeners are told directly; elsewhere a command
// is posted that holds the lifeline and not the widget, which may be gone when it runs.
void CGUISkinWidget::OnModelStateChanged()
{
    if (!HasView())
        return;
    if (mGUIInvoker.IsCurrentThread())
    {
        mStateChanged.Notify();
        return;
    }
    std::shared_ptr<SLifeline> lifeline;
    {
        std::lock_guard<std::mutex> lock(mLifelineLock);
        lifeline = mLifeline;
    }
    // A skin that is not open (or already unloaded) has nobody to tell.
    if (lifeline == nullptr)
        return;
    auto* command = new CNotifyStateChanged(std::move(lifeline));
    // When Post fails the command was not taken over, so it is deleted here.
    if (!mGUIInvoker.Post(command, true))
        delete command;
}

void CGUISkinWidget::OnTrackedChange()
{
    // What a state restore writes is no change of the user's.
    if (mEditRecordingHeld.load() > 0)
        return;
    // Atomic, as changes can come from a refresh thread while a gesture begins or ends on another.
    mChangeCounter.fetch_add(1, std::memory_order_seq_cst);
}

void CGUISkinWidget::OnEditBegin()
{
    // Starts from 0, so that changes made outside any gesture do not turn an empty one into an
    // undo step.
    mChangeCounter.exchange(0);
    // Remembers a hold in force at the start: if it goes from 1 to 0 during the gesture, OnEditEnd
    // still finds the flag set and records nothing.
    mEditBeganHeld.store(mEditRecordingHeld.load() > 0);
}

void CGUISkinWidget::OnEditEnd()
{
    // A gesture that changed nothing records nothing, nor does one an undo or redo feeds, nor a
    // state restore.
    if (mChangeCounter.load() == 0 || mHistoryManager == nullptr || mHistoryManager->IsRestoring() ||
        mEditRecordingHeld.load() > 0 || mEditBeganHeld.exchange(false))
        return;
    // Listeners hear of the edit before the history saves the state.
    mEditRecorded.Notify();
    mHistoryManager->SaveState();
}

// ---- state ----

bool CGUISkinWidget::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    // An open skin is captured afresh; otherwise the state held since the last close or load is
    // written.
    if (HasView() && mSkinData.IsLoaded())
    {
        auto& self = const_cast<CGUISkinWidget&>(*this);
        self.mModelState.Clear();
        self.mSkinData.GetModel().CaptureState(
            self.mModelState, static_cast<const Containers::IConstNamedAttributes*>(stream.GetContext()), false);
    }
    stream.WriteInt("version", 2);
    stream.WriteObject("state", mModelState);
    return true;
}

bool CGUISkinWidget::ReadState(const Serialization::IReadDataStream& stream, CModelState& state) const
{
    state.Clear();
    // With the mode flag set, the stream is laid over the current values, so those it lacks, or
    // all if the read fails, stay as they are. Without the flag a failed read leaves the state
    // empty.
    if (stream.GetModeFlag() && HasView() && mSkinData.IsLoaded())
        mSkinData.GetModel().CaptureState(
            state, static_cast<const Containers::IConstNamedAttributes*>(stream.GetContext()), false);
    if (!stream.ReadObject("state", state) && !stream.GetModeFlag())
        state.Clear();
    return true;
}

bool CGUISkinWidget::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // The held state is also what the next load restores.
    ReadState(stream, mModelState);
    RestoreState(mModelState);
    return true;
}

void CGUISkinWidget::RestoreState(const CModelState& state)
{
    // The tracked listener is off during the restore, so that restored values do not count as the
    // user's edits. mListening stays true, as the other listener remains; the listener comes back
    // only if it was there before.
    const bool listening = mListening;
    if (listening)
    {
        Core::ICommand* tracked = &mOnTrackedChange;
        mSkinData.GetSkinModel().GetTrackedStateChangedEvent().RemoveListener(tracked, false);
    }
    // The model gets a copy, so the caller's state, often mModelState itself, stays as it was.
    CModelState copy(state);
    mSkinData.GetSkinModel().RestoreState(copy);
    if (listening)
        mSkinData.GetSkinModel().GetTrackedStateChangedEvent().AddListener(&mOnTrackedChange);
}

} // namespace Velmor::AppEngine
