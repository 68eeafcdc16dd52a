/*
 * Writes and reads the one number behind a flat function of one variable, and registers the class
 * during static initialisation.
 */
#include "Velmor/Math/CConstantFunction.h"

#include "Velmor/Math/StoredValues.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IWriteDataStream.h"

namespace Velmor::Math
{
bool CConstantFunction::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteDouble("value", mValue);
}

bool CConstantFunction::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // On a partial stream a missing number leaves mValue as it was.
    return ReadDoubleOrFallBack(stream, "value", mValue, 0.0);
}

namespace
{
[[maybe_unused]] const bool kConstantFunctionRegistered = Runtime::RegisterClass<CConstantFunction, IFunction>();
} // namespace
} // namespace Velmor::Math
