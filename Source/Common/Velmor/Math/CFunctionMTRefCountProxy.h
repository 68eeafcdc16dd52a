#pragma once

#include "Velmor/Core/Ownership/MTRefCountItem.h"
#include "Velmor/Core/Ownership/OwnedPtr.h"
#include "Velmor/Math/IFunction.h"

namespace Velmor::Math
{
/** A function shared between threads: clones share one function through an atomically counted
    item, so a producer thread can hand a clone to a consumer and either side may release last.
    The shared function is never modified while shared. Without a function it evaluates to 0 and
    stores a null record; stored as the typed record "value". */
class CFunctionMTRefCountProxy : public IFunction
{
public:
    static constexpr const char* ClassId = "{3E3CADA2-B8CD-4360-AF31-5DD582AC4DF4}";
    using CSharedFunction = Core::MTRefCountItem<IFunction*, Core::OwnedPtr<IFunction>>;

    CFunctionMTRefCountProxy() noexcept = default;
    /** Takes ownership of function (may be null). */
    explicit CFunctionMTRefCountProxy(IFunction* function);
    /** Shares other's function. */
    CFunctionMTRefCountProxy(const CFunctionMTRefCountProxy& other) noexcept;
    CFunctionMTRefCountProxy& operator=(const CFunctionMTRefCountProxy&) = delete;
    ~CFunctionMTRefCountProxy() override;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const override
    {
        const IFunction* function = GetFunction();
        return function != nullptr ? function->Evaluate(x) : 0.0;
    }
    IFunction* Clone() const override { return new CFunctionMTRefCountProxy(*this); }
    /** Reads into a new shared function; the clones made before keep the old one. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    const IFunction* GetFunction() const noexcept { return mItem != nullptr ? mItem->GetHolder().Get() : nullptr; }

private:
    void Hold(IFunction* function);
    void ReleaseItem() noexcept;

    CSharedFunction* mItem = nullptr;
};
} // namespace Velmor::Math
