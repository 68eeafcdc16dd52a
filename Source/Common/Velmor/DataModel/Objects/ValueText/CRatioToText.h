#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/DataModel/Objects/ValueText/CNumberFormat.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"

namespace Velmor::DataModel::Objects
{

/** Shows a value as a ratio: below 1 as "N:1" (of its reciprocal), above as "1:N", 0 as
    "oo:1". The number format is checked like every converter's; anything but a single number
    conversion prints as "%.1f". */
class CRatioToText : public IParamValueToText
{
public:
    /** With plainNumbersAreRatios, a typed "4" reads as 4:1, that is 0.25. */
    CRatioToText(const char* format, bool plainNumbersAreRatios);

    void ValueToText(char*& out, double value) const override;
    bool TextToValue(const char* text, double& out) const override;
    IParamValueToText* Clone() const override;

    const char* GetFormat() const noexcept { return mFormat; }

private:
    Core::CCharString mFormat;
    bool mPlainNumbersAreRatios;
    CNumberFormat mNumberFormat;
};

} // namespace Velmor::DataModel::Objects
