// INI data objects (settings files): any file is loaded; what loads saves to a file that loads
// and saves again unchanged, and the memory data object read from its root section is written
// to a new document and read back without a change.
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Support/MemDataComparison.h"
#include "Velmor/Serialization/Documents/CIniDataObject.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <string>

using namespace Velmor;
using namespace Velmor::Serialization;

VELMOR_FUZZ_TARGET(IniDataObject)
{
    const Fuzz::CTemporaryFile file("input.ini");
    if (!file.Write(data, size))
        return 0;
    CIniDataObject document("Root");
    if (!document.LoadFile(file.GetPath()))
        return 0;

    if (!document.SaveFile(file.GetPath()))
        Fuzz::Fail("IniDataObject", "a loaded document does not save");
    const std::string saved = file.Read();
    CIniDataObject reloaded("Root");
    if (!reloaded.LoadFile(file.GetPath()))
        Fuzz::Fail("IniDataObject", "a saved document does not load");
    if (!reloaded.SaveFile(file.GetPath()) || file.Read() != saved)
        Fuzz::Fail("IniDataObject", "a saved document saves differently once loaded");

    CMemDataObject values;
    if (!values.DeSerializeFrom(document))
        return 0;
    CIniDataObject written("Root");
    if (!values.SerializeTo(written))
        return 0;
    if (!written.SaveFile(file.GetPath()))
        Fuzz::Fail("IniDataObject", "a written document does not save");
    CIniDataObject readBack("Root");
    if (!readBack.LoadFile(file.GetPath()))
        Fuzz::Fail("IniDataObject", "a written document does not load");
    CMemDataObject valuesBack;
    if (!valuesBack.DeSerializeFrom(readBack))
        Fuzz::Fail("IniDataObject", "values written do not read back");
    const std::string difference = Fuzz::DescribeDifference(values, valuesBack);
    if (!difference.empty())
        Fuzz::Fail("IniDataObject", difference.c_str());
    return 0;
}
