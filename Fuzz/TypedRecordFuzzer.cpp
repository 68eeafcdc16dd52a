// Typed records (objects re-created by class identifier): any XML document is read as the typed
// record "record" of one of the stored interfaces; what reads is written again, and reading that
// and writing it once more gives exactly the same values: nothing the reader accepts is lost or
// changed by a write.
#include "Support/CByteReader.h"
#include "Support/FunctionComparison.h"
#include "Support/FuzzHarness.h"
#include "Support/XmlInput.h"
#include "Support/MemDataComparison.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <memory>
#include <string>

using namespace Velmor;
using namespace Velmor::Serialization;

namespace
{
template <class I>
void CheckRoundTrip(const CXmlDataObject& document)
{
    const std::unique_ptr<I> object = Fuzz::ReadRecord<I>(document, "record");
    if (!object)
        return;
    CMemDataObject written;
    if (!Fuzz::WriteRecord(written, "record", *object))
        return;
    const std::unique_ptr<I> restored = Fuzz::ReadRecord<I>(written, "record");
    if (!restored)
        Fuzz::Fail("TypedRecord", "a written record does not read back");
    CMemDataObject rewritten;
    if (!Fuzz::WriteRecord(rewritten, "record", *restored))
        Fuzz::Fail("TypedRecord", "a re-created object does not write");
    const std::string difference = Fuzz::DescribeDifference(written, rewritten);
    if (!difference.empty())
        Fuzz::Fail("TypedRecord", ("a re-created object writes differently " + difference).c_str());
}
} // namespace

VELMOR_FUZZ_TARGET(TypedRecord)
{
    Fuzz::CByteReader reader(data, size);
    const std::uint8_t selector = reader.Byte();
    CXmlDataObject document("Preset", selector % 3);
    if (!Fuzz::ParseRest(reader, document))
        return 0;
    switch (selector / 3 % 4)
    {
    case 0: CheckRoundTrip<Math::IFunction>(document); break;
    case 1: CheckRoundTrip<Math::IBinaryFunction>(document); break;
    case 2: CheckRoundTrip<Math::IConstant>(document); break;
    default: CheckRoundTrip<DataModel::Objects::IDynamicPropertyValue>(document); break;
    }
    return 0;
}
