/*
 * Turns a parameter's value into text and raises value-changed only when the text itself changes.
 * Value, info and converter changes all end in Update, which converts anew and compares with the
 * stored text; the parameter's capture events are passed straight on. Connect moves the listeners
 * from the old parameter to the new one, so the old one must still be alive at that point.
 */
#include "Velmor/Views/Controls/CBaseParamTextViewer.h"

#include <cstring>
#include <memory>

namespace Velmor::DataModel::Controls
{

CBaseParamTextViewer::CBaseParamTextViewer(IConstParamObject* object)
    : mConverter("%.1f", false, "{text_value} {unit}"),
      mValueListener(this, &CBaseParamTextViewer::OnValueChanged),
      mBeginCaptureListener(this, &CBaseParamTextViewer::OnBeginCapture),
      mEndCaptureListener(this, &CBaseParamTextViewer::OnEndCapture),
      mInfoListener(this, &CBaseParamTextViewer::OnInfoChanged),
      mConverterListener(this, &CBaseParamTextViewer::OnValueChanged)
{
    if (object != nullptr)
    {
        Connect(object);
        const Objects::EParamType type = object->GetInfo().GetType();
        if (type == Objects::EParamType::Boolean || type == Objects::EParamType::Integer ||
            type == Objects::EParamType::Trigger)
            mConverter.SetFormat("%.0f");
    }
    mConverter.GetEventProvider()->AddListener(mConverterListener);
}

CBaseParamTextViewer::~CBaseParamTextViewer()
{
    // Connect(nullptr) returns before Update, so teardown unhooks the parameter without raising an
    // event.
    mConverter.GetEventProvider()->PurgeListener(&mConverterListener);
    Connect(nullptr);
}

void CBaseParamTextViewer::Connect(IConstParamObject* object)
{
    // Unhooking first also covers connecting the same object again, which would otherwise be
    // registered twice.
    if (mParam != nullptr)
    {
        mParam->GetValueChangedEventProvider()->PurgeListener(&mValueListener);
        mParam->GetBeginCaptureEventProvider()->PurgeListener(&mBeginCaptureListener);
        mParam->GetEndCaptureEventProvider()->PurgeListener(&mEndCaptureListener);
        mParam->GetInfo().GetEventProvider()->PurgeListener(&mInfoListener);
    }
    mParam = object;
    if (mParam == nullptr)
        return;
    mParam->GetValueChangedEventProvider()->AddListener(mValueListener);
    mParam->GetBeginCaptureEventProvider()->AddListener(mBeginCaptureListener);
    mParam->GetEndCaptureEventProvider()->AddListener(mEndCaptureListener);
    mParam->GetInfo().GetEventProvider()->AddListener(mInfoListener);
    // Set before Update, so the new parameter's value is not formatted with the old one's info.
    mConverter.SetParamInfo(mParam->GetInfo());
    Update();
}

void CBaseParamTextViewer::OnInfoChanged()
{
    if (mParam == nullptr)
        return;
    mConverter.SetParamInfo(mParam->GetInfo());
    Update();
}

void CBaseParamTextViewer::Update()
{
    if (mParam == nullptr)
        return;
    char* converted = nullptr;
    mConverter.ValueToText(converted, mParam->GetValue());
    // The converter's array is owned from here and released with delete[] on each way out; a null
    // result shows as empty text.
    std::unique_ptr<char[]> text(converted);
    const char* shown = text != nullptr ? text.get() : "";
    // Compares texts rather than values: with "%.1f", a move from 0.51 to 0.54 gives "0.5" both
    // times and raises nothing.
    if (std::strcmp(shown, mText.GetString()) == 0)
        return;
    // Stored before the event, so a listener that calls GetValue reads the new text.
    mText = shown;
    mValueChanged.Notify();
}

} // namespace Velmor::DataModel::Controls
