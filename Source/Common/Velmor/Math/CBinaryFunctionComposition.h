#pragma once

#include "Velmor/Core/TOwnershipWithClone.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"

namespace Velmor::Math
{
/** A function of one variable applied to a function of two: function(binaryFunction(x, y)).
    Each is held owned or borrowed. Stored as the typed records "function" and "binaryFunction". */
class CBinaryFunctionComposition : public IBinaryFunction
{
public:
    static constexpr const char* ClassId = "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}";

    /** The shared Identity over the shared Average, both borrowed. */
    CBinaryFunctionComposition() noexcept;
    /** Both with the same owned flag; neither may be null. */
    CBinaryFunctionComposition(const IFunction* function, const IBinaryFunction* binaryFunction, bool owned) noexcept
        : mFunction(function, owned), mBinaryFunction(binaryFunction, owned)
    {
    }
    /** Owns clones of both. */
    CBinaryFunctionComposition(const CBinaryFunctionComposition& other) = default;
    CBinaryFunctionComposition& operator=(const CBinaryFunctionComposition& other) = default;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x, double y) const override { return mFunction->Evaluate(mBinaryFunction->Evaluate(x, y)); }
    IBinaryFunction* Clone() const override { return new CBinaryFunctionComposition(*this); }
    /** A part that is absent, unreadable or a null record falls back to its shared default unless
        the stream's mode flag keeps it; true when both were read, else the mode flag. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    const IFunction* GetFunction() const noexcept { return mFunction.Get(); }
    const IBinaryFunction* GetBinaryFunction() const noexcept { return mBinaryFunction.Get(); }

private:
    Core::TOwnershipWithClone<const IFunction> mFunction;
    Core::TOwnershipWithClone<const IBinaryFunction> mBinaryFunction;
};
} // namespace Velmor::Math
