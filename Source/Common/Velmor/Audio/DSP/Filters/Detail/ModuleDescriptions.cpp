/*
 * Builds the number converters and the frequency-axis curve description for modules' parameter
 * tables; each call makes a fresh object.
 */
#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"

#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"

namespace Velmor::Audio::DSP::Filters::Detail
{

using namespace DataModel::Objects;

CParamValueToText* MakeNumberText(const char* format)
{
    return new CParamValueToText(format, false, "{value}");
}

CParamValueToText* MakeFrequencyText()
{
    // Comes from new and is returned as a raw pointer, so whatever receives it takes on its
    // lifetime.
    auto* text = new CParamValueToText("%.2f", true, "{value}");
    text->SetSignificantDigits(3);
    text->SetDropTrailingZeros(true);
    text->SetAddSpaceAfterValue(true);
    return text;
}

CCurveInfo MakeFrequencyCurve(const char* name, const char* yName, const char* yUnit, double yMin, double yMax,
                              double yDefault)
{
    // The x axis is fixed, so curves made here differ only in name and y axis.
    const CParamInfo x(EParamType::Real, "Frequency", "Hz", nullptr, nullptr, 20.0, 22000.0, 20.0);
    const CParamInfo y(EParamType::Real, yName, yUnit, nullptr, nullptr, yMin, yMax, yDefault);
    return CCurveInfo(name, nullptr, x, y, nullptr);
}

} // namespace Velmor::Audio::DSP::Filters::Detail
