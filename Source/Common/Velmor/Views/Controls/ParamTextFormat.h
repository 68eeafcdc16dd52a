#pragma once

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::DataModel::Objects
{
class CParamValueToText;
}

namespace Velmor::DataModel::Controls
{

/** Applies a skin's "value_format" to a parameter text's converter. Formats come from skins, so
    they are checked: an invalid one leaves the converter as it was and logs, as a warning of
    level 1, "<element>, '<format>' : Invalid value format. Using default.". Answers whether the
    format was applied. */
bool ApplyValueFormat(Objects::CParamValueToText& converter, const char* element, const char* format,
                      Core::IMessageLog* log);

} // namespace Velmor::DataModel::Controls
