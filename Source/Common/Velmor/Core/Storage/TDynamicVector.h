#pragma once

#include "Velmor/Core/Storage/CExpGrowthStrategy.h"
#include "Velmor/Core/Storage/TEqualOperatorCopier.h"
#include "Velmor/Core/Storage/TNCDynamicVector.h"

namespace Velmor::Core
{

/** A TNCDynamicVector that keeps the elements in use across a reallocation, copying them with
    its Copier (TMemoryCopier for plain types, TEqualOperatorCopier for classes). */
template <class T, class Growth = CExpGrowthStrategy, template <class> class Copier = TEqualOperatorCopier>
class TDynamicVector : public TNCDynamicVector<T, Growth>
{
    using Base = TNCDynamicVector<T, Growth>;

public:
    TDynamicVector() = default;
    explicit TDynamicVector(int count) : Base(count) {}

    TDynamicVector(const TDynamicVector& other) : Base()
    {
        this->mGrowth = other.mGrowth;
        if (other.mCount > 0)
        {
            this->ReplaceStorage(other.mCount);
            Copier<T>::Copy(this->mData, other.mData, other.mCount);
            this->mCount = other.mCount;
        }
    }

    TDynamicVector(TDynamicVector&& other) noexcept : Base(std::move(other)) {}

    /** Copies into the storage it has when that is large enough, so that publishing a table of
        the same size (as the audio thread does) allocates nothing. */
    TDynamicVector& operator=(const TDynamicVector& other)
    {
        if (this == &other)
            return *this;
        if (other.mCount <= this->mCapacity)
        {
            Copier<T>::Copy(this->mData, other.mData, other.mCount);
            this->mCount = other.mCount;
            this->mGrowth = other.mGrowth;
            return *this;
        }
        TDynamicVector copy(other);
        this->Swap(copy);
        return *this;
    }

    TDynamicVector& operator=(TDynamicVector&& other) noexcept
    {
        Base::operator=(std::move(other));
        return *this;
    }

    /** SetSize(count, false) in line where count fits the storage it has: then only the count
        moves, for a growth rule that keeps a capacity holding the count (the step rule does). */
    bool SetSizeWithinCapacity(int count)
    {
        if (count < 0 || count > this->mCapacity)
            return SetSize(count, false);
        this->mCount = count;
        return true;
    }

    bool SetSize(int count, bool allowShrink) override
    {
        const int target = this->mGrowth.GetTargetCapacity(count, this->mCapacity);
        if (target < 0)
            return false;
        const int oldCount = this->mCount;
        if (target != this->mCapacity && (target > this->mCapacity || allowShrink))
        {
            T* old = this->ReplaceStorage(target);
            Copier<T>::Copy(this->mData, old, oldCount < target ? oldCount : target);
            delete[] old;
        }
        this->mCount = count;
        return true;
    }

    /** Appends one element; false when the vector cannot grow. */
    bool Add(const T& item)
    {
        if (this->mCount == INT32_MAX)
            return false;
        // The item may live in this vector's own storage.
        T copy(item);
        if (!SetSize(this->mCount + 1, false))
            return false;
        this->mData[this->mCount - 1] = std::move(copy);
        return true;
    }
};

} // namespace Velmor::Core
