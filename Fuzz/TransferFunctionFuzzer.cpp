// Stored transfer functions of the distortion core: any XML document is read as the object
// "transfer"; what reads is stored in a new document, printed, parsed and read again into a fresh
// one, and both give the same values at sample points, also when re-created by class identifier.
#include "Plugins/Kordrax/CTransferFunction.h"
#include "Support/CByteReader.h"
#include "Support/FunctionComparison.h"
#include "Support/FuzzHarness.h"
#include "Support/XmlInput.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <memory>
#include <string>

using namespace Velmor;
using namespace Velmor::Serialization;
using PluginsFilters::CTransferFunction;

VELMOR_FUZZ_TARGET(TransferFunction)
{
    Fuzz::CByteReader reader(data, size);
    const int mode = reader.Byte() % 3;
    const double mix = static_cast<double>(reader.Byte()) / 255.0;
    CXmlDataObject document("Preset", mode);
    if (!Fuzz::ParseRest(reader, document))
        return 0;
    CTransferFunction function;
    if (!document.ReadObject("transfer", function))
        return 0;
    function.SetShapeMix(mix);
    for (double x : {-2.0, -1.0, -0.3, 0.0, 0.3, 1.0, 2.0})
        (void)function.Evaluate(x);

    CXmlDataObject written("Preset", mode);
    if (!written.WriteObject("transfer", function) || !Fuzz::WriteRecord(written, "record", function))
        Fuzz::Fail("TransferFunction", "a transfer function does not store");
    const std::unique_ptr<CXmlDataObject> readBack = Fuzz::Reparsed(written, "Preset", mode, "TransferFunction");
    CTransferFunction restored;
    if (!readBack->ReadObject("transfer", restored))
        Fuzz::Fail("TransferFunction", "a written transfer function does not read back");
    restored.SetShapeMix(mix);
    std::string difference = Fuzz::DescribeDifference(function, restored);
    if (!difference.empty())
        Fuzz::Fail("TransferFunction", ("a re-read transfer function differs " + difference).c_str());
    const std::unique_ptr<Math::IFunction> made = Fuzz::ReadRecord<Math::IFunction>(*readBack, "record");
    if (!made || std::string(made->GetTypeId()) != CTransferFunction::ClassId)
        Fuzz::Fail("TransferFunction", "a stored transfer function is not re-created as one");
    static_cast<CTransferFunction&>(*made).SetShapeMix(mix);
    difference = Fuzz::DescribeDifference(function, *made);
    if (!difference.empty())
        Fuzz::Fail("TransferFunction", ("a re-created transfer function differs " + difference).c_str());
    return 0;
}
