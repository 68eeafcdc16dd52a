// XML data objects (states, presets, settings, clipboard text): any text is parsed; what parses
// prints to a document that parses again to the same print, and the memory data object read
// from it is written to a new document in the same layout and read back without a change.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Support/XmlInput.h"
#include "Support/MemDataComparison.h"
#include "Velmor/Serialization/CMemDataObject.h"
#include "Velmor/Serialization/CXmlDataObject.h"

#include <memory>
#include <string>

using namespace Velmor;
using namespace Velmor::Serialization;

namespace
{
std::string PrintOrFail(const CXmlDataObject& document)
{
    char* text = nullptr;
    if (!document.Print(text))
        Fuzz::Fail("XmlDataObject", "a parsed document does not print");
    const std::unique_ptr<char[]> owned(text);
    return text;
}
} // namespace

VELMOR_FUZZ_TARGET(XmlDataObject)
{
    Fuzz::CByteReader reader(data, size);
    const int mode = reader.Byte() % 3;
    CXmlDataObject document("Root", mode);
    if (!Fuzz::ParseRest(reader, document))
        return 0;

    const std::string printed = PrintOrFail(document);
    CXmlDataObject reparsed("Root", mode);
    if (!reparsed.Parse(printed.c_str()))
        Fuzz::Fail("XmlDataObject", "a printed document does not parse");
    if (PrintOrFail(reparsed) != printed)
        Fuzz::Fail("XmlDataObject", "a printed document prints differently once parsed");

    CMemDataObject values;
    if (!values.DeSerializeFrom(document))
        return 0;
    CXmlDataObject written("Root", mode);
    if (!values.SerializeTo(written))
        return 0;
    const std::string writtenText = PrintOrFail(written);
    CXmlDataObject readBack("Root", mode);
    if (!readBack.Parse(writtenText.c_str()))
        Fuzz::Fail("XmlDataObject", "a written document does not parse");
    CMemDataObject valuesBack;
    if (!valuesBack.DeSerializeFrom(readBack))
        Fuzz::Fail("XmlDataObject", "values written do not read back");
    const std::string difference = Fuzz::DescribeDifference(values, valuesBack);
    if (!difference.empty())
        Fuzz::Fail("XmlDataObject", difference.c_str());
    return 0;
}
