// Stored function objects (curves and surfaces in states and presets): any XML document is read
// as the typed record "record" of a function, a surface or a constant; what reads is stored in a
// new document, printed, parsed and read again, and both give the same values at sample points.
#include "Support/CByteReader.h"
#include "Support/FunctionComparison.h"
#include "Support/FuzzHarness.h"
#include "Support/XmlInput.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <memory>
#include <string>

using namespace Velmor;
using namespace Velmor::Serialization;

namespace
{
template <class I>
void CheckRoundTrip(const CXmlDataObject& document, int mode)
{
    const std::unique_ptr<I> object = Fuzz::ReadRecord<I>(document, "record");
    if (!object)
        return;
    CXmlDataObject written("Preset", mode);
    if (!Fuzz::WriteRecord(written, "record", *object))
        return;
    const std::unique_ptr<I> restored =
        Fuzz::ReadRecord<I>(*Fuzz::Reparsed(written, "Preset", mode, "StoredFunction"), "record");
    if (!restored)
        Fuzz::Fail("StoredFunction", "a written record does not read back");
    const std::string difference = Fuzz::DescribeDifference(*object, *restored);
    if (!difference.empty())
        Fuzz::Fail("StoredFunction", ("a re-read function differs " + difference).c_str());
}
} // namespace

VELMOR_FUZZ_TARGET(StoredFunction)
{
    Fuzz::CByteReader reader(data, size);
    const std::uint8_t selector = reader.Byte();
    const int mode = selector % 3;
    CXmlDataObject document("Preset", mode);
    if (!Fuzz::ParseRest(reader, document))
        return 0;
    switch (selector / 3 % 3)
    {
    case 0: CheckRoundTrip<Math::IFunction>(document, mode); break;
    case 1: CheckRoundTrip<Math::IBinaryFunction>(document, mode); break;
    default: CheckRoundTrip<Math::IConstant>(document, mode); break;
    }
    return 0;
}
