#pragma once

#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"

namespace Velmor::DataModel::Objects
{

/** A number converter that also knows a parameter: its content may show the parameter's
    "{unit}", "{min}", "{max}", "{default}", "{name}", "{comment}" and "{text_value}" (the
    parameter's own text of the value) besides "{value}". It holds a copy of the parameter's
    info, refreshed by SetParamInfo, so it never depends on the parameter's lifetime. Model
    thread only. */
class CParamDataToText : public CParamValueToText
{
public:
    CParamDataToText(const char* format, bool valueSuffix, const char* content);
    /** The converter settings only: the copy holds a fresh default info until SetParamInfo. */
    CParamDataToText(const CParamDataToText& other);
    ~CParamDataToText() override;

    /** Copies the info and raises the change event. */
    void SetParamInfo(const IConstParamInfo& info);
    const CParamInfo& GetParamInfo() const noexcept { return mParamInfo; }

    void ValueToText(char*& out, double value) const override;
    /** The held info's own reading first, then the plain reading of its type. */
    bool TextToValue(const char* text, double& out) const override;
    IParamValueToText* Clone() const override;

private:
    bool AppendPlaceholder(const char* placeholder, int length, Core::CCharString& into, double value) const;
    /** Whether the held info's own text ends in the separator before a unit (its converter puts
        a space after the number, then the optional prefix). */
    bool EndsInSeparator() const;

    CParamInfo mParamInfo;
};

} // namespace Velmor::DataModel::Objects
