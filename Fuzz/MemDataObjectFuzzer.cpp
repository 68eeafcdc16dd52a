// Memory data objects (undo steps, clipboard and state snapshots): the stored form is read from
// values of every kind under every name, complete or partial, into an object that already holds
// some; what reads is stored and read back, copied and copied into a stream, each without a change.
#include "Support/CByteReader.h"
#include "Support/CDecodedStream.h"
#include "Support/FuzzHarness.h"
#include "Support/MemDataComparison.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <string>

using namespace Velmor;
using namespace Velmor::Serialization;

VELMOR_FUZZ_TARGET(MemDataObject)
{
    Fuzz::CByteReader reader(data, size);
    const bool partial = reader.Bool();
    const Fuzz::CDecodedStream stream(reader, partial);

    CMemDataObject values;
    values.WriteInt("a", 1);
    values.WriteString("b", "text");
    if (!values.DeSerializeFrom(stream))
        return 0;

    CMemDataObject stored;
    if (!values.SerializeTo(stored))
        return 0;
    CMemDataObject readBack;
    if (!readBack.DeSerializeFrom(stored))
        Fuzz::Fail("MemDataObject", "stored values do not read back");
    Fuzz::ExpectSameData("MemDataObject", values, readBack, "read back:");

    const CMemDataObject copy(values);
    Fuzz::ExpectSameData("MemDataObject", values, copy, "copy:");

    CMemDataObject copiedInto;
    if (values.CopyTo(copiedInto))
        Fuzz::ExpectSameData("MemDataObject", values, copiedInto, "copied into a stream:");
    return 0;
}
