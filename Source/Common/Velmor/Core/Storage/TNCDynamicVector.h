#pragma once

#include "Velmor/Core/Storage/CExpGrowthStrategy.h"

#include <utility>

namespace Velmor::Core
{

/** A growable array whose growth rule is the Growth policy. A reallocation does not keep the
    contents: the caller refills them (TDynamicVector keeps them). Every allocated element is
    constructed; elements past the count keep their values while the capacity stays.
    No lock: the owner guards it. */
template <class T, class Growth = CExpGrowthStrategy>
class TNCDynamicVector
{
public:
    TNCDynamicVector() = default;

    explicit TNCDynamicVector(int count)
    {
        if (count > 0)
        {
            mData = new T[count]();
            mCount = count;
            mCapacity = count;
        }
    }

    TNCDynamicVector(const TNCDynamicVector& other) : mGrowth(other.mGrowth) { CopyExact(other); }

    TNCDynamicVector(TNCDynamicVector&& other) noexcept : mGrowth(other.mGrowth) { Swap(other); }

    TNCDynamicVector& operator=(const TNCDynamicVector& other)
    {
        if (this != &other)
        {
            TNCDynamicVector copy(other);
            Swap(copy);
        }
        return *this;
    }

    TNCDynamicVector& operator=(TNCDynamicVector&& other) noexcept
    {
        if (this != &other)
        {
            Free();
            Swap(other);
        }
        return *this;
    }

    virtual ~TNCDynamicVector() { Free(); }

    /** Sets the count. Grows the storage when needed; gives memory back only when allowShrink
        is true and the policy asks for it. Returns false (nothing changed) for a negative count. */
    virtual bool SetSize(int count, bool allowShrink)
    {
        const int target = mGrowth.GetTargetCapacity(count, mCapacity);
        if (target < 0)
            return false;
        mCount = count;
        if (target == mCapacity || (target < mCapacity && !allowShrink))
            return true;
        Reallocate(target);
        return true;
    }

    int GetCount() const noexcept { return mCount; }
    int GetCapacity() const noexcept { return mCapacity; }
    bool IsEmpty() const noexcept { return mCount == 0; }

    T* GetData() noexcept { return mData; }
    const T* GetData() const noexcept { return mData; }

    T& operator[](int index) noexcept { return mData[index]; }
    const T& operator[](int index) const noexcept { return mData[index]; }

    Growth& GetGrowthStrategy() noexcept { return mGrowth; }
    const Growth& GetGrowthStrategy() const noexcept { return mGrowth; }

    /** Takes a new[]-allocated buffer of capacity constructed elements, count of them in use;
        the own storage is released first. */
    void Adopt(T* data, int count, int capacity) noexcept
    {
        Free();
        if (data == nullptr || capacity <= 0)
        {
            delete[] data;
            return;
        }
        mData = data;
        mCapacity = capacity;
        mCount = count < 0 ? 0 : (count > capacity ? capacity : count);
    }

    /** Hands the storage (new[]-allocated, may be null) to the caller and leaves the vector empty. */
    T* Detach() noexcept
    {
        T* data = mData;
        mData = nullptr;
        mCount = 0;
        mCapacity = 0;
        return data;
    }

    void Swap(TNCDynamicVector& other) noexcept
    {
        std::swap(mData, other.mData);
        std::swap(mCount, other.mCount);
        std::swap(mCapacity, other.mCapacity);
        std::swap(mGrowth, other.mGrowth);
    }

protected:
    /** Replaces the storage by capacity fresh elements and returns the old storage, which the
        caller releases with delete[]. */
    T* ReplaceStorage(int capacity)
    {
        T* old = mData;
        mData = capacity > 0 ? new T[capacity]() : nullptr;
        mCapacity = capacity > 0 ? capacity : 0;
        return old;
    }

    void Free() noexcept
    {
        delete[] mData;
        mData = nullptr;
        mCount = 0;
        mCapacity = 0;
    }

    void CopyExact(const TNCDynamicVector& other)
    {
        if (other.mCount > 0)
        {
            mData = new T[other.mCount]();
            mCount = other.mCount;
            mCapacity = other.mCount;
            for (int i = 0; i < mCount; ++i)
                mData[i] = other.mData[i];
        }
    }

private:
    void Reallocate(int capacity) { delete[] ReplaceStorage(capacity); }

protected:
    T* mData = nullptr;
    int mCount = 0;
    int mCapacity = 0;
    Growth mGrowth;
};

} // namespace Velmor::Core
