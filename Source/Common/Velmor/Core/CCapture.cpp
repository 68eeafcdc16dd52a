/*
 * Flips the capture flag and notifies the matching event.
 */
#include "Velmor/Core/CCapture.h"

namespace Velmor::Core
{

void CCapture::BeginCapture()
{
    if (mCapturing)
        return;
    // Set before Notify so handlers see IsCapturing true.
    mCapturing = true;
    mBeginCapture.Notify();
}

void CCapture::EndCapture()
{
    if (!mCapturing)
        return;
    mCapturing = false;
    mEndCapture.Notify();
}

} // namespace Velmor::Core
