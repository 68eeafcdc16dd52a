#pragma once

#include "Velmor/Core/Ownership/IRefCountItem.h"

#include <utility>

namespace Velmor::Core
{

/** Holds one reference to a shared item. Copies share the item (one more reference each);
    destroying the holder releases its reference. */
template <class T>
class RefCountItemPtr
{
public:
    RefCountItemPtr() noexcept = default;

    /** Takes over the caller's reference (no AddRef). */
    explicit RefCountItemPtr(IRefCountItem<T>* item) noexcept : mItem(item) {}

    RefCountItemPtr(const RefCountItemPtr& other) noexcept : mItem(other.mItem)
    {
        if (mItem != nullptr)
            mItem->AddRef();
    }

    RefCountItemPtr(RefCountItemPtr&& other) noexcept : mItem(std::exchange(other.mItem, nullptr)) {}

    RefCountItemPtr& operator=(const RefCountItemPtr& other) noexcept
    {
        Share(other.mItem);
        return *this;
    }

    RefCountItemPtr& operator=(RefCountItemPtr&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.mItem, nullptr));
        return *this;
    }

    ~RefCountItemPtr() { Reset(nullptr); }

    /** Holds the item with a reference of its own (AddRef), releasing the previous one. */
    void Share(IRefCountItem<T>* item) noexcept
    {
        if (item != nullptr)
            item->AddRef();
        Reset(item);
    }

    /** Takes over the caller's reference to item (no AddRef), releasing the previous one. */
    void Reset(IRefCountItem<T>* item) noexcept
    {
        IRefCountItem<T>* old = mItem;
        mItem = item;
        if (old != nullptr)
            old->Release();
    }

    /** Gives the reference up to the caller without releasing it. */
    IRefCountItem<T>* Detach() noexcept { return std::exchange(mItem, nullptr); }

    IRefCountItem<T>* Get() const noexcept { return mItem; }
    IRefCountItem<T>* operator->() const noexcept { return mItem; }
    explicit operator bool() const noexcept { return mItem != nullptr; }

private:
    IRefCountItem<T>* mItem = nullptr;
};

} // namespace Velmor::Core
