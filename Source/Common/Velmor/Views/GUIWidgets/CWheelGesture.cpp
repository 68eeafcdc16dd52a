/*
 * Holds one capture open across wheel notches and closes it through a run loop timer that each new
 * notch cancels and restarts.
 */
#include "Velmor/Views/GUIWidgets/CWheelGesture.h"

#include "Velmor/Core/ICapture.h"
#include "Velmor/GUI/GUIBackend.h"

namespace Velmor::DataModel::GUIWidgets
{

void CWheelGesture::BeginNotch()
{
    StopTimer();
    if (!mOpen)
    {
        mOpen = true;
        mCapture.BeginCapture();
    }
}

// Notches ending at 0 and 300 ms close together at about 800 ms.
void CWheelGesture::EndNotch()
{
    if (!mOpen)
        return;
    mLoop = GUI::CGUIRunLoop::GetCurrent();
    mTimer = mLoop != nullptr ? mLoop->AddTimer(kQuietMs, &mQuiet) : 0;
    // Without a timer nothing would close the gesture later, so it ends now.
    if (mTimer == 0)
    {
        mLoop = nullptr;
        End();
    }
}

void CWheelGesture::End()
{
    StopTimer();
    if (!mOpen)
        return;
    mOpen = false;
    mCapture.EndCapture();
}

void CWheelGesture::StopTimer()
{
    if (mLoop != nullptr && mTimer != 0)
        mLoop->RemoveTimer(mTimer);
    mLoop = nullptr;
    mTimer = 0;
}

} // namespace Velmor::DataModel::GUIWidgets
