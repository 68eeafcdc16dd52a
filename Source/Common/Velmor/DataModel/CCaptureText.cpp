/*
 * Holds a text and a capture flag and notifies after changing them, so a listener that reads back
 * sees the new state; a repeated begin or end is ignored.
 */
#include "Velmor/DataModel/CCaptureText.h"

namespace Velmor::DataModel
{

CCaptureText::CCaptureText(const char* text) : mText(text != nullptr ? text : "")
{
}

CCaptureText::~CCaptureText() = default;

void CCaptureText::SetValue(const char* text)
{
    mText.Assign(text, true);
    mValueChanged.Notify();
}

void CCaptureText::BeginCapture()
{
    if (mCapturing)
        return;
    mCapturing = true;
    mBeginCapture.Notify();
}

void CCaptureText::EndCapture()
{
    if (!mCapturing)
        return;
    mCapturing = false;
    mEndCapture.Notify();
}

} // namespace Velmor::DataModel
