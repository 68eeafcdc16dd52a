#pragma once

#include "Velmor/Math/FunctionsLibraryTable.h"
#include "Velmor/Math/IBinaryFunction.h"

namespace Velmor::Math
{
/** Library function F of two variables as a function object; see TFunction. */
template <BinaryLibraryFunction F>
class TBinaryFunction final : public IBinaryFunction
{
public:
    static constexpr const char* ClassId = kLibraryClassId<F, kBinaryLibraryFunctions>;
    static_assert(ClassId != nullptr, "a function object only over a function with a row in the library table");

    static TBinaryFunction* GetInstance()
    {
        // An object of static storage, not an immortal one: a module that is unloaded takes it along.
        static TBinaryFunction instance;
        return &instance;
    }

    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x, double y) const override { return F(x, y); }
    IBinaryFunction* Clone() const override { return new TBinaryFunction(); }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};
} // namespace Velmor::Math
