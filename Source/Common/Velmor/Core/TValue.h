#pragma once

#include "Velmor/Core/Storage/DefaultEqualFunctor.h"
#include "Velmor/Core/TIValue.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/Core/Text/TextFunctions.h"

#include <atomic>
#include <type_traits>

namespace Velmor::Core
{

/** How TValue keeps a value of type T: plain types as they are. Numbers are kept in a relaxed
    atomic, so that guarded writers and unlocked readers on other threads never tear a value
    (free of cost on the targets we build for). */
template <class T, bool Atomic = std::is_arithmetic_v<T>>
class TValueStorage
{
public:
    T Get() const noexcept { return mValue; }
    void Store(T value) noexcept { mValue = value; }

private:
    T mValue{};
};

template <class T>
class TValueStorage<T, true>
{
public:
    T Get() const noexcept { return mValue.load(std::memory_order_relaxed); }
    void Store(T value) noexcept { mValue.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> mValue{T{}};
};

/** Texts: an owned copy of length plus one bytes; null is kept as null. */
template <>
class TValueStorage<const char*, false>
{
public:
    TValueStorage() = default;
    TValueStorage(const TValueStorage&) = delete;
    TValueStorage& operator=(const TValueStorage&) = delete;
    ~TValueStorage() { delete[] mText; }

    const char* Get() const noexcept { return mText; }
    void Store(const char* text)
    {
        // Copy first: the new text may point into the old buffer.
        char* copy = text != nullptr ? NewCharBuffer(text) : nullptr;
        delete[] mText;
        mText = copy;
    }

private:
    char* mText = nullptr;
};

/** Objects seen by const reference (functions, property values): an owned clone made by the
    object's Clone. Reading before the first store is not allowed. */
template <class I>
class TValueStorage<const I&, false>
{
public:
    const I& Get() const noexcept { return *mHolder.Get(); }
    void Store(const I& value) { mHolder.Set(value.Clone(), true); }
    void Adopt(const I* value, bool owned) noexcept { mHolder.Set(value, owned); }

private:
    TOwnership<const I> mHolder;
};

/** The framework's observable value: a stored T, a has-value flag (false until the first
    write) and the value-changed event, raised by SetValue only when Equals finds the new value
    different from the held one. Equals is called with (new value, stored value). No lock: the
    event provider type decides how listeners are guarded. */
template <class T, class TEventProvider, class Equals = DefaultEqualFunctor<T>>
class TValue : public virtual TIValue<T>
{
public:
    TValue() = default;
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;
    ~TValue() override = default;

    IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    T GetValue() const override { return mStorage.Get(); }

    /** A NaN is never stored, not even as the first value: a cell holding one would count
        every later number as equal and never change again. */
    void SetValue(T value) override
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            if (value != value)
                return;
        }
        if (IsEqual(value))
            return;
        mStorage.Store(value);
        mHasValue = true;
        mValueChanged.Notify();
    }

    /** Reference kinds only: holds the object itself (not a clone), owned or borrowed, and
        notifies when Equals finds it different from the held one. Not null. */
    template <class TObject>
    void AdoptValue(const TObject* value, bool owned)
    {
        const bool changed = !IsEqual(*value);
        mStorage.Adopt(value, owned);
        mHasValue = true;
        if (changed)
            mValueChanged.Notify();
    }

    /** False while nothing is held. */
    virtual bool IsEqual(T value) const { return mHasValue && Equals()(value, mStorage.Get()); }

    bool HasValue() const noexcept { return mHasValue; }
    /** The provider itself, for owners that switch its notifications. */
    TEventProvider& GetValueChangedEvent() noexcept { return mValueChanged; }

private:
    TValueStorage<T> mStorage;
    bool mHasValue = false;
    TEventProvider mValueChanged;
};

} // namespace Velmor::Core
