/*
 * Passes text and edit gestures on to a writable string object, with a flag that lets each gesture
 * begin and end once.
 */
#include "Velmor/Views/Controls/CStringViewer.h"

namespace Velmor::DataModel::Controls
{

void CStringControl::SetValue(const char* text)
{
    if (mWritable != nullptr)
        mWritable->SetValue(text);
}

void CStringControl::BeginCapture()
{
    if (mCapturing)
        return;
    mCapturing = true;
    mBeginCapture.Notify();
    if (mWritable != nullptr)
        mWritable->BeginCapture();
}

void CStringControl::EndCapture()
{
    if (!mCapturing)
        return;
    mCapturing = false;
    if (mWritable != nullptr)
        mWritable->EndCapture();
    mEndCapture.Notify();
}

void CStringControl::Connect(IStringObject* object)
{
    // Connecting the same object again keeps its gesture open; otherwise the old object must get
    // its EndCapture before the pointer moves on.
    if (object != mWritable)
        EndCapture();
    mWritable = object;
    CBaseStringViewer::Connect(object);
}

void CStringControl::Disconnect()
{
    EndCapture();
    mWritable = nullptr;
    CBaseStringViewer::Connect(nullptr);
}

} // namespace Velmor::DataModel::Controls
