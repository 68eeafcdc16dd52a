#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/IDisconnectAndPause.h"

#include <atomic>
#include <memory>

namespace Velmor::Core
{
class ICapture;
class IEventProvider;
} // namespace Velmor::Core
namespace Velmor::DataModel::Objects
{
class IConstAction;
}
namespace Velmor::System
{
class IThreadInvoker;
}

namespace Velmor::AppEngine
{

/** Runs an action on every notification of an event, when its condition (if any) is not 0, at
    once or posted to the model's thread. Events while paused give one run on resuming. While a
    user's gesture on the GUI capture is open, a run holds a nested capture until it has run or
    is dropped. Model thread; no lock. */
class CActionTrigger final : public DataModel::IDisconnectAndPause, public Core::ICommand
{
public:
    CActionTrigger(System::IThreadInvoker* invoker, Core::ICapture* guiCapture);
    ~CActionTrigger() override;
    CActionTrigger(const CActionTrigger&) = delete;
    CActionTrigger& operator=(const CActionTrigger&) = delete;

    /** Leaves the event, forgets the action, drops posted runs and ends the captures they held. */
    void Disconnect() override;
    void Pause(bool paused) override;
    /** The event's listener. */
    void Execute() override;

    void SetEvent(Core::IEventProvider* event);
    void SetAction(DataModel::Objects::IConstAction* action) { mAction = action; }
    void SetAsync(bool async) { mAsync = async; }
    void SetCondition(DataModel::IConstCaptureParam* condition) { mCondition = condition; }
    int GetHeldCaptures() const { return mHeldCaptures; }

private:
    // What posted runs hold: cleared when the trigger goes or is disconnected, so a run posted
    // before never reaches a freed trigger.
    struct SToken
    {
        std::atomic<CActionTrigger*> trigger;
    };
    class CPostedRun;

    void Run(bool holdsCapture);
    void ReleaseCapture();
    void DropPostedRuns();

    Core::IEventProvider* mEvent = nullptr;
    DataModel::Objects::IConstAction* mAction = nullptr;
    DataModel::IConstCaptureParam* mCondition = nullptr;
    System::IThreadInvoker* mInvoker;
    Core::ICapture* mGuiCapture;
    std::shared_ptr<SToken> mToken;
    int mHeldCaptures = 0;
    bool mPaused = false;
    bool mPending = false;
    bool mAsync = false;
};

} // namespace Velmor::AppEngine
