/*
 * Converts between a value and ratio text such as "4.0:1". Writing picks the side of the colon by
 * whether the value lies below or above 1. Reading divides the second number by the first, and
 * falls back to the general parameter parser when the text is not a usable pair.
 */
#include "Velmor/DataModel/Objects/ValueText/CRatioToText.h"

#include "Velmor/Core/Text/CCharStringTokenizer.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"

#include <cmath>
#include <cstring>

namespace Velmor::DataModel::Objects
{

CRatioToText::CRatioToText(const char* format, bool plainNumbersAreRatios)
    : mFormat(format),
      mPlainNumbersAreRatios(plainNumbersAreRatios),
      mNumberFormat(CNumberFormat::FromText(format, "%.1f"))
{
}

void CRatioToText::ValueToText(char*& out, double value) const
{
    Core::CCharString result;
    result.Reserve(100, false);
    char number[CNumberFormat::BufferSize];
    // NaN shares the text of 0, so it reads back as 0.
    if (value == 0.0 || std::isnan(value))
        result = "oo:1";
    else if (value == 1.0)
        result = "1:1";
    else if (value > 0.0 && value < 1.0)
    {
        // With "%.1f", 0.25 prints its reciprocal as "4.0:1"; negative values take the last branch
        // instead.
        mNumberFormat.Print(number, 1.0 / value);
        result.Append(number, false);
        result.Append(":1", false);
    }
    else
    {
        mNumberFormat.Print(number, value);
        result = "1:";
        result.Append(number, false);
    }
    out = result.Duplicate();
}

bool CRatioToText::TextToValue(const char* text, double& out) const
{
    if (text == nullptr)
        return false;
    if (std::strncmp(text, "oo", 2) == 0)
    {
        out = 0.0;
        return true;
    }
    const Core::CCharString source(text);
    Core::CCharStringTokenizer tokenizer(source, ':');
    tokenizer.First();
    double first = 0.0;
    // A zero first number cannot be divided by, so such text goes on to the plain parser.
    if (!tokenizer.IsDone() && tokenizer.GetToken().ToDouble(first) && first != 0.0)
    {
        tokenizer.Next();
        double second = 0.0;
        if (!tokenizer.IsDone() && tokenizer.GetToken().ToDouble(second))
        {
            out = second / first;
            return true;
        }
    }
    double plain = 0.0;
    if (!ParseParamValueText(text, plain, EParamType::Real))
        return false;
    // A typed 4 becomes 0.25, while 0.5 is taken as it is.
    if (mPlainNumbersAreRatios && !(plain <= 1.0))
        plain = 1.0 / plain;
    out = plain;
    return true;
}

IParamValueToText* CRatioToText::Clone() const
{
    return new CRatioToText(mFormat, mPlainNumbersAreRatios);
}

} // namespace Velmor::DataModel::Objects
