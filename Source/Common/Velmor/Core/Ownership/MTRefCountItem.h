#pragma once

#include "Velmor/Core/Ownership/IRefCountItem.h"

#include <atomic>
#include <utility>

namespace Velmor::Core
{

/** A reference-counted item whose count may be changed from several threads at once (the
    audio thread and one off it); the thread whose Release reaches 0 destroys it.
    Create with new; starts with count 1. */
template <class T, class Holder>
class MTRefCountItem : public IRefCountItem<T>
{
public:
    template <class... Args>
    explicit MTRefCountItem(Args&&... args) : mHolder(std::forward<Args>(args)...)
    {
    }

    MTRefCountItem(const MTRefCountItem&) = delete;
    MTRefCountItem& operator=(const MTRefCountItem&) = delete;

    void AddRef() override { mCount.fetch_add(1, std::memory_order_seq_cst); }

    void Release() override
    {
        if (mCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
            delete this;
    }

    int GetRefCount() const override { return mCount.load(std::memory_order_seq_cst); }
    T GetItem() const override { return static_cast<T>(mHolder); }
    T Get() const override { return GetItem(); }
    T GetValue() const override { return GetItem(); }

    const Holder& GetHolder() const noexcept { return mHolder; }

protected:
    ~MTRefCountItem() override = default;

private:
    Holder mHolder;
    std::atomic<int> mCount{1};
};

} // namespace Velmor::Core
