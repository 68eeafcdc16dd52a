// Stored principal-component values: a record (counts and table bytes) decoded from the input is
// read; a value that reads must write, read back into a fresh value and compare equal, and its
// map must answer Synthesize and Project at positions from the input (finite ones or -1) without
// leaving the box's numbers. A refused record must leave the value as it was.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Velmor/AppEngine/ModelActions/CPCADataPropertyValue.h"
#include "Velmor/Serialization/CMemDataObject.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Velmor;
using AppEngine::ModelActions::CPCADataPropertyValue;

namespace
{

double Position(Fuzz::CByteReader& reader)
{
    const std::uint8_t kind = reader.Byte();
    if (kind % 3 == 0)
        return -1.0;
    if (kind % 3 == 1)
        return reader.Byte() / 255.0;
    const double value = reader.Value<double>();
    return std::isfinite(value) ? value : 0.5;
}

} // namespace

VELMOR_FUZZ_TARGET(PCAData)
{
    Fuzz::CByteReader reader(data, size);
    const std::uint8_t flags = reader.Byte();
    std::int64_t variables = 0;
    std::int64_t values = 0;
    if ((flags & 1) != 0)
    {
        variables = reader.Value<std::int64_t>();
        values = reader.Value<std::int64_t>();
    }
    else
    {
        variables = reader.Byte() % 9;
        values = reader.Byte() % 17;
    }
    Serialization::CMemDataObject stored;
    if ((flags & 2) == 0)
        (void)stored.WriteInt64("variables_count", variables);
    if ((flags & 4) == 0)
        (void)stored.WriteInt64("values_count", values);
    std::vector<std::uint8_t> bytes;
    const bool exact =
        (flags & 8) == 0 && variables > 0 && values > 0 && variables <= 4096 && values <= 4096 / variables;
    const std::size_t wanted = exact ? static_cast<std::size_t>(variables * values * 8) : reader.Byte();
    for (std::size_t i = 0; i < wanted; ++i)
        bytes.push_back(reader.Byte());
    // Values far outside what parameters hold make the numerics meaningless; keep them bounded.
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8)
    {
        double cell = 0;
        std::memcpy(&cell, bytes.data() + i, 8);
        if (!std::isfinite(cell) || std::fabs(cell) > 1e6)
            cell = std::fmod(static_cast<double>(bytes[i]), 2.0);
        std::memcpy(bytes.data() + i, &cell, 8);
    }
    if ((flags & 16) == 0)
        (void)stored.WriteBinary("binary_data", bytes.data(), bytes.size());

    CPCADataPropertyValue value;
    CPCADataPropertyValue before;
    if (!value.DeSerializeFrom(stored))
    {
        if (!value.IsEqual(before) || value.GetModel().GetRowCount() != 0)
            Fuzz::Fail("PCAData", "a refused record changed the value");
        return 0;
    }
    Serialization::CMemDataObject written;
    if (!value.SerializeTo(written))
        Fuzz::Fail("PCAData", "a value does not write");
    CPCADataPropertyValue again;
    if (!again.DeSerializeFrom(written) || !again.IsEqual(value))
        Fuzz::Fail("PCAData", "a written value does not read back the same");

    const int k = value.GetModel().GetColumnCount();
    for (int trial = 0; trial < 4 && !reader.IsEmpty(); ++trial)
    {
        std::vector<double> cells(static_cast<std::size_t>(k) + 1, 0.0);
        const double x = Position(reader);
        const double y = Position(reader);
        const int index = value.GetMap().Synthesize(cells.data(), x, y);
        if (index < -1 || index >= value.GetMap().GetPointCount())
            Fuzz::Fail("PCAData", "Synthesize answered a point that does not exist");
        double px = 0, py = 0;
        value.GetMap().Project(cells.data(), px, py);
    }
    return 0;
}
