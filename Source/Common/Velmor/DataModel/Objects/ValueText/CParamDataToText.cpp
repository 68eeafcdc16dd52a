/*
 * Fills a text template with a value and with facts from a held copy of a parameter's info.
 * ValueToText expands the content and has AppendPlaceholder write each known placeholder: numbers
 * through this converter's own format, "{text_value}" through the info's converter. Between
 * placeholders it tracks where a value text ended, to place the unit. Reading tries the info's
 * converter, then the info's type.
 */
#include "Velmor/DataModel/Objects/ValueText/CParamDataToText.h"

#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"
#include "Velmor/DataModel/Objects/ValueText/TextTemplate.h"

#include "Velmor/Core/Events/INotify.h"

#include <cstring>
#include <memory>

namespace Velmor::DataModel::Objects
{

namespace
{
bool IsPlaceholder(const char* placeholder, int length, const char* name)
{
    // The placeholder is measured by length, so the lengths are compared first; strncmp alone
    // would accept a shorter one that is a mere prefix of name.
    return static_cast<size_t>(length) == std::strlen(name) &&
           std::strncmp(placeholder, name, static_cast<size_t>(length)) == 0;
}
} // namespace

CParamDataToText::CParamDataToText(const char* format, bool valueSuffix, const char* content)
    : CParamValueToText(format, valueSuffix, content)
{
}

CParamDataToText::CParamDataToText(const CParamDataToText& other) : CParamValueToText(other)
{
}

CParamDataToText::~CParamDataToText() = default;

void CParamDataToText::SetParamInfo(const IConstParamInfo& info)
{
    // The info is copied before the event is raised, so a listener that asks for a text at once
    // gets the new unit and range.
    mParamInfo.CopyFrom(info);
    if (auto* notify = dynamic_cast<Core::INotify*>(GetEventProvider()))
        notify->Notify();
}

void CParamDataToText::ValueToText(char*& out, double value) const
{
    Core::CCharString result;
    // A value text that ends in its own separator ("20.0 ", "2.00 k": a converter that puts a
    // space after the number, then the prefix) takes the unit right after it, so that a
    // template's "{text_value} {unit}" reads "20.0 Hz" and "2.00 kHz", not "20.0  Hz" and
    // "2.00 k Hz". -1: the last placeholder was not such a text.
    int gluedEnd = -1;
    ExpandTextTemplate(GetContent(), result, [&](const char* placeholder, int length, Core::CCharString& into) {
        if (IsPlaceholder(placeholder, length, "{unit}") && gluedEnd >= 0)
        {
            // Only spaces after gluedEnd are taken back, and only when nothing else stands there.
            // For "20.0 " gluedEnd is 5; the template's space makes the length 6, the loop steps
            // back to 5 and "Hz" lands right after the value's own space. In "{text_value} /
            // {unit}" the loop stops at the slash and the text stays as it is.
            int end = into.GetLength();
            const char* text = into.GetString();
            while (end > gluedEnd && text[end - 1] == ' ')
                --end;
            if (end == gluedEnd)
                into.Truncate(end, false);
        }
        const bool handled = AppendPlaceholder(placeholder, length, into, value);
        // Measured after the append, so it marks the end of the value text; any other placeholder
        // in between resets it to -1.
        gluedEnd = IsPlaceholder(placeholder, length, "{text_value}") && EndsInSeparator() ? into.GetLength() : -1;
        return handled;
    });
    out = result.Duplicate();
}

bool CParamDataToText::EndsInSeparator() const
{
    const auto* converter = dynamic_cast<const CParamValueToText*>(mParamInfo.GetValueToText());
    return converter != nullptr && converter->GetAddSpaceAfterValue();
}

bool CParamDataToText::AppendPlaceholder(const char* placeholder, int length, Core::CCharString& into,
                                         double value) const
{
    if (IsPlaceholder(placeholder, length, "{value}"))
        FormatValue(into, value);
    else if (IsPlaceholder(placeholder, length, "{unit}"))
    {
        if (const char* unit = mParamInfo.GetUnit())
            into.Append(unit, false);
    }
    else if (IsPlaceholder(placeholder, length, "{min}"))
        FormatValue(into, mParamInfo.GetMinValue());
    else if (IsPlaceholder(placeholder, length, "{max}"))
        FormatValue(into, mParamInfo.GetMaxValue());
    else if (IsPlaceholder(placeholder, length, "{default}"))
        FormatValue(into, mParamInfo.GetDefaultValue());
    else if (IsPlaceholder(placeholder, length, "{comment}"))
        into.Append(mParamInfo.GetComment(), false);
    else if (IsPlaceholder(placeholder, length, "{name}"))
        into.Append(mParamInfo.GetName(), false);
    else if (IsPlaceholder(placeholder, length, "{text_value}"))
    {
        // Without a converter nothing is appended, yet the placeholder counts as handled, as with
        // a null unit.
        const IParamValueToText* converter = mParamInfo.GetValueToText();
        if (converter == nullptr)
            return true;
        char* text = nullptr;
        converter->ValueToText(text, value);
        // The text is an array this caller must free; holding it here releases it even if Append
        // throws.
        const std::unique_ptr<char[]> owned(text);
        if (text != nullptr)
            into.Append(text, false);
    }
    else
        return false;
    return true;
}

bool CParamDataToText::TextToValue(const char* text, double& out) const
{
    const IParamValueToText* converter = mParamInfo.GetValueToText();
    if (converter != nullptr && converter->TextToValue(text, out))
        return true;
    return ParseParamValueText(text, out, mParamInfo.GetType());
}

IParamValueToText* CParamDataToText::Clone() const
{
    return new CParamDataToText(*this);
}

} // namespace Velmor::DataModel::Objects
