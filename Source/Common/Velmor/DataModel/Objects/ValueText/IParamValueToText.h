#pragma once

namespace Velmor::DataModel::Objects
{

/** Shows a parameter value as text and reads typed text back. */
class IParamValueToText
{
public:
    /** out receives a new[] text that the caller releases; always produces a text. */
    virtual void ValueToText(char*& out, double value) const = 0;
    /** True when the text was understood; out is meaningful only then. */
    [[nodiscard]] virtual bool TextToValue(const char* text, double& out) const = 0;
    /** A new converter owned by the caller. */
    virtual IParamValueToText* Clone() const = 0;
    virtual ~IParamValueToText() = default;
};

} // namespace Velmor::DataModel::Objects
