// Plug-in states holding instance MIDI settings, curves, surfaces and custom properties: any
// document is loaded as a host state; what loads is written, read back and written again, and
// both writes must be the same text.
#include "Support/FuzzHarness.h"
#include "Support/PluginStateHarness.h"
#include "Support/TTestProcessor.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <string>

using namespace Velmor;
using namespace Velmor::Audio;

namespace
{
// Supplies a processor that declares a parameter with locked metadata, curves, a surface, a custom
// property and an output parameter, so that states have such objects to carry. The target loads
// the input into one long-lived plug-in instance, writes its state, loads that text back and
// writes again. The first written text, not the input, is the reference for the comparison.
class CObjectsProcessor final : public Velmor::Testing::TTestProcessor<CObjectsProcessor>
{
public:
    CObjectsProcessor() : TTestProcessor("Maker", "Fuzz", 0)
    {
        using namespace DataModel::Objects;
        CMTSharedMetadata locked;
        locked.AddLockedParam(false);
        // The array is sized before its entry is assigned, as with the other lists here.
        mInputParamsInfo.SetSize(1, false);
        mInputParamsInfo[0] = CParamInfo(EParamType::Real, "Gain", "", "", nullptr, 0.0, 1.0, 1.0, nullptr, &locked);
        mInputCurvesInfo.SetSize(2, false);
        mInputCurvesInfo[0] = CCurveInfo("Shape");
        // Only the second curve gets the reference mark, so a state covers a curve with it and one
        // without.
        CMTSharedMetadata reference;
        reference.AddIsReferenceParam();
        mInputCurvesInfo[1] = CCurveInfo("Held");
        mInputCurvesInfo[1].SetMetadata(&reference);
        mInputSurfacesInfo.SetSize(1, false);
        mInputSurfacesInfo[0] = CSurfaceInfo("Field");
        mInputPropertiesInfo.SetSize(1, false);
        mInputPropertiesInfo[0] = CCustomPropertyInfo("Data");
        mOutputParamsInfo.SetSize(1, false);
        mOutputParamsInfo[0] = CParamInfo(EParamType::Real, "Level", "", "", nullptr, 0.0, 1.0, 0.0);
    }
    CObjectsProcessor(const CObjectsProcessor& other) = default;
};

// Both writes go through this function, so they use the same harness name and flag and their texts
// can be compared.
std::string WriteObjectsState(Plugin::CAudioPluginInternalsBase& internals)
{
    return Fuzz::WriteStateText(internals, "PluginStateObjects", false);
}
} // namespace

VELMOR_FUZZ_TARGET(PluginStateObjects)
{
    // Static, so it is built once and keeps its state from one input to the next. The comparison
    // allows for this, because its reference text is written after the current input has been
    // loaded.
    static Fuzz::TIsolatedPlugin<CObjectsProcessor> plugin;
    Serialization::CXmlDataObject input("Preset");
    if (!input.Parse(reinterpret_cast<const char*>(data), static_cast<std::int64_t>(size)))
        return 0;
    (void)plugin.instance.internals->DeSerializeFrom(input);
    // Written whether or not the input was accepted: a refused document must also leave a state
    // that can be saved. Reading back the plug-in's own text, by contrast, has to succeed.
    const std::string first = WriteObjectsState(*plugin.instance.internals);
    Serialization::CXmlDataObject document("Preset");
    if (!document.Parse(first.c_str()))
        Fuzz::Fail("PluginStateObjects", "a written state does not parse");
    if (!plugin.instance.internals->DeSerializeFrom(document))
        Fuzz::Fail("PluginStateObjects", "a written state does not read back");
    if (WriteObjectsState(*plugin.instance.internals) != first)
        Fuzz::Fail("PluginStateObjects", "a state read back writes differently");
    return 0;
}
