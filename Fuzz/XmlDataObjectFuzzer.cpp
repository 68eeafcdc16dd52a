// XML data objects (states, presets, settings, clipboard text): any text is parsed; what parses
// prints to a document that parses again to the same print, and the memory data object read
// from it is written to a new document in the same layout and read back without a change.
// A first byte 'A' asks instead for an element with about as many attributes as a document may
// hold, in quotes, separators and values from the input: it parses exactly when it keeps to the
// bound, every attribute reads back, and a writer of the same attributes stops at the bound.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Support/XmlInput.h"
#include "Support/MemDataComparison.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadDataStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

namespace
{
// An attribute value from the input over characters that only look like markup inside quotes.
std::string QuotedValueText(Fuzz::CByteReader& reader, char quote)
{
    static constexpr char kAlphabet[] = {'=', '>', '/', 'x', '"', '\'', ' ', '?'};
    std::string value;
    for (int n = reader.Byte() % 6; n > 0; --n)
    {
        const char c = kAlphabet[reader.Byte() % sizeof kAlphabet];
        if (c != quote)
            value.push_back(c);
    }
    return value;
}

class CAttributesReader final : public IDeSerialize
{
public:
    explicit CAttributesReader(const std::vector<std::string>& values) : mValues(values) {}
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        for (std::size_t i = 0; i < mValues.size(); ++i)
        {
            char* text = nullptr;
            if (!stream.ReadString(("a" + std::to_string(i)).c_str(), text))
                return false;
            const std::unique_ptr<char[]> owned(text);
            if (mValues[i] != text)
                return false;
        }
        return true;
    }

private:
    const std::vector<std::string>& mValues;
};

int AttributesNearTheBound(Fuzz::CByteReader& reader)
{
    constexpr int limit = CXmlBaseDataObject::kMaxAttributesPerElement;
    const int count = limit - 1 + reader.Byte() % 3;
    const bool nested = reader.Bool();
    static constexpr const char* kSeparators[] = {" ", "\n", "\t", " \r\n "};
    std::vector<std::string> values;
    std::string text = nested ? "<Root><!-- a0=\"\" --><e" : "<e";
    for (int i = 0; i < count; ++i)
    {
        const char quote = reader.Bool() ? '\'' : '"';
        values.push_back(QuotedValueText(reader, quote));
        text += kSeparators[reader.Byte() % 4];
        text += "a" + std::to_string(i) + "=" + quote + values.back() + quote;
    }
    text += nested ? "/></Root>" : "/>";

    CXmlDataObject document("Root");
    if (document.Parse(text.c_str()) != (count <= limit))
        Fuzz::Fail("XmlDataObject", "an element is refused or taken against the bound on attributes");
    if (count > limit)
    {
        if (*document.GetLoadError() == '\0')
            Fuzz::Fail("XmlDataObject", "an element past the bound is refused without a reason");
        return 0;
    }
    CAttributesReader check(values);
    if (!(nested ? document.ReadObject("e", check) : check.DeSerializeFrom(document)))
        Fuzz::Fail("XmlDataObject", "an attribute within the bound does not read back");

    CXmlDataObject written("Root");
    for (int i = 0; i <= count; ++i)
    {
        const std::string name = "w" + std::to_string(i);
        if (written.WriteString(name.c_str(), "v") != (i < limit))
            Fuzz::Fail("XmlDataObject", "a write is refused or taken against the bound on attributes");
    }
    (void)Fuzz::Reparsed(written, "Root", CXmlDataObject::Attributes, "XmlDataObject");
    return 0;
}
} // namespace

VELMOR_FUZZ_TARGET(XmlDataObject)
{
    Fuzz::CByteReader reader(data, size);
    const std::uint8_t option = reader.Byte();
    if (option == 'A')
        return AttributesNearTheBound(reader);
    const int mode = option % 3;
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
