// Stored processor I/O maps: any XML document is read; what reads writes, reads back equal and
// writes the same text again.
#include "Support/FuzzHarness.h"
#include "Velmor/Audio/DSP/Setup/CProcessorIOMap.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <cstring>

using namespace Velmor;

// Reads a map from XML and checks it in two ways: its forward and reverse channel lookups must
// agree, and its written form must give an equal map and identical text.
VELMOR_FUZZ_TARGET(ProcessorIOMap)
{
    Serialization::CXmlDataObject document("Root");
    if (!document.Parse(reinterpret_cast<const char*>(data), static_cast<std::int64_t>(size)))
        return 0;
    Audio::DSP::CProcessorIOMap map;
    map.DeSerializeFrom(document);
    // Starts at -1 so that an index below the first input is queried too.
    for (int i = -1; i < 8; ++i)
    {
        const int channel = map.GetInputChannel(i);
        // Asks only that the channel has some input, not that the lookup returns i again.
        if (channel >= 0 && map.GetChannelInput(channel) < 0)
            Fuzz::Fail("ProcessorIOMap", "a mapped input is missing from the reverse lookup");
    }
    Serialization::CXmlDataObject written("Root");
    if (!map.SerializeTo(written))
        Fuzz::Fail("ProcessorIOMap", "a map read does not write");
    Audio::DSP::CProcessorIOMap readBack;
    if (!readBack.DeSerializeFrom(written) || readBack != map)
        Fuzz::Fail("ProcessorIOMap", "a written map reads back different");
    Serialization::CXmlDataObject again("Root");
    readBack.SerializeTo(again);
    char* first = nullptr;
    char* second = nullptr;
    // The order matters: strcmp is reached only after both prints have succeeded and set their
    // pointers.
    if (!written.Print(first) || !again.Print(second) || std::strcmp(first, second) != 0)
        Fuzz::Fail("ProcessorIOMap", "a map read back writes other text");
    delete[] first;
    delete[] second;
    return 0;
}
