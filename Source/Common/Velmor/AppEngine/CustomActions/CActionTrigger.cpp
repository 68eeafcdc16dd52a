/*
 * Turns event notifications into runs of an action, either directly or through a command posted to
 * the invoker. Execute receives the event, takes a nested capture if a gesture is open and passes
 * on whether it did; Run checks the pause and the condition and gives the capture back. Posted
 * runs reach the trigger only through a shared token, so clearing the token cuts them off.
 */
#include "Velmor/AppEngine/CustomActions/CActionTrigger.h"

#include "Velmor/Core/ICapture.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/System/Threads/IThreadInvoker.h"

#include <cmath>

namespace Velmor::AppEngine
{

class CActionTrigger::CPostedRun final : public Core::ICommand
{
public:
    CPostedRun(std::shared_ptr<SToken> token, bool holdsCapture) : mToken(std::move(token)), mHolds(holdsCapture) {}
    ~CPostedRun() override
    {
        // Dropped without running (the invoker shut down): the gesture it held still ends.
        if (!mRan && mHolds)
            if (CActionTrigger* trigger = mToken->trigger.load())
                trigger->ReleaseCapture();
    }
    void Execute() override
    {
        if (mRan)
            return;
        // Set before the run, so that the destructor does not end a capture that Run already deals
        // with.
        mRan = true;
        if (CActionTrigger* trigger = mToken->trigger.load())
            trigger->Run(mHolds);
    }

private:
    std::shared_ptr<SToken> mToken;
    bool mHolds;
    bool mRan = false;
};

CActionTrigger::CActionTrigger(System::IThreadInvoker* invoker, Core::ICapture* guiCapture)
    : mInvoker(invoker), mGuiCapture(guiCapture), mToken(std::make_shared<SToken>())
{
    mToken->trigger = this;
}

CActionTrigger::~CActionTrigger()
{
    Disconnect();
    mToken->trigger = nullptr;
}

void CActionTrigger::DropPostedRuns()
{
    // Runs already posted keep the old token and find null in it; the fresh token lets the trigger
    // post again after a Disconnect.
    mToken->trigger = nullptr;
    mToken = std::make_shared<SToken>();
    mToken->trigger = this;
}

void CActionTrigger::SetEvent(Core::IEventProvider* event)
{
    if (mEvent != nullptr)
        mEvent->PurgeListener(this);
    mEvent = event;
    if (mEvent != nullptr)
        mEvent->AddListener(this);
}

void CActionTrigger::Disconnect()
{
    SetEvent(nullptr);
    mAction = nullptr;
    mCondition = nullptr;
    // Comes before the captures are ended: a dropped run destroyed later finds no trigger and
    // cannot end its capture a second time.
    DropPostedRuns();
    // Captures held by runs that will never come end now.
    while (mHeldCaptures > 0)
        ReleaseCapture();
}

void CActionTrigger::ReleaseCapture()
{
    // An action that disconnects its own trigger has already ended every held capture, so the
    // release at the end of Run stops here.
    if (mHeldCaptures <= 0)
        return;
    --mHeldCaptures;
    if (mGuiCapture != nullptr)
        mGuiCapture->EndCapture();
}

void CActionTrigger::Pause(bool paused)
{
    if (paused == mPaused)
        return;
    mPaused = paused;
    if (!paused && mPending)
    {
        // Cleared first, so that a pause during this Execute can record a new event.
        mPending = false;
        Execute();
    }
}

void CActionTrigger::Execute()
{
    if (mPaused)
    {
        mPending = true;
        return;
    }
    bool holds = false;
    if (mGuiCapture != nullptr && mGuiCapture->IsCapturing())
    {
        ++mHeldCaptures;
        mGuiCapture->BeginCapture();
        holds = true;
    }
    if (mAsync && mInvoker != nullptr)
    {
        auto* posted = new CPostedRun(mToken, holds);
        if (!mInvoker->Post(posted, true))
            delete posted; // refused: ends its capture
        return;
    }
    Run(holds);
}

void CActionTrigger::Run(bool holdsCapture)
{
    if (mPaused)
    {
        // Paused between the event and the run: one run on resuming, and the gesture is not
        // kept open meanwhile.
        mPending = true;
        if (holdsCapture)
            ReleaseCapture();
        return;
    }
    if (mAction != nullptr)
    {
        bool run = true;
        if (mCondition != nullptr)
        {
            const double value = mCondition->GetValue();
            // NaN compares unequal to 0, so it needs its own test: 0.5 and -1 run the action, 0
            // and NaN do not.
            run = !std::isnan(value) && value != 0.0;
        }
        if (run)
            mAction->Execute();
    }
    if (holdsCapture)
        ReleaseCapture();
}

} // namespace Velmor::AppEngine
