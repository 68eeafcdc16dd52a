// The stored parameter mapping table and the clipboard list of a slot's mapped parameters: any
// XML document is read as both; what reads writes, reads back equal and writes the same text.
#include "Support/FuzzHarness.h"
#include "Velmor/Audio/PluginHost/SlotUI/CParamsMappingTable.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <cstring>

using namespace Velmor;
using Velmor::Audio::PluginHost::CParamIndexList;
using Velmor::Audio::PluginHost::CParamsMappingTable;

namespace
{

// Prints both documents and compares the texts byte for byte. A document that fails to print
// counts as different, so a failed print can't pass as a match.
bool SameText(const Serialization::CXmlDataObject& a, const Serialization::CXmlDataObject& b)
{
    // Both start null because a failed first Print skips the second; delete[] on a null pointer
    // does nothing, so the cleanup holds on every path.
    char* first = nullptr;
    char* second = nullptr;
    const bool same = a.Print(first) && b.Print(second) && std::strcmp(first, second) == 0;
    delete[] first;
    delete[] second;
    return same;
}

} // namespace

VELMOR_FUZZ_TARGET(ParamsMappingTable)
{
    // One parsed document feeds both readers below; input that doesn't parse ends the run before
    // either is tried.
    Serialization::CXmlDataObject document("Root");
    if (!document.Parse(reinterpret_cast<const char*>(data), static_cast<std::int64_t>(size)))
        return 0;

    // Starts empty, so that after a refused read a count other than 0 shows that entries from the
    // failed read were kept.
    CParamsMappingTable table;
    if (table.DeSerializeFrom(document))
    {
        if (table.GetCount() > CParamsMappingTable::kMaxEntries)
            Fuzz::Fail("ParamsMappingTable", "a stored table reads longer than its bound");
        // In both indices -1 is the one negative value let through: -1 and 0 pass, -2 fails.
        for (const CParamsMappingTable::PluginParamIndex& entry : table.GetEntries())
            if (entry.pluginPropIndex < -1 || entry.paramIndex < -1)
                Fuzz::Fail("ParamsMappingTable", "an entry reads a negative index other than -1");
        Serialization::CXmlDataObject written("Root");
        if (!table.SerializeTo(written))
            Fuzz::Fail("ParamsMappingTable", "a table read does not write");
        CParamsMappingTable readBack;
        if (!readBack.DeSerializeFrom(written) || !readBack.IsEqual(table))
            Fuzz::Fail("ParamsMappingTable", "a written table reads back different");
        // Equal tables need not print alike, so the table read back is written once more and the
        // two texts are compared.
        Serialization::CXmlDataObject again("Root");
        readBack.SerializeTo(again);
        if (!SameText(written, again))
            Fuzz::Fail("ParamsMappingTable", "a table read back writes other text");
    }
    else if (table.GetCount() != 0)
        Fuzz::Fail("ParamsMappingTable", "a refused table changed");

    // Tried whether or not the table was read, since a document may suit either reader, both or
    // neither.
    CParamIndexList list;
    if (list.DeSerializeFrom(document))
    {
        // The list is held to the table's bound, inclusive: exactly kMaxEntries items still pass.
        if (static_cast<int>(list.GetItems().size()) > CParamsMappingTable::kMaxEntries)
            Fuzz::Fail("ParamsMappingTable", "a clipboard list reads longer than its bound");
        Serialization::CXmlDataObject written("Root");
        if (!list.SerializeTo(written))
            Fuzz::Fail("ParamsMappingTable", "a list read does not write");
        CParamIndexList readBack;
        if (!readBack.DeSerializeFrom(written) || readBack.GetItems() != list.GetItems())
            Fuzz::Fail("ParamsMappingTable", "a written list reads back different");
    }
    return 0;
}
