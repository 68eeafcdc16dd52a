/*
 * Translates between numbers and the entries of a ";"-separated list, where entry i stands for
 * offset + i. SetValues splits the text once into a stored list, which both directions then search
 * or index. Text that matches no entry goes to the plain integer reading.
 */
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"

#include "Velmor/Core/Text/CCharStringTokenizer.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"

#include <cmath>

namespace Velmor::DataModel::Objects
{

CEnumToText::CEnumToText(const char* texts, int offset)
{
    SetValues(texts, offset);
}

void CEnumToText::SetValues(const char* texts, int offset)
{
    Core::TDynamicVector<Core::CCharString> items;
    const Core::CCharString source(texts);
    Core::CCharStringTokenizer tokenizer(source, ';');
    for (tokenizer.First(); !tokenizer.IsDone(); tokenizer.Next())
        items.Add(tokenizer.GetToken());
    mTexts = items;
    mOffset = offset;
}

void CEnumToText::ValueToText(char*& out, double value) const
{
    // With offset 2 and three texts, 3.4 rounds to 3 and gives index 1, the second text. The range
    // is tested on the double, so a NaN or huge value never reaches the cast.
    const double index = std::round(value) - mOffset;
    if (index >= 0.0 && index < mTexts.GetCount())
        out = mTexts[static_cast<int>(index)].Duplicate();
    else
        out = Core::CCharString("Out Of Bounds").Duplicate();
}

bool CEnumToText::TextToValue(const char* text, double& out) const
{
    if (mTexts.GetCount() > 0 && text != nullptr)
    {
        Core::CCharString wanted(text);
        if (!mCaseSensitive)
            Core::ToUpperString(wanted.GetBuffer());
        for (int i = 0; i < mTexts.GetCount(); ++i)
        {
            Core::CCharString item(mTexts[i]);
            if (!mCaseSensitive)
                Core::ToUpperString(item.GetBuffer());
            // The first match wins, so of two equal texts the second is never read back.
            if (Core::AreStringsEqual(wanted.GetString(), item.GetString()))
            {
                out = static_cast<double>(mOffset) + i;
                return true;
            }
        }
    }
    return ParseParamValueText(text, out, EParamType::Integer);
}

IParamValueToText* CEnumToText::Clone() const
{
    auto* clone = new CEnumToText(nullptr, mOffset);
    clone->mTexts = mTexts;
    clone->mCaseSensitive = mCaseSensitive;
    return clone;
}

} // namespace Velmor::DataModel::Objects
