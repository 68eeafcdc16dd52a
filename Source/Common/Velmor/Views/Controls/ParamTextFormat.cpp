/*
 * Checks a value format before it reaches a text converter, and reports a refused one to an
 * optional log.
 */
#include "Velmor/Views/Controls/ParamTextFormat.h"

#include "Velmor/Core/IMessageLog.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"

#include <string>

namespace Velmor::DataModel::Controls
{

bool ApplyValueFormat(Objects::CParamValueToText& converter, const char* element, const char* format,
                      Core::IMessageLog* log)
{
    // Null is tested first, so the validity check sees only real strings.
    if (format != nullptr && Objects::IsValidValueFormat(format))
    {
        converter.SetValueFormat(format);
        return true;
    }
    if (log != nullptr)
    {
        // A std::string cannot be built from null, so null becomes empty text: element "label"
        // without a format logs "label, '' : Invalid value format. Using default."
        const std::string text = std::string(element != nullptr ? element : "") + ", '" +
                                 (format != nullptr ? format : "") + "' : Invalid value format. Using default.";
        log->Log(1, text.c_str(), 1);
    }
    return false;
}

} // namespace Velmor::DataModel::Controls
