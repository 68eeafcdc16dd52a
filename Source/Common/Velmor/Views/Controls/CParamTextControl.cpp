#include "Velmor/Views/Controls/CParamTextControl.h"

#include <algorithm>
#include <cmath>

namespace Velmor::DataModel::Controls
{

CParamTextControl::CParamTextControl(IParamObject* object) : CBaseParamTextViewer(object), mWritable(object)
{
}

CParamTextControl::~CParamTextControl()
{
    mWritable = nullptr;
}

void CParamTextControl::Connect(IParamObject* object)
{
    mWritable = object;
    CBaseParamTextViewer::Connect(object);
}

void CParamTextControl::BeginCapture()
{
    if (mWritable != nullptr)
        mWritable->BeginCapture();
}

void CParamTextControl::EndCapture()
{
    if (mWritable != nullptr)
        mWritable->EndCapture();
}

void CParamTextControl::SetValue(const char* text)
{
    StoreText(text);
    double value = 0.0;
    // "nan" and "inf" parse, and pass every comparison with the range: they are refused here,
    // before they reach the host parameter and the sound.
    if (GetConverter().TextToValue(text != nullptr ? text : "", value) && std::isfinite(value) && mWritable != nullptr)
    {
        const Objects::IConstParamInfo& info = mWritable->GetInfo();
        value = std::max(value, info.GetMinValue());
        value = std::min(value, info.GetMaxValue());
        if (std::isfinite(value)) // an infinite bound makes no value either
            mWritable->SetValue(value);
    }
    RaiseValueChanged();
    Update();
}

} // namespace Velmor::DataModel::Controls
