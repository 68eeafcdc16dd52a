/*
 * Writes and reads the one number behind a flat function of two variables, and registers the class
 * during static initialisation.
 */
#include "Velmor/Math/CConstantBinaryFunction.h"

#include "Velmor/Math/StoredValues.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IWriteDataStream.h"

namespace Velmor::Math
{
bool CConstantBinaryFunction::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteDouble("value", mValue);
}

bool CConstantBinaryFunction::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // Only the number is stored, since x and y play no part.
    return ReadDoubleOrFallBack(stream, "value", mValue, 0.0);
}

namespace
{
[[maybe_unused]] const bool kConstantBinaryRegistered =
    Runtime::RegisterClass<CConstantBinaryFunction, IBinaryFunction>();
} // namespace
} // namespace Velmor::Math
