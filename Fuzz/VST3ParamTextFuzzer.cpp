// A host's text for a parameter value (getParamValueByString): the first byte picks the
// parameter among the product's inputs and outputs and a few identifiers past them, the rest is
// UTF-16 in host byte order, read up to a zero or 128 units. Accepted text is valid UTF-16 whose
// UTF-8 form decodes back to the same units, gives a normalized value within 0 ... 1, and that
// value's own text reads back as well.
#include "Ext/VST3Plugin/CVST3Controller.h"
#include "Ext/VST3Plugin/CVST3Plug.h"
#include "Ext/VST3Plugin/VST3Strings.h"
#include "Plugins/Kordrax/CKordrax.h"
#include "Support/FuzzHarness.h"
#include "Support/PluginRig.h"
#include "Velmor/Audio/Plugin/Package/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Velmor;
using namespace Velmor::Audio;
namespace VST3 = Velmor::Platform::VST3;

namespace
{

/** The product's component and controller, made once: its parameters' own value texts. */
struct CKordraxPlug
{
    CKordraxPlug()
    {
        Plugin::CAudioPluginCreationInfo info;
        PluginsFilters::CKordrax::CConfig chain;
        info.filter = new PluginsFilters::CKordrax(chain);
        plug = new VelmorExt::VST3Plugin::CVST3Plug(info, config);
        void* obj = nullptr;
        plug->queryInterface(VST3::IEditController::iid.data(), &obj);
        controller = static_cast<VelmorExt::VST3Plugin::CVST3Controller*>(static_cast<VST3::IEditController*>(obj));
    }
    Velmor::Testing::CStaticSettings config{Velmor::Testing::kUnreachableRoot, "fuzz", false};
    VelmorExt::VST3Plugin::CVST3Plug* plug = nullptr; // kept for the whole run
    VelmorExt::VST3Plugin::CVST3Controller* controller = nullptr;
};

/** UTF-8 back to UTF-16, as the conversion wrote it; false for anything it would not write. */
bool DecodeUTF8(const std::string& text, std::vector<VST3::TChar>& units)
{
    units.clear();
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size())
            return false;
        std::uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = c << 6 | (next & 0x3F);
        }
        i += static_cast<std::size_t>(length);
        if (c >= 0x10000)
        {
            units.push_back(static_cast<VST3::TChar>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<VST3::TChar>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        else
            units.push_back(static_cast<VST3::TChar>(c));
    }
    return true;
}

} // namespace

VELMOR_FUZZ_TARGET(VST3ParamText)
{
    static CKordraxPlug plugin;
    if (size < 1)
        return 0;
    VelmorExt::VST3Plugin::CVST3Controller& controller = *plugin.controller;
    const int io = controller.GetInputCount() + controller.GetOutputCount();
    const auto id = static_cast<VST3::ParamID>(data[0] % (io + 3)); // past the outputs: not a value text
    // The host's buffer: 128 units and, unlike a host's, no zero after them when the input fills them.
    std::vector<VST3::TChar> units((size - 1) / 2);
    if (!units.empty()) // an empty vector's data may be null, which memcpy must not get
        std::memcpy(units.data(), data + 1, units.size() * sizeof(VST3::TChar));
    if (units.size() > 128)
        units.resize(128);
    units.resize(std::max<std::size_t>(units.size(), 1));
    std::vector<VST3::TChar> buffer(units);
    if (buffer.size() < 128)
        buffer.push_back(0);

    std::string utf8;
    if (VelmorExt::VST3Plugin::VST3StringToUTF8(buffer.data(), utf8))
    {
        std::vector<VST3::TChar> decoded;
        std::size_t length = 0;
        while (length < buffer.size() && buffer[length] != 0)
            ++length;
        if (!DecodeUTF8(utf8, decoded) || decoded != std::vector<VST3::TChar>(buffer.begin(), buffer.begin() + length))
            Fuzz::Fail("VST3ParamText", "the UTF-8 form does not decode to the host's text");
    }

    VST3::ParamValue normalized = -1.0;
    if (controller.getParamValueByString(id, buffer.data(), normalized) != VST3::kResultOk)
        return 0;
    if (static_cast<int>(id) >= io)
        Fuzz::Fail("VST3ParamText", "a text was read for an identifier without a value text");
    if (!(normalized >= 0.0 && normalized <= 1.0))
        Fuzz::Fail("VST3ParamText", "an accepted text gives a value outside 0 ... 1");
    VST3::String128 text{};
    if (controller.getParamStringByValue(id, normalized, text) != VST3::kResultOk)
        Fuzz::Fail("VST3ParamText", "the value read has no text");
    VST3::ParamValue again = -1.0;
    if (controller.getParamValueByString(id, text, again) != VST3::kResultOk || !(again >= 0.0 && again <= 1.0))
        Fuzz::Fail("VST3ParamText", "the text of a value read does not read back");
    return 0;
}
