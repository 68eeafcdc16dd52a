/*
 * Lends a parameter's info one of two converters, chosen by the string's current text. A new text
 * passes through StoreText to UpdateConverter, which refills the list and picks the converter; an
 * event from the info leads to OnInfoChanged, which only brings the offset up to date. A null
 * mInfo means disconnected and ends both paths early.
 */
#include "Velmor/DataModel/Objects/ValueText/CParamTextEnumValueBuilderString.h"

#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/DataModel/Objects/Params/IParamInfo.h"

#include <climits>
#include <cmath>

namespace Velmor::DataModel::Objects
{

CParamTextEnumValueBuilderString::CParamTextEnumValueBuilderString(IParamInfo& info,
                                                                   IParamValueToText* defaultConverter)
    : CCaptureString(nullptr),
      mEnumConverter(nullptr, 0),
      mDefaultConverter(defaultConverter, true),
      mInfo(&info),
      mInfoListener(this, &CParamTextEnumValueBuilderString::OnInfoChanged)
{
    // Lent without ownership, since mDefaultConverter already owns it.
    if (defaultConverter != nullptr)
        mInfo->SetValueToText(defaultConverter, false);
    mInfo->GetEventProvider()->AddListener(&mInfoListener);
}

CParamTextEnumValueBuilderString::~CParamTextEnumValueBuilderString()
{
    // Runs before the members are destroyed, while the listener and both converters can still be
    // unhooked from the info.
    Disconnect();
}

void CParamTextEnumValueBuilderString::SetCaseSensitive(bool caseSensitive)
{
    mEnumConverter.SetCaseSensitive(caseSensitive);
}

void CParamTextEnumValueBuilderString::Disconnect()
{
    if (mInfo == nullptr)
        return;
    IParamInfo* info = mInfo;
    // Cleared before the calls below, so an event they raise finds nothing to do and a second
    // Disconnect returns at once.
    mInfo = nullptr;
    info->GetEventProvider()->PurgeListener(&mInfoListener);
    // The info must not keep pointing at a converter that dies with us.
    const IParamValueToText* shown = info->GetValueToText();
    if (shown == &mEnumConverter || (shown != nullptr && shown == mDefaultConverter.Get()))
        info->SetValueToText(shown->Clone(), true);
}

void CParamTextEnumValueBuilderString::StoreText(const char* text)
{
    CCaptureString::StoreText(text);
    UpdateConverter();
}

int CParamTextEnumValueBuilderString::GetRoundedMinimum() const
{
    // A minimum beyond the range of int (or NaN) must not reach the conversion.
    const double minimum = std::round(mInfo->GetMinValue());
    if (std::isnan(minimum))
        return 0;
    if (minimum <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (minimum >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(minimum);
}

void CParamTextEnumValueBuilderString::UpdateConverter()
{
    if (mInfo == nullptr)
        return;
    const char* text = GetValue();
    mEnumConverter.SetValues(text, GetRoundedMinimum());
    if ((text == nullptr || *text == '\0') && mDefaultConverter.Get() != nullptr)
        mInfo->SetValueToText(mDefaultConverter.Get(), false);
    else
        mInfo->SetValueToText(&mEnumConverter, false);
}

void CParamTextEnumValueBuilderString::OnInfoChanged()
{
    if (mInfo == nullptr)
        return;
    const int minimum = GetRoundedMinimum();
    // When the minimum moves from 0 to 1, "Off;On" comes to stand for 1 and 2. The same converter
    // object is refilled, so a pointer the info holds to it stays valid; an unchanged minimum
    // spares the split.
    if (minimum != mEnumConverter.GetOffset())
        mEnumConverter.SetValues(GetValue(), minimum);
}

} // namespace Velmor::DataModel::Objects
