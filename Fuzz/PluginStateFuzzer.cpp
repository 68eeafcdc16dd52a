// Plug-in states and preset files: any document is loaded as a preset (a root other than
// "Preset" is refused); what loads is written as a host state, read back and written again,
// and both writes must be the same text. The plug-in has the product's editor object, whose
// "GUI" object goes the same way.
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Support/PluginStateHarness.h"
#include "Support/TTestProcessor.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <string>

using namespace Velmor;
using namespace Velmor::Audio;

namespace
{
class CProcessor final : public Velmor::Testing::TTestProcessor<CProcessor>
{
public:
    CProcessor() : TTestProcessor("Maker", "Fuzz", 0)
    {
        using namespace DataModel::Objects;
        mInputParamsInfo.SetSize(2, false);
        mInputParamsInfo[0] = CParamInfo(EParamType::Real, "Gain", "", "", nullptr, 0.0, 1.0, 1.0);
        mInputParamsInfo[1] = CParamInfo(EParamType::Integer, "Mode", "", "", nullptr, 0.0, 4.0, 2.0);
        mInputStringsInfo.SetSize(1, false);
        mInputStringsInfo[0] = CStringInfo("Name", "", "init");
    }
    CProcessor(const CProcessor& other) = default;
};

/** The plug-in with the product's editor object, so that states carry its "GUI" object. */
struct SPluginWithEditor
{
    Platform::HeadlessGUI::CHeadlessBackend backend;
    Velmor::Testing::CStaticSettings config{Velmor::Testing::kUnreachableRoot, "fuzz", false};
    Velmor::Testing::CPluginInstance instance{new CProcessor, config, "Fuzz", new Plugin::CAudioPluginSkinGUI(backend)};
};

std::string WriteState(Plugin::CAudioPluginInternalsBase& internals)
{
    return Fuzz::WriteStateText(internals, "PluginState", true);
}
} // namespace

VELMOR_FUZZ_TARGET(PluginState)
{
    static SPluginWithEditor plugin;
    const Fuzz::CTemporaryFile file("input.preset");
    if (!file.Write(data, size))
        return 0;
    if (!plugin.instance.internals->LoadPresetFile(file.GetPath(), nullptr))
        return 0;
    const std::string first = WriteState(*plugin.instance.internals);
    Serialization::CXmlDataObject document("Preset");
    if (!document.Parse(first.c_str()))
        Fuzz::Fail("PluginState", "a written state does not parse");
    if (!plugin.instance.internals->DeSerializeFrom(document))
        Fuzz::Fail("PluginState", "a written state does not read back");
    if (WriteState(*plugin.instance.internals) != first)
        Fuzz::Fail("PluginState", "a state read back writes differently");
    return 0;
}
