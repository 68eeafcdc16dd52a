// Stored plug-in slot values of the three kinds, read from any XML document with the plug-in
// folders set to an empty folder, so nothing loads: a missing plug-in's value writes, reads back
// and writes the same text again, its state kept.
#include "Support/EmptyPluginFolders.h"
#include "Support/FuzzHarness.h"
#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginPropertyValue.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <cstring>
#include <memory>
#include <string>

using namespace Velmor;
using Audio::PluginHost::CAudioPluginPropertyValue;

namespace
{

// Sends a stored slot value through text and back to check that nothing is lost on the way. The
// input's first byte chooses one of three value classes and the rest is the XML it reads. The text
// printed from that value is the reference: a second value of the same class reads it, and both
// this value and its clone must print it again.
std::unique_ptr<CAudioPluginPropertyValue> MakeValue(unsigned char kind)
{
    // Every byte selects a class: 65, for example, gives 65 % 3 = 2 and takes the default branch.
    switch (kind % 3)
    {
    case 0: return std::make_unique<Audio::PluginHost::CBuiltInPluginPropertyValue>();
    case 1: return std::make_unique<Audio::VST3Host::CVST3PluginPropertyValue>();
    default: return std::make_unique<Audio::VSTHost::CVSTPluginPropertyValue>();
    }
}

std::string Print(const CAudioPluginPropertyValue& value)
{
    Serialization::CXmlDataObject document("Root");
    value.SerializeTo(document);
    char* text = nullptr;
    // The text is copied before its buffer is freed. A failed print gives an empty string, and
    // delete[] on a null pointer does nothing.
    std::string printed = document.Print(text) && text != nullptr ? text : "";
    delete[] text;
    return printed;
}

} // namespace

VELMOR_FUZZ_TARGET(PluginSlotValue)
{
    if (size < 1)
        return 0;
    Fuzz::UseEmptyPluginFolders();
    Serialization::CXmlDataObject document("Root");
    if (!document.Parse(reinterpret_cast<const char*>(data + 1), static_cast<std::int64_t>(size - 1)))
        return 0;
    auto value = MakeValue(data[0]);
    // The result is ignored, so a value that read only part of the document must still pass the
    // checks below.
    value->DeSerializeFrom(document);
    if (value->GetPlugin() != nullptr)
        Fuzz::Fail("PluginSlotValue", "a plug-in loaded from an empty folder");
    const std::string first = Print(*value);
    Serialization::CXmlDataObject written("Root");
    if (!written.Parse(first.c_str()))
        Fuzz::Fail("PluginSlotValue", "a written value does not parse");
    auto readBack = MakeValue(data[0]);
    readBack->DeSerializeFrom(written);
    if (Print(*readBack) != first)
        Fuzz::Fail("PluginSlotValue", "a missing plug-in's value does not write back the same");
    // Clone hands over ownership through the base interface; the cast below relies on a slot value
    // cloning to another slot value.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(readBack->Clone());
    if (Print(*static_cast<CAudioPluginPropertyValue*>(clone.get())) != first)
        Fuzz::Fail("PluginSlotValue", "a clone writes other text");
    return 0;
}
