#pragma once

#include "Velmor/Core/IVoid.h"

#include <utility>

namespace Velmor::Core
{

/** A pointer with an owned flag. When owned, the pointee is destroyed through its own virtual
    destructor exactly once, when the holder is destroyed or given another pointer; when not
    owned it is only borrowed and must outlive the holder. */
template <class T>
class TOwnership : public IVoid
{
public:
    TOwnership() noexcept = default;
    TOwnership(T* pointer, bool owned) noexcept : mPointer(pointer), mOwned(owned ? 1 : 0) {}

    TOwnership(const TOwnership&) = delete;
    TOwnership& operator=(const TOwnership&) = delete;

    TOwnership(TOwnership&& other) noexcept : mPointer(other.mPointer), mOwned(other.mOwned)
    {
        other.mPointer = nullptr;
        other.mOwned = 1;
    }

    TOwnership& operator=(TOwnership&& other) noexcept
    {
        if (this != &other)
        {
            Set(other.mPointer, other.mOwned == 1);
            other.mPointer = nullptr;
            other.mOwned = 1;
        }
        return *this;
    }

    ~TOwnership() override { Reset(); }

    virtual T* Get() noexcept { return mPointer; }
    virtual const T* Get() const noexcept { return mPointer; }

    T* operator->() noexcept { return mPointer; }
    const T* operator->() const noexcept { return mPointer; }

    bool IsOwned() const noexcept { return mOwned == 1; }

    /** Holds another pointer; the previous one is destroyed first when it was owned (unless it
        is the same object). */
    void Set(T* pointer, bool owned) noexcept
    {
        if (pointer != mPointer)
            Reset();
        mPointer = pointer;
        mOwned = owned ? 1 : 0;
    }

    /** Gives the pointer up without destroying it; the holder is left empty. */
    T* Detach() noexcept
    {
        T* pointer = mPointer;
        mPointer = nullptr;
        mOwned = 1;
        return pointer;
    }

    /** Destroys an owned pointee; afterwards the holder is null and owned. */
    void Reset() noexcept
    {
        T* pointer = mPointer;
        const bool owned = mOwned == 1;
        mPointer = nullptr;
        mOwned = 1;
        if (owned && pointer != nullptr)
            delete pointer;
    }

private:
    T* mPointer = nullptr;
    int mOwned = 1;
};

} // namespace Velmor::Core
