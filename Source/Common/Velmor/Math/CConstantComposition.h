#pragma once

#include "Velmor/Core/TOwnershipWithClone.h"
#include "Velmor/Math/IConstant.h"
#include "Velmor/Math/IFunction.h"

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
} // namespace Velmor::Math
