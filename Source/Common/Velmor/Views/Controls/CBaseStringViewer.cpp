/*
 * Forwards the text, info and value-changed event of whichever string object is connected. Connect
 * moves the listener and compares the old text with the new one to decide whether to notify. The
 * connected object must outlive the connection, since both Connect and the destructor call into
 * it.
 */
#include "Velmor/Views/Controls/CBaseStringViewer.h"

#include <cstring>
#include <string>

namespace Velmor::DataModel::Controls
{

CBaseStringViewer::CBaseStringViewer(IConstStringObject* object)
    : mValueListener(this, &CBaseStringViewer::OnValueChanged)
{
    if (object != nullptr)
        Connect(object);
}

CBaseStringViewer::~CBaseStringViewer()
{
    if (mString != nullptr)
        mString->GetValueChangedEventProvider()->PurgeListener(&mValueListener);
}

const Objects::IConstStringInfo& CBaseStringViewer::GetInfo() const
{
    return mString != nullptr ? mString->GetInfo() : mDefaultInfo;
}

void CBaseStringViewer::Connect(IConstStringObject* object)
{
    // Stays empty without a previous object, and null counts as empty: a first connection to an
    // empty text is silent, while reconnecting "A" after a disconnect notifies.
    std::string before;
    if (mString != nullptr)
    {
        mString->GetValueChangedEventProvider()->PurgeListener(&mValueListener);
        const char* text = mString->GetValue();
        before = text != nullptr ? text : "";
    }
    mString = object;
    if (mString == nullptr)
        return;
    mString->GetValueChangedEventProvider()->AddListener(mValueListener);
    const char* text = mString->GetValue();
    if (before != (text != nullptr ? text : ""))
        mValueChanged.Notify();
}

} // namespace Velmor::DataModel::Controls
