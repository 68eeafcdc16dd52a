// The stored MIDI CC setting of a parameter: any XML document is read into an input setting;
// a setting whose curve and kind have names writes and reads back into equal fields.
#include "Support/FuzzHarness.h"
#include "Velmor/Audio/Plugin/MIDIControl/CInputMIDICCSetting.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <cmath>

using namespace Velmor;
using Velmor::Audio::Plugin::CInputMIDICCSetting;

VELMOR_FUZZ_TARGET(MIDICCSetting)
{
    Serialization::CXmlDataObject document("S");
    if (!document.Parse(reinterpret_cast<const char*>(data), static_cast<std::int64_t>(size)))
        return 0;
    CInputMIDICCSetting setting;
    (void)setting.DeSerializeFrom(document);
    if (!std::isfinite(setting.GetMin()) || !std::isfinite(setting.GetMax()))
        Fuzz::Fail("MIDICCSetting", "a stored range reads as a non-finite number");
    Serialization::CXmlDataObject written("S");
    if (!setting.SerializeTo(written))
        return 0;
    CInputMIDICCSetting readBack;
    if (!readBack.DeSerializeFrom(written))
        Fuzz::Fail("MIDICCSetting", "a written setting does not read back");
    if (readBack.GetChannel() != setting.GetChannel() || readBack.GetNumber() != setting.GetNumber() ||
        readBack.IsMIDIEnabled() != setting.IsMIDIEnabled() ||
        readBack.IsAutomationEnabled() != setting.IsAutomationEnabled() || readBack.GetCurve() != setting.GetCurve() ||
        readBack.GetType() != setting.GetType() || readBack.GetMin() != setting.GetMin() ||
        readBack.GetMax() != setting.GetMax())
        Fuzz::Fail("MIDICCSetting", "a written setting reads back different");
    return 0;
}
