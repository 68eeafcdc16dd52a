// Model states (the "model" part of plug-in states, presets and undo steps): any XML text is read
// as a state, complete or partial; what reads is written, read back and written again without a
// change, and a copy writes the same.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Support/XmlInput.h"
#include "Support/MemDataComparison.h"
#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <string>

using namespace Velmor;


VELMOR_FUZZ_TARGET(ModelState)
{
    Fuzz::CByteReader reader(data, size);
    Serialization::CMemDataObject input;
    if (!Fuzz::ReadMemDataInput(reader, input))
        return 0;

    AppEngine::CModelState state;
    if (!state.DeSerializeFrom(input))
        return 0;

    Serialization::CMemDataObject stored;
    if (!state.SerializeTo(stored))
        Fuzz::Fail("ModelState", "a state that read does not write");
    AppEngine::CModelState readBack;
    if (!readBack.DeSerializeFrom(stored))
        Fuzz::Fail("ModelState", "a written state does not read back");
    Serialization::CMemDataObject again;
    if (!readBack.SerializeTo(again))
        Fuzz::Fail("ModelState", "a state read back does not write");
    Fuzz::ExpectSameData("ModelState", stored, again, "read back:");

    const AppEngine::CModelState copy(state);
    Serialization::CMemDataObject copied;
    if (!copy.SerializeTo(copied))
        Fuzz::Fail("ModelState", "a copy does not write");
    Fuzz::ExpectSameData("ModelState", stored, copied, "copy:");
    return 0;
}
