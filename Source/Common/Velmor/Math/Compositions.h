#pragma once

// The compositions: functions applied in turn to a constant, to x, or to a function of two variables.

#include "Velmor/Core/Ownership/TOwnershipWithClone.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IConstant.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TNFunctionsAggregate.h"

namespace Velmor::Math
{
/** A function of one variable applied to a constant: function(value of constFunction), computed
    at every GetValue. Each is held owned or borrowed. Stored as the typed records "function"
    and "constFunction". */
class CConstantComposition : public IConstant
{
public:
    static constexpr const char* ClassId = "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}";

    /** A new Identity over a new zero constant, both owned. */
    CConstantComposition();
    /** Both with the same owned flag; neither may be null. */
    CConstantComposition(const IFunction* function, const IConstant* constFunction, bool owned) noexcept
        : mFunction(function, owned), mConstFunction(constFunction, owned)
    {
    }
    /** Owns clones of both. */
    CConstantComposition(const CConstantComposition& other) = default;
    CConstantComposition& operator=(const CConstantComposition& other) = default;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override { return ClassId; }
    double GetValue() const override { return mFunction->Evaluate(mConstFunction->GetValue()); }
    IConstant* Clone() const override { return new CConstantComposition(*this); }
    /** A part that is absent, unreadable or a null record falls back to its default (the shared
        Identity, a new zero constant) unless the stream's mode flag keeps it; true only when
        both were read, whatever the mode flag. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    const IFunction* GetFunction() const noexcept { return mFunction.Get(); }
    const IConstant* GetConstFunction() const noexcept { return mConstFunction.Get(); }

private:
    Core::TOwnershipWithClone<const IFunction> mFunction;
    Core::TOwnershipWithClone<const IConstant> mConstFunction;
};

/** Functions applied one after the other: slot 0 first, then slot 1 on its result, and so on;
    empty slots are skipped, and with none at all x comes back unchanged. */
class CFunctionsComposition : public TNFunctionsAggregate<IFunction>
{
public:
    static constexpr const char* ClassId = "{C6B18AB7-10C4-46c3-975E-91255060ECA9}";

    explicit CFunctionsComposition(int count = 0, bool owned = false) : TNFunctionsAggregate(count, owned) {}
    CFunctionsComposition(const CFunctionsComposition& other) = default;

    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const override
    {
        const int count = mSlots.GetCount();
        for (int i = 0; i < count; ++i)
            if (const IFunction* function = mSlots[i])
                x = function->Evaluate(x);
        return x;
    }
    IFunction* Clone() const override { return CloneAggregate(); }
    CFunctionsComposition* CloneAggregate() const override { return new CFunctionsComposition(*this); }
};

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
