#pragma once

#include "Velmor/Containers/ICount.h"

#include <cstdint>

namespace Velmor::Core
{

/** A ring of a power-of-two number of values, indexed through its mask. Its storage is not
    initialised: users clear it after SetSize. Sized off the audio thread, read and written on
    the audio thread without allocation. */
template <class T>
class TCircularBuffer : public virtual Containers::ICount
{
public:
    TCircularBuffer() = default;
    TCircularBuffer(const TCircularBuffer& other) : mPosition(other.mPosition)
    {
        Allocate(other.mSize);
        for (int i = 0; i < mSize; ++i)
            mData[i] = other.mData[i];
    }
    TCircularBuffer& operator=(const TCircularBuffer& other)
    {
        if (this != &other)
        {
            TCircularBuffer copy(other);
            Swap(copy);
        }
        return *this;
    }
    ~TCircularBuffer() override { delete[] mData; }

    int GetCount() const override { return mSize; }
    /** The size becomes the power of two at or above count (0 gives 1, 1 gives 2); storage is
        replaced only when that size changes, without keeping the values. False for a negative
        count or one past the largest power of two an int holds. */
    bool SetCount(int count) override { return SetSize(count); }
    bool SetSize(int count)
    {
        const int size = RoundedSize(count);
        if (size < 0)
            return false;
        if (size != mSize)
            Allocate(size);
        return true;
    }

    int GetMask() const noexcept { return mMask; }
    int GetPosition() const noexcept { return mPosition; }
    void SetPosition(int position) noexcept { mPosition = position & mMask; }
    T* GetData() noexcept { return mData; }
    const T* GetData() const noexcept { return mData; }

    /** The value index positions after the current one, wrapped. */
    T& operator[](int index) noexcept { return mData[(mPosition + index) & mMask]; }
    const T& operator[](int index) const noexcept { return mData[(mPosition + index) & mMask]; }

    static int RoundedSize(int count) noexcept
    {
        if (count < 0)
            return -1;
        if (count < 2)
            return count + 1;
        std::int64_t size = 2;
        while (size < count)
            size *= 2;
        return size > INT32_MAX ? -1 : static_cast<int>(size);
    }

private:
    void Allocate(int size)
    {
        delete[] mData;
        mData = size > 0 ? new T[size] : nullptr;
        mSize = size;
        mMask = size > 0 ? size - 1 : 0;
        mPosition &= mMask;
    }
    void Swap(TCircularBuffer& other) noexcept
    {
        T* data = mData;
        mData = other.mData;
        other.mData = data;
        const int mask = mMask, position = mPosition, size = mSize;
        mMask = other.mMask;
        mPosition = other.mPosition;
        mSize = other.mSize;
        other.mMask = mask;
        other.mPosition = position;
        other.mSize = size;
    }

    T* mData = nullptr;
    int mMask = 0;
    int mPosition = 0;
    int mSize = 0;
};

} // namespace Velmor::Core
