#pragma once

#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/TReplaceableFunction.h"

namespace Velmor::Math
{
/** Forwards to one replaceable function of two variables, owned or borrowed: the placeholder of a
    parametrized formula and a swappable surface. It never holds nothing: without a function it
    holds the library's shared Average, borrowed. Stored as the typed record "value". */
class CBinaryFunctionProxy : public IBinaryFunction
{
public:
    static constexpr const char* ClassId = "{3F409A8F-20F5-4531-80DA-99441215C125}";

    CBinaryFunctionProxy() noexcept;
    /** A null function stands for the shared Average. */
    CBinaryFunctionProxy(const IBinaryFunction* function, bool owned) noexcept;
    /** Owns a clone of what other holds. */
    CBinaryFunctionProxy(const CBinaryFunctionProxy& other) = default;
    CBinaryFunctionProxy& operator=(const CBinaryFunctionProxy& other) = default;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return mFunction.SerializeTo(stream); }
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x, double y) const override { return mFunction->Evaluate(x, y); }
    IBinaryFunction* Clone() const override { return new CBinaryFunctionProxy(*this); }
    /** A missing or unreadable "value" falls back to the shared Average and fails, unless the
        stream's mode flag keeps the function; a null record also gives the Average. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        return mFunction.DeSerializeFrom(stream);
    }

    const IBinaryFunction* GetFunction() const noexcept { return mFunction.Get(); }
    /** Replaces the function, releasing an owned previous one; null gives the shared Average. */
    void SetFunction(const IBinaryFunction* function, bool owned) noexcept { mFunction.Set(function, owned); }

private:
    TReplaceableFunction<IBinaryFunction> mFunction;
};
} // namespace Velmor::Math
