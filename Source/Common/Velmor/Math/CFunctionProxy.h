#pragma once

#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TReplaceableFunction.h"

namespace Velmor::Math
{
/** Forwards to one replaceable function of one variable, owned or borrowed: the placeholder of a
    parametrized formula and a swappable curve. It never holds nothing: without a function it
    holds the library's shared Identity, borrowed. Stored as the typed record "value". */
class CFunctionProxy : public IFunction
{
public:
    static constexpr const char* ClassId = "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}";

    CFunctionProxy() noexcept;
    /** A null function stands for the shared Identity. */
    CFunctionProxy(const IFunction* function, bool owned) noexcept;
    /** Owns a clone of what other holds. */
    CFunctionProxy(const CFunctionProxy& other) = default;
    CFunctionProxy& operator=(const CFunctionProxy& other) = default;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return mFunction.SerializeTo(stream); }
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const override { return mFunction->Evaluate(x); }
    IFunction* Clone() const override { return new CFunctionProxy(*this); }
    /** A missing or unreadable "value" falls back to the shared Identity and fails, unless the
        stream's mode flag keeps the function; a null record also gives the Identity. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        return mFunction.DeSerializeFrom(stream);
    }

    const IFunction* GetFunction() const noexcept { return mFunction.Get(); }
    /** Replaces the function, releasing an owned previous one; null gives the shared Identity. */
    void SetFunction(const IFunction* function, bool owned) noexcept { mFunction.Set(function, owned); }

private:
    TReplaceableFunction<IFunction> mFunction;
};
} // namespace Velmor::Math
