#pragma once

#include "Velmor/Math/FunctionsLibraryTable.h"
#include "Velmor/Math/IFunction.h"

namespace Velmor::Math
{
/** Library function F of one variable as a function object. It has no state: it stores nothing
    and reads nothing. GetInstance is the shared instance, made on first use (from any thread)
    and kept until the program, or the module holding it, ends; hold it borrowed, or Clone it to
    own one. */
template <UnaryLibraryFunction F>
class TFunction final : public IFunction
{
public:
    static constexpr const char* ClassId = kLibraryClassId<F, kUnaryLibraryFunctions>;
    static_assert(ClassId != nullptr, "a function object only over a function with a row in the library table");

    static TFunction* GetInstance()
    {
        // An object of static storage, not an immortal one: a module that is unloaded takes it along.
        static TFunction instance;
        return &instance;
    }

    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const override { return F(x); }
    IFunction* Clone() const override { return new TFunction(); }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};
} // namespace Velmor::Math
