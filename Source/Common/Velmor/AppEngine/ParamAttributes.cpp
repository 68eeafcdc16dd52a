/*
 * Turns the text of named attributes into parameter types and response curves, with a fallback
 * when the text is missing or unknown.
 */
#include "Velmor/AppEngine/ParamAttributes.h"

#include "Velmor/Containers/IConstNamedAttributes.h"

#include <cstring>

namespace Velmor::AppEngine
{

DataModel::Objects::EParamType GetParamTypeAttribute(const Containers::IConstNamedAttributes& attributes,
                                                     const char* name, DataModel::Objects::EParamType defaultType)
{
    using DataModel::Objects::EParamType;
    const char* text = attributes.GetValue(name);
    // A missing attribute must be caught before strcmp, which may not be given null.
    if (text == nullptr)
        return defaultType;
    if (std::strcmp(text, "boolean") == 0)
        return EParamType::Boolean;
    // An enumeration has no type of its own here and is handled as an integer.
    if (std::strcmp(text, "integer") == 0 || std::strcmp(text, "enumeration") == 0)
        return EParamType::Integer;
    return defaultType;
}

DataModel::Objects::EParamValueCurve GetParamValueCurveAttribute(const Containers::IConstNamedAttributes& attributes,
                                                                 const char* name)
{
    // The text is passed on unchecked, null included, so ParseParamValueCurve decides both the
    // missing and the unknown case.
    return DataModel::Objects::ParseParamValueCurve(attributes.GetValue(name));
}

} // namespace Velmor::AppEngine
