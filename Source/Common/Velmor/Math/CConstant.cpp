/*
 * Writes and reads one constant's number under a single key, and registers the class during static
 * initialisation.
 */
#include "Velmor/Math/CConstant.h"

#include "Velmor/Math/StoredValues.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IWriteDataStream.h"

namespace Velmor::Math
{
bool CConstant::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteDouble("value", mValue);
}

bool CConstant::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // The result is false if nothing was read on a complete stream.
    return ReadDoubleOrFallBack(stream, "value", mValue, 0.0);
}

namespace
{
[[maybe_unused]] const bool kConstantRegistered = Runtime::RegisterClass<CConstant, IConstant>();
} // namespace
} // namespace Velmor::Math
