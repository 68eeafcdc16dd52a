/*
 * Builds the parameter, private output, curve and bus descriptions. The first three tables are
 * function-local statics filled by a lambda on the first call, which C++ runs once even if threads
 * race; later calls return the same object. Slots are addressed through the enumerators of
 * CKordraxCore, not by the order of assignment, so enum and tables must change together. Bus
 * layouts depend on the channel count and go through a cache keyed by it. The helpers at the top
 * fill in the constructor arguments that most entries share.
 */
#include "Plugins/Kordrax/Detail/KordraxCoreTables.h"

#include "Plugins/Kordrax/CKordraxCore.h"
#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunction.h"

namespace PluginsFilters::Detail
{

using namespace Velmor::DataModel::Objects;
using namespace Velmor::Audio::DSP;
using Velmor::Math::FunctionsLibrary;

namespace
{

CParamValueToText* Text(const char* format)
{
    return new CParamValueToText(format, false, "{value}");
}

// With no format the value text stays null, and with no mapper a null mapper is passed on.
CParamInfo Real(const char* name, const char* unit, double min, double max, double defaultValue,
                const char* format = nullptr, IParamPositionMapper* mapper = nullptr)
{
    return CParamInfo(EParamType::Real, name, unit, nullptr, format != nullptr ? Text(format) : nullptr, min, max,
                      defaultValue, mapper);
}

// Each call passes its minimum as the offset and lists one text for every integer from min to max.
// Changing a range therefore means changing the list too.
CParamInfo Enum(EParamType type, const char* name, double min, double max, double defaultValue, const char* texts,
                int offset)
{
    return CParamInfo(type, name, nullptr, nullptr, new CEnumToText(texts, offset), min, max, defaultValue);
}

// The range starts at 0, where a logarithm has no value, so the log mapper used for Shift Freq
// would not fit. The pair NormExp3 and NormLog3 does the mapping over 0 to max instead.
CParamInfo Time(const char* name, double max, double defaultValue)
{
    auto* mapper =
        new CFunctionPositionMapper(EParamType::Real, Velmor::Math::TFunction<&FunctionsLibrary::NormExp3>().Clone(),
                                    Velmor::Math::TFunction<&FunctionsLibrary::NormLog3>().Clone(), 0.0, max);
    return Real(name, "ms", 0.0, max, defaultValue, "%.1f", mapper);
}

// Each axis is described as a real parameter with a default of 0; only the x axis can carry a
// unit.
CCurveInfo Curve(const char* name, const char* xName, const char* xUnit, double xMin, double xMax, const char* yName,
                 double yMin, double yMax)
{
    const CParamInfo x(EParamType::Real, xName, xUnit, nullptr, nullptr, xMin, xMax, 0.0);
    const CParamInfo y(EParamType::Real, yName, nullptr, nullptr, nullptr, yMin, yMax, 0.0);
    return CCurveInfo(name, nullptr, x, y, nullptr);
}

} // namespace

const CParamInfos& ParamsTable()
{
    static const CParamInfos table = [] {
        using P = CKordraxCore;
        // All slots exist before the first assignment. An enumerator added below ParamsCount
        // without a line here would keep a default entry.
        CParamInfos infos(P::ParamsCount);
        infos[P::DynRange] = Real("Dyn Range", "%", 0.0, 100.0, 0.0, "%.0f");
        infos[P::DynAttack] = Time("Dyn Attack", 500.0, 5.0);
        infos[P::DynRelease] = Time("Dyn Release", 5000.0, 1000.0);
        // The plus flag prints the sign of positive values too, so 25 reads +25 and -25 reads -25.
        infos[P::DynAttackShape] = Real("Dyn Attack Shape", "%", -100.0, 100.0, 0.0, "%+.0f");
        infos[P::DynReleaseShape] = Real("Dyn Release Shape", "%", -100.0, 100.0, 0.0, "%+.0f");
        infos[P::DynThreshold] = Real("Dyn Threshold", "%", 0.0, 100.0, 0.0, "%.0f");
        infos[P::DynCeiling] = Real("Dyn Ceiling", "%", 0.0, 100.0, 100.0, "%.0f");
        infos[P::Oversample] = Enum(EParamType::Integer, "Oversample", 0.0, 2.0, 0.0, "None;2x;4x", 0);
        // Built by hand because Text() passes false as the second argument and offers no access to
        // the setters called below.
        auto* frequencyText = new CParamValueToText("%.2f", true, "{value}");
        frequencyText->SetSignificantDigits(3);
        frequencyText->SetDropTrailingZeros(true);
        frequencyText->SetAddSpaceAfterValue(true);
        // The bounds 20 and 22000 stand both in the info and in its mapper, and must stay equal.
        // The lower one has to be above 0 for a logarithmic scale.
        infos[P::ShiftFreq] = CParamInfo(EParamType::Real, "Shift Freq", "Hz", nullptr, frequencyText, 20.0, 22000.0,
                                         20.0, new CLogPositionMapper(EParamType::Real, 20.0, 22000.0));
        CMTSharedMetadata slope;
        slope.AddMaxSlopeParam(500.0);
        infos[P::ShiftAmount] = CParamInfo(EParamType::Integer, "Shift Amount", nullptr, nullptr, nullptr, 0.0, 100.0,
                                           0.0, nullptr, &slope);
        // The first five names belong to the positive side and the last five to the negative side,
        // in the same order, so names[i] and names[5 + i] are mirror partners.
        const char* names[] = {"X+ Down", "Y+ Down", "X+ Up", "Y+ Up", "Y+ Max",
                               "X- Down", "Y- Down", "X- Up", "Y- Up", "Y- Max"};
        const double defaults[] = {0.0, 0.0, 1.0, 1.0, 1.0};
        // Relies on five consecutive enumerators from XPlusDown and five from XMinusDown, both in
        // the order of the names. Reordering them would attach names and defaults to the wrong
        // parameters.
        for (int i = 0; i < 5; ++i)
        {
            infos[P::XPlusDown + i] = Real(names[i], nullptr, 0.0, 1.0, defaults[i]);
            // Adding 0.0 turns the negative zero of -defaults[0] into plain zero; the other
            // negated defaults, such as -1.0, are unchanged.
            infos[P::XMinusDown + i] = Real(names[5 + i], nullptr, -1.0, 0.0, -defaults[i] + 0.0);
        }
        infos[P::Symmetric] = Enum(EParamType::Boolean, "Symmetric", 0.0, 1.0, 1.0, "No;Yes", 0);
        infos[P::Smooth] = Real("Smooth", "%", 0.0, 100.0, 0.0, "%.0f");
        infos[P::Rectify] = Real("Rectify", "%", 0.0, 100.0, 0.0, "%.0f");
        // Values 1 to 31 are real depths, while 32, the default, reads Off.
        infos[P::BitDepth] = Enum(EParamType::Integer, "Bit Depth", 1.0, 32.0, 32.0,
                                  "1 bit;2 bits;3 bits;4 bits;5 bits;6 bits;7 bits;8 bits;9 bits;10 bits;11 bits;"
                                  "12 bits;13 bits;14 bits;15 bits;16 bits;17 bits;18 bits;19 bits;20 bits;21 bits;"
                                  "22 bits;23 bits;24 bits;25 bits;26 bits;27 bits;28 bits;29 bits;30 bits;31 bits;Off",
                                  1);
        infos[P::ShapeMix] = Real("Shape Mix", "%", 0.0, 100.0, 100.0, "%.0f");
        infos[P::Drive] = Real("Drive", nullptr, 0.0, 11.0, 0.0, "%.1f");
        // A value v above 0 reads as 2 to the power v: 3 is 8x and 8 is 256x.
        infos[P::Decimation] =
            Enum(EParamType::Integer, "Decimation", 0.0, 8.0, 0.0, "None;2x;4x;8x;16x;32x;64x;128x;256x", 0);
        infos[P::AntiAlias] =
            Enum(EParamType::Integer, "Anti Alias", 0.0, 6.0, 0.0, "None;Weak;Light;Normal;Medium;Strong;Full", 0);
        infos[P::Mix] = Real("Mix", "%", 0.0, 100.0, 100.0, "%.0f");
        return infos;
    }();
    return table;
}

const CParamInfos& PrivateOutputsTable()
{
    static const CParamInfos table = [] {
        CParamInfos infos(2);
        // These slots are fixed by literal index, so any reader must use the same 0 and 1.
        infos[0] = Real("Dyn Level", "%", 0.0, 100.0, 0.0);
        infos[1] = Real("Dist Level", "%", 0.0, 100.0, 0.0);
        return infos;
    }();
    return table;
}

const CCurveInfos& CurvesTable()
{
    static const CCurveInfos table = [] {
        CCurveInfos infos(CKordraxCore::CurvesCount);
        // Time is negative and ends at 0, so the curve spans 200 ms.
        infos[CKordraxCore::InputWaveform] = Curve("Input Waveform", "time", "s", -0.2, 0.0, "value", -1.0, 1.0);
        infos[CKordraxCore::InputValues] = Curve("Input Values", nullptr, nullptr, -1.0, 1.0, "count", 0.0, 1.0);
        infos[CKordraxCore::Response] = Curve("Response", "In", nullptr, -1.0, 1.0, "Out", -1.0, 1.0);
        infos[CKordraxCore::FullResponse] = Curve("Full Response", "In", nullptr, -1.0, 1.0, "Out", -1.0, 1.0);
        infos[CKordraxCore::OutputValues] = Curve("Output Values", nullptr, nullptr, -1.0, 1.0, "count", 0.0, 1.0);
        return infos;
    }();
    return table;
}

const CProcessInfo& CoreProcessInfo(int n)
{
    static Filters::Detail::TSharedTables<int, CProcessInfo> tables;
    return tables.Get(n, [n] {
        // The side chain follows the main bus in the channel order. For n = 2, main takes inputs 0
        // and 1, the side chain 2 and 3, giving 4 inputs and 2 outputs.
        const CBusInfo busses[] = {CBusInfo(nullptr, 0, n), CBusInfo("Side Chain", n, n)};
        CProcessInfo info(2 * n, n, nullptr, nullptr, 2, 0, busses, nullptr);
        // Mono has just the layout above. From two channels on, one configuration is listed for
        // each width i from 1 to n, stored at i - 1; for n = 2 these have 2 inputs with 1 output,
        // and 4 with 2.
        if (n >= 2)
        {
            info.GetConfigurations().SetSize(n, true);
            for (int i = 1; i <= n; ++i)
            {
                const CBusInfo alternative[] = {CBusInfo(nullptr, 0, i), CBusInfo("Side Chain", 0, i)};
                info.GetConfigurations()[i - 1] =
                    CIOConfiguration(2 * i, i, nullptr, nullptr, nullptr, 2, 0, alternative, nullptr);
            }
        }
        return info;
    });
}

} // namespace PluginsFilters::Detail
