#pragma once

#include "Velmor/Core/Storage/IArrayAllocator.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace Velmor::Core
{

/** An array whose storage may come from an allocator object (new and delete otherwise).
    With liveUpToCount only the first count elements are constructed; without it every allocated
    element is. New elements are value-initialised (plain numbers are zero). Not polymorphic;
    no lock. The allocator, when given, is borrowed and must outlive the array. */
template <class T>
class Array
{
public:
    explicit Array(bool liveUpToCount = true, IArrayAllocator* allocator = nullptr) noexcept
        : mLiveUpToCount(liveUpToCount), mAllocator(allocator)
    {
    }

    Array(const Array& other) : mLiveUpToCount(other.mLiveUpToCount), mAllocator(other.mAllocator) { CopyFrom(other); }

    Array(Array&& other) noexcept { Swap(other); }

    Array& operator=(const Array& other)
    {
        if (this != &other)
        {
            Array copy(other);
            Swap(copy);
        }
        return *this;
    }

    Array& operator=(Array&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            Swap(other);
        }
        return *this;
    }

    ~Array() { Release(); }

    /** Resizes the storage to n elements, keeping the first min(n, live) ones. Returns the number
        of live elements before the call. A negative n, or storage the allocator refuses,
        changes nothing. */
    int SetCapacity(int n)
    {
        const int live = GetLiveCount();
        if (n < 0 || n == mCapacity)
            return live;
        T* storage = nullptr;
        if (n >= 1)
        {
            storage = Allocate(n);
            if (storage == nullptr)
                return live;
            const int kept = n < live ? n : live;
            for (int i = 0; i < kept; ++i)
                new (storage + i) T(std::move(mData[i]));
            if (!mLiveUpToCount)
                for (int i = kept; i < n; ++i)
                    new (storage + i) T();
        }
        DestroyAndFree(mData, live, mCapacity);
        mData = storage;
        mCapacity = n;
        if (mCount > n)
            mCount = n;
        return live;
    }

    /** Sets the count, constructing or destroying elements as the kind needs; false (nothing
        changed) for a negative count or refused storage. */
    bool SetCount(int n)
    {
        if (n < 0)
            return false;
        if (n == mCount)
            return true;
        if (n > mCapacity)
        {
            SetCapacity(n);
            if (mCapacity != n)
                return false;
        }
        if (mLiveUpToCount)
        {
            for (int i = n; i < mCount; ++i)
                mData[i].~T();
            for (int i = mCount; i < n; ++i)
                new (mData + i) T();
        }
        mCount = n;
        return true;
    }

    /** Destroys the live elements and gives the storage back. */
    void Release() noexcept
    {
        DestroyAndFree(mData, GetLiveCount(), mCapacity);
        mData = nullptr;
        mCapacity = 0;
        mCount = 0;
    }

    int GetCount() const noexcept { return mCount; }
    int GetCapacity() const noexcept { return mCapacity; }
    bool IsLiveUpToCount() const noexcept { return mLiveUpToCount; }
    IArrayAllocator* GetAllocator() const noexcept { return mAllocator; }

    T* GetData() noexcept { return mData; }
    const T* GetData() const noexcept { return mData; }
    T& operator[](int index) noexcept { return mData[index]; }
    const T& operator[](int index) const noexcept { return mData[index]; }

    /** For code that reads the count and the data through pointers. */
    const int* GetCountRef() const noexcept { return &mCount; }
    T* const* GetDataRef() const noexcept { return &mData; }

    void Swap(Array& other) noexcept
    {
        std::swap(mCapacity, other.mCapacity);
        std::swap(mCount, other.mCount);
        std::swap(mLiveUpToCount, other.mLiveUpToCount);
        std::swap(mData, other.mData);
        std::swap(mAllocator, other.mAllocator);
    }

private:
    int GetLiveCount() const noexcept { return mLiveUpToCount ? mCount : mCapacity; }

    static constexpr std::size_t Bytes(int n) noexcept { return static_cast<std::size_t>(n) * sizeof(T); }

    T* Allocate(int n)
    {
        if (static_cast<std::uint64_t>(n) > SIZE_MAX / sizeof(T))
            return nullptr;
        if (mAllocator != nullptr)
            return static_cast<T*>(mAllocator->Allocate(Bytes(n)));
        return static_cast<T*>(::operator new[](Bytes(n), std::align_val_t(alignof(T)), std::nothrow));
    }

    void DestroyAndFree(T* data, int live, int capacity) noexcept
    {
        if (data == nullptr)
            return;
        for (int i = 0; i < live; ++i)
            data[i].~T();
        if (mAllocator != nullptr)
        {
            mAllocator->Free(data, Bytes(capacity));
            mAllocator->AfterFree();
        }
        else
        {
            ::operator delete[](data, std::align_val_t(alignof(T)));
        }
    }

    void CopyFrom(const Array& other)
    {
        const int live = other.GetLiveCount();
        if (other.mCapacity < 1)
            return;
        T* storage = Allocate(other.mCapacity);
        if (storage == nullptr)
            return;
        for (int i = 0; i < live; ++i)
            new (storage + i) T(other.mData[i]);
        mData = storage;
        mCapacity = other.mCapacity;
        mCount = other.mCount;
    }

    int mCapacity = 0;
    int mCount = 0;
    bool mLiveUpToCount = true;
    T* mData = nullptr;
    IArrayAllocator* mAllocator = nullptr;
};

} // namespace Velmor::Core
