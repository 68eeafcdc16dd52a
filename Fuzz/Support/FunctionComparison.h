#pragma once

#include "Support/MemDataComparison.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IConstant.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TRuntimeDeSerializer.h"

#include <memory>
#include <string>

namespace Velmor::Fuzz
{
/** Points where stored and re-created functions must agree: inside and around the unit range
    the curves use, and far out. */
inline constexpr double kSamplePoints[] = {-1000.0, -1.0, -0.5, 0.0, 0.1, 0.25, 0.5, 0.75, 1.0, 2.0, 1000.0};

/** Writes a typed record of the object under name. */
template <class I>
bool WriteRecord(Serialization::IWriteDataStream& stream, const char* name, const I& object)
{
    return stream.WriteObject(name, Serialization::CTypeSerializer(&object));
}

/** The object re-created from the typed record of that name, or null. */
template <class I>
std::unique_ptr<I> ReadRecord(const Serialization::IReadDataStream& stream, const char* name)
{
    Serialization::TRuntimeDeSerializer<I> reader;
    const bool read = stream.ReadObject(name, reader);
    std::unique_ptr<I> object(reader.Get());
    return read ? std::move(object) : nullptr;
}

inline std::string DescribeEvaluation(double x, double expected, double actual)
{
    return "at " + std::to_string(x) + ": " + std::to_string(expected) + " became " + std::to_string(actual);
}

/** Empty when both give the same values at the sample points. */
inline std::string DescribeDifference(const Math::IFunction& a, const Math::IFunction& b)
{
    for (double x : kSamplePoints)
        if (!AreSameFloats(a.Evaluate(x), b.Evaluate(x)))
            return DescribeEvaluation(x, a.Evaluate(x), b.Evaluate(x));
    return {};
}

inline std::string DescribeDifference(const Math::IBinaryFunction& a, const Math::IBinaryFunction& b)
{
    for (double x : kSamplePoints)
        for (double y : {-1.0, 0.0, 0.5, 1.0, 3.0})
            if (!AreSameFloats(a.Evaluate(x, y), b.Evaluate(x, y)))
                return DescribeEvaluation(x, a.Evaluate(x, y), b.Evaluate(x, y)) + " (y " + std::to_string(y) + ")";
    return {};
}

inline std::string DescribeDifference(const Math::IConstant& a, const Math::IConstant& b)
{
    return AreSameFloats(a.GetValue(), b.GetValue()) ? std::string()
                                                     : DescribeEvaluation(0, a.GetValue(), b.GetValue());
}
} // namespace Velmor::Fuzz
