#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/Objects/ValueText/CNumberFormat.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"

namespace Velmor::DataModel::Objects
{

/** The general number converter and the default one of every parameter info: a printf number
    format inside a content template ("{value} dB"), with optional SI prefix letters,
    significant-digit rounding and trailing-zero removal. Formats come from model files and
    string objects, so they are checked: a format that is not a single number conversion prints
    as "%.2f". Model thread only; setters that change something raise the change event. */
class CParamValueToText : public IParamValueToText
{
public:
    CParamValueToText(const char* format, bool valueSuffix, const char* content);
    /** Copies everything but the value format (left empty) and the listeners. */
    CParamValueToText(const CParamValueToText& other);
    CParamValueToText& operator=(const CParamValueToText&) = delete;
    ~CParamValueToText() override = default;

    void ValueToText(char*& out, double value) const override;
    bool TextToValue(const char* text, double& out) const override;
    IParamValueToText* Clone() const override;

    /** Appends the number with its prefix. */
    void FormatValue(Core::CCharString& string, double value) const;

    void SetContent(const char* content);
    const char* GetContent() const noexcept { return mContent; }
    /** Also derives the value format ("%.2f" gives ".2f"). */
    void SetFormat(const char* format);
    const char* GetFormat() const noexcept { return mFormat; }
    /** ".3" gives "%.3f"; ".3e" gives "%.3e"; empty or invalid text gives "%.1f" and an empty
        value format. */
    void SetValueFormat(const char* valueFormat);
    const char* GetValueFormat() const noexcept { return mValueFormat; }
    void SetValueSuffix(bool valueSuffix);
    bool GetValueSuffix() const noexcept { return mValueSuffix; }
    void SetSignificantDigits(int digits);
    int GetSignificantDigits() const noexcept { return mSignificantDigits; }
    void SetDropTrailingZeros(bool drop);
    bool GetDropTrailingZeros() const noexcept { return mDropTrailingZeros; }
    void SetAddSpaceAfterValue(bool addSpace);
    bool GetAddSpaceAfterValue() const noexcept { return mAddSpaceAfterValue; }

    Core::IEventProvider* GetEventProvider() noexcept { return &mChangeEvent; }

private:
    void StoreFormat(const char* format);
    /** The number printed for a value, rounded and scaled for its prefix, which it sets. */
    double ToShownNumber(double value, const char*& prefix) const noexcept;

    Core::CCharString mContent;
    Core::CCharString mFormat;
    Core::CCharString mValueFormat;
    bool mValueSuffix;
    Core::CEventProvider mChangeEvent;
    int mSignificantDigits = -1;
    bool mDropTrailingZeros = false;
    bool mAddSpaceAfterValue = false;
    CNumberFormat mNumberFormat; // what mFormat prints as
};

} // namespace Velmor::DataModel::Objects
