#pragma once

#include "Velmor/Containers/IVector.h"
#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/Core/Storage/TEqualOperatorCopier.h"

namespace Velmor::CoreUtilities
{

/** A growable collection of items held by value (T) and seen from outside through their
    interface (I), as Containers::IVector<I> or IConstVector<I>. Vector is the storage: the
    copying TDynamicVector keeps the leading items across a reallocation, a TNCDynamicVector drops
    them. Indices are not checked: callers stay within 0 .. count - 1. No lock. */
template <class T, class I, class VectorInterface = Containers::IVector<I>,
          class Vector = Core::TDynamicVector<T, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
class TDynamicCollection : public virtual VectorInterface
{
public:
    TDynamicCollection() = default;
    explicit TDynamicCollection(int count) { mItems.SetSize(count, false); }
    TDynamicCollection(const TDynamicCollection& other) = default;
    TDynamicCollection& operator=(const TDynamicCollection& other) = default;
    ~TDynamicCollection() override = default;

    int GetCount() const override { return mItems.GetCount(); }
    const I& GetItem(int index) const override { return mItems[index]; }
    I& GetItem(int index) { return mItems[index]; }

    /** Resizes by the vector's growth rule; false (nothing changed) for a negative count. */
    bool SetSize(int count, bool allowShrink) { return mItems.SetSize(count, allowShrink); }
    int GetCapacity() const noexcept { return mItems.GetCapacity(); }

    T& operator[](int index) noexcept { return mItems[index]; }
    const T& operator[](int index) const noexcept { return mItems[index]; }

    Vector& GetVector() noexcept { return mItems; }
    const Vector& GetVector() const noexcept { return mItems; }

private:
    Vector mItems;
};

} // namespace Velmor::CoreUtilities
