// Typed parameter text (the native parameter edit box): any text typed into a parameter text
// control over a parameter of any type, range and converter (all from the input) either writes
// a finite value inside the parameter's range or writes nothing; the text shown afterwards is the
// formatted value.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Velmor/Views/Controls/CParamTextControl.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace Velmor;
using namespace Velmor::DataModel;

namespace
{

/** A parameter that remembers what was handed to it. */
class CRecordingParam : public Objects::CCaptureParam
{
public:
    int writes = 0;
    double written = 0.0;

protected:
    void DoSetValue(double value) override
    {
        ++writes;
        written = value;
        Objects::CCaptureParam::DoSetValue(value);
    }
};

double Bound(Fuzz::CByteReader& reader)
{
    switch (reader.Byte() % 4)
    {
    case 0: return reader.Value<double>(); // any bit pattern: NaN and infinities too
    case 1: return static_cast<double>(reader.Value<int16_t>());
    case 2: return reader.Value<int8_t>() / 8.0;
    default: return static_cast<double>(reader.Value<int32_t>());
    }
}

} // namespace

VELMOR_FUZZ_TARGET(ParamTextControl)
{
    Fuzz::CByteReader reader(data, size);
    CRecordingParam param;
    Objects::CParamInfo& info = param.GetInfoObject();
    const uint8_t type = reader.Byte();
    info.SetType(static_cast<Objects::EParamType>(type < 200 ? type % 4 : type));
    info.SetMinValue(Bound(reader));
    info.SetMaxValue(Bound(reader));
    info.SetDefaultValue(Bound(reader));
    info.SetUnit(reader.Text(4).c_str());
    switch (reader.Byte() % 3)
    {
    case 0: break; // the type's own converter
    case 1: info.SetValueToText(new Objects::CEnumToText(reader.Text(24).c_str(), reader.Value<int8_t>()), true); break;
    default:
    {
        const std::string format = reader.Text(8);
        const bool suffix = reader.Bool();
        info.SetValueToText(new Objects::CParamValueToText(format.c_str(), suffix, reader.Text(16).c_str()), true);
        break;
    }
    }

    Controls::CParamTextControl control(&param);
    if (reader.Bool())
        control.GetConverter().SetContent(reader.Text(16).c_str());
    if (reader.Bool())
        control.GetConverter().SetValueFormat(reader.Text(6).c_str());
    const int before = param.writes;
    control.SetValue(reader.Rest().c_str());
    if (param.writes != before)
    {
        const double value = param.written;
        const double minimum = info.GetMinValue();
        const double maximum = info.GetMaxValue();
        if (!std::isfinite(value))
            Fuzz::Fail("ParamTextControl", "a typed text wrote a value that is not finite");
        if (std::isfinite(minimum) && std::isfinite(maximum) && minimum <= maximum &&
            (value < minimum || value > maximum))
            Fuzz::Fail("ParamTextControl", "a typed text wrote a value outside the range");
    }
    if (control.GetValue() == nullptr)
        Fuzz::Fail("ParamTextControl", "the control shows no text");
    control.Disconnect();
    return 0;
}
