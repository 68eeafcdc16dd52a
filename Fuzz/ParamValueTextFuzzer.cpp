// Parameter value texts (typed by users; formats and enum texts come from model files): any text
// is read by a converter set up from the input; a value that reads shows as text, and that text
// reads back to a value that shows the same text. Every value, infinities and NaN included,
// shows as some text, and typed parsing by parameter type takes any text.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/ValueText/CParamDataToText.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/DataModel/Objects/ValueText/CRatioToText.h"
#include "Velmor/DataModel/Objects/Params/EParamType.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

using namespace Velmor;
using namespace Velmor::DataModel::Objects;

namespace
{
std::string Show(const IParamValueToText& converter, double value)
{
    char* text = nullptr;
    converter.ValueToText(text, value);
    if (text == nullptr)
        Fuzz::Fail("ParamValueText", "a value shows as no text");
    const std::unique_ptr<char[]> owned(text);
    return text;
}

struct SConverter
{
    std::unique_ptr<IParamValueToText> converter;
    // False where the shown text is not meant to read back: a content without "{value}" shows
    // no number, and one with words before it is not stripped when text is read.
    bool readsBack = true;
    // An enumeration shows values outside its texts as this, and reads typed numbers as values.
    const char* outOfBounds = nullptr;
    // True where the text shown for a value read from a shown text may differ once, for the same
    // value: an SI prefix is chosen from the value before it is printed ("1000.00 G" shows back
    // as "1.00 T", "0.00 u" as "0.00", 1e15 and above as plain digits), and a ratio printed as
    // one ("1.0:1") shows back as "1:1". An enumeration reads a text as the first item that
    // matches it, so of two items that differ only in case the second shows back as the first.
    bool settlesOnce = false;
};

// The SI prefix letter after the number of a shown text, as the converter reads it, or 0.
char PrefixOf(const std::string& text)
{
    double number = 0;
    const int used = Core::ParseDouble(text.c_str(), number);
    if (used <= 0)
        return 0;
    const char* p = text.c_str() + used;
    while (*p != '\0' && std::strchr("0123456789.,+- ", *p) != nullptr)
        ++p;
    return *p != '\0' && std::strchr("TGMkmup", *p) != nullptr ? *p : 0;
}

SConverter MakeConverter(Fuzz::CByteReader& reader)
{
    static const char* const contents[] = {"", "{value}", "{value} dB", "Gain {value}", "{value}%"};
    const std::uint8_t kind = reader.Byte();
    switch (kind % 4)
    {
    case 0:
    case 1:
    {
        const std::string format = reader.Text(12);
        const bool suffix = reader.Bool();
        const std::string content = contents[reader.Byte() % std::size(contents)];
        const bool setValueFormat = reader.Bool();
        const std::string valueFormat = setValueFormat ? reader.Text(8) : std::string();
        const int digits = static_cast<int>(reader.Byte()) - 2;
        const bool dropZeros = reader.Bool();
        const bool addSpace = reader.Bool();
        auto configure = [&](CParamValueToText& converter) {
            if (setValueFormat)
                converter.SetValueFormat(valueFormat.c_str());
            converter.SetSignificantDigits(digits);
            converter.SetDropTrailingZeros(dropZeros);
            converter.SetAddSpaceAfterValue(addSpace);
        };
        SConverter made;
        made.readsBack = content.rfind("{value}", 0) == 0;
        made.settlesOnce = suffix;
        if (kind % 4 == 0)
        {
            auto converter = std::make_unique<CParamValueToText>(format.c_str(), suffix, content.c_str());
            configure(*converter);
            made.converter = std::move(converter);
            return made;
        }
        // A data converter reads through its held info's converter; as in a parameter viewer,
        // that one has the same number rules as the shown text.
        auto converter = std::make_unique<CParamDataToText>(format.c_str(), suffix, content.c_str());
        configure(*converter);
        auto numbers = std::make_unique<CParamValueToText>(format.c_str(), suffix, content.c_str());
        configure(*numbers);
        CParamInfo info;
        info.SetValueToText(numbers.release(), true);
        converter->SetParamInfo(info);
        made.converter = std::move(converter);
        return made;
    }
    case 2:
    {
        const std::string texts = reader.Text(48);
        const int offset = static_cast<int>(static_cast<std::int8_t>(reader.Byte()));
        auto converter = std::make_unique<CEnumToText>(texts.c_str(), offset);
        converter->SetCaseSensitive(reader.Bool());
        return {std::move(converter), true, "Out Of Bounds", true};
    }
    default:
    {
        const std::string format = reader.Text(12);
        SConverter made;
        made.converter = std::make_unique<CRatioToText>(format.c_str(), reader.Bool());
        made.settlesOnce = true;
        return made;
    }
    }
}
} // namespace

VELMOR_FUZZ_TARGET(ParamValueText)
{
    Fuzz::CByteReader reader(data, size);
    const SConverter made = MakeConverter(reader);
    const IParamValueToText& converter = *made.converter;
    const double raw = reader.Value<double>();
    const std::string typed = reader.Rest();

    for (double value : {raw, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), 0.0, -0.0, 1e300, 5e-324})
        Show(converter, value);
    for (EParamType type : {EParamType::Boolean, EParamType::Integer, EParamType::Real, EParamType::Trigger})
    {
        double parsed = 0;
        (void)ParseParamValueText(typed.c_str(), parsed, type);
    }

    double value = 0;
    if (!converter.TextToValue(typed.c_str(), value))
        return 0;
    const std::string shown = Show(converter, value);
    // The out-of-bounds text stands for no value: it may not read at all, or read as an item whose
    // text matches it ("OUT OF BOUNDS" where case does not count).
    if (!made.readsBack || (made.outOfBounds != nullptr && shown == made.outOfBounds))
        return 0;
    double valueBack = 0;
    if (!converter.TextToValue(shown.c_str(), valueBack))
        Fuzz::Fail("ParamValueText", ("the shown text \"" + shown + "\" does not read back").c_str());
    const std::string shownBack = Show(converter, valueBack);
    if (shownBack == shown)
        return 0;
    // Where the text may settle once, the second text must show as itself and stand for the same
    // value, unless its prefix differs: the number read with the first prefix may lie outside
    // that prefix's range and show at another scale, with the digits that scale and the format
    // keep ("0.001p" reads as 1e-12, the lower end of the range, which shows as "0.000").
    double valueAgain = 0;
    if (!made.settlesOnce || !converter.TextToValue(shownBack.c_str(), valueAgain) ||
        !(valueAgain == valueBack || std::fabs(valueAgain - valueBack) <= 1e-12 * std::fabs(valueBack) ||
          PrefixOf(shown) != PrefixOf(shownBack)) ||
        Show(converter, valueAgain) != shownBack)
        Fuzz::Fail("ParamValueText", ("\"" + shown + "\" reads back as a value shown \"" + shownBack + "\"").c_str());
    return 0;
}
