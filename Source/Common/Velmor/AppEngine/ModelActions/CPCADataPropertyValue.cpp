/*
 * Keeps a table of parameter configurations as a property value and rebuilds what is derived from
 * it. Only the counts and the raw cells go to a stream; reading checks them, fills the model and
 * then calls Refresh, which computes the components before the map is built from them. Each value
 * holds its own model and a map bound to it.
 */
#include "Velmor/AppEngine/ModelActions/CPCADataPropertyValue.h"

#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cstring>
#include <vector>

namespace Velmor::AppEngine::ModelActions
{

void* CPCADataPropertyValue::QueryInterface(const char* interfaceId)
{
    return interfaceId != nullptr && std::strcmp(interfaceId, ClassId) == 0 ? this : nullptr;
}

const void* CPCADataPropertyValue::QueryInterface(const char* interfaceId) const
{
    return interfaceId != nullptr && std::strcmp(interfaceId, ClassId) == 0 ? this : nullptr;
}

DataModel::Objects::IDynamicPropertyValue* CPCADataPropertyValue::Clone() const
{
    // The map is bound to the model of its own value, so the copy builds one anew; the results
    // come along with the copied model, and no Compute is needed.
    auto* copy = new CPCADataPropertyValue();
    copy->mModel = mModel;
    copy->mMap.Build();
    return copy;
}

bool CPCADataPropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
    const auto* value = static_cast<const CPCADataPropertyValue*>(other.QueryInterface(ClassId));
    return value != nullptr && mModel.HasSameTable(value->mModel);
}

void CPCADataPropertyValue::Refresh()
{
    mModel.Compute();
    mMap.Build();
}

bool CPCADataPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    const std::int64_t rows = mModel.GetRowCount();
    const std::int64_t columns = mModel.GetColumnCount();
    bool ok = stream.WriteInt64("variables_count", columns);
    // Each write stands before && ok, so a failed one does not stop those after it.
    ok = stream.WriteInt64("values_count", rows) && ok;
    ok = stream.WriteBinary("binary_data", mModel.GetTable(), static_cast<std::uint64_t>(rows * columns) * 8) && ok;
    return ok;
}

bool CPCADataPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    std::int64_t columns = mModel.GetColumnCount();
    std::int64_t rows = mModel.GetRowCount();
    const bool hasColumns = stream.ReadInt64("variables_count", columns);
    const bool hasRows = stream.ReadInt64("values_count", rows);
    // Stored counts come from presets: check them before anything is allocated or changed.
    if (columns < 0 || rows < 0 || columns > kMaxVariables || (columns > 0 && rows > kMaxCells / columns))
        return false;
    // Read aside first, so a failed read leaves the present table untouched.
    std::vector<double> cells;
    const bool filled = rows > 0 && columns > 0;
    if (filled)
    {
        // Three rows of two columns must come as 3 * 2 * 8 = 48 bytes; the call with a null buffer
        // asks for the size before anything is allocated.
        const std::uint64_t expected = static_cast<std::uint64_t>(rows * columns) * sizeof(double);
        std::uint64_t size = 0;
        if (!stream.ReadBinaryInto("binary_data", nullptr, size) || size != expected)
            return false;
        cells.resize(static_cast<std::size_t>(rows * columns));
        if (!stream.ReadBinaryInto("binary_data", cells.data(), size) || size != expected)
            return false;
    }
    if ((hasColumns || hasRows) && filled)
    {
        // The order matters: a different variables count clears the table, so the resize comes
        // after it.
        mModel.SetVariablesCount(static_cast<int>(columns));
        mModel.ResizeTable(static_cast<int>(rows), static_cast<int>(columns));
        std::memcpy(mModel.GetTableForChange(), cells.data(), cells.size() * sizeof(double));
    }
    else if (!filled)
        mModel.Clear();
    Refresh();
    return true;
}

namespace
{
const bool gPCAValueRegistered =
    Runtime::RegisterClass<CPCADataPropertyValue, DataModel::Objects::IDynamicPropertyValue>();
} // namespace

} // namespace Velmor::AppEngine::ModelActions
