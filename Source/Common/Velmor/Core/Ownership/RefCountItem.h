#pragma once

#include "Velmor/Core/Ownership/IRefCountItem.h"

#include <utility>

namespace Velmor::Core
{

/** A reference-counted item for one thread. Holder keeps the value: CCharString for
    `const char*`, OwnedPtr<I> for `I*` or `const I&`. Create with new; starts with count 1. */
template <class T, class Holder>
class RefCountItem : public IRefCountItem<T>
{
public:
    template <class... Args>
    explicit RefCountItem(Args&&... args) : mHolder(std::forward<Args>(args)...)
    {
    }

    RefCountItem(const RefCountItem&) = delete;
    RefCountItem& operator=(const RefCountItem&) = delete;

    void AddRef() override { ++mCount; }

    void Release() override
    {
        if (--mCount == 0)
            delete this;
    }

    int GetRefCount() const override { return mCount; }
    T GetItem() const override { return static_cast<T>(mHolder); }
    T Get() const override { return GetItem(); }
    T GetValue() const override { return GetItem(); }

    const Holder& GetHolder() const noexcept { return mHolder; }

protected:
    ~RefCountItem() override = default;

private:
    Holder mHolder;
    int mCount = 1;
};

} // namespace Velmor::Core
