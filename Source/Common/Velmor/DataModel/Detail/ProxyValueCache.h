#pragma once

#include "Velmor/Core/Text/TextFunctions.h"

#include <memory>
#include <type_traits>

namespace Velmor::DataModel::Detail
{

/** A proxy's own copy of a source value: a clone of an object (function, surface, property
    value) or a copy of a text. Empty until filled; never holds the source's object. */
template <class T>
class TProxyValueCache
{
public:
    using Value = std::remove_cvref_t<T>;

    bool IsEmpty() const noexcept { return !mValue; }
    void Clear() noexcept { mValue.reset(); }
    /** Copies the value; answers the copy. */
    T Fill(T value)
    {
        mValue.reset(value.Clone());
        return *mValue;
    }
    T Get() const noexcept { return *mValue; }

private:
    std::unique_ptr<Value> mValue;
};

template <>
class TProxyValueCache<const char*>
{
public:
    bool IsEmpty() const noexcept { return !mText; }
    void Clear() noexcept { mText.reset(); }
    /** A null text is not cached: it is answered as it is. */
    const char* Fill(const char* text)
    {
        mText.reset(text != nullptr ? Core::NewCharBuffer(text) : nullptr);
        return mText.get();
    }
    const char* Get() const noexcept { return mText.get(); }

private:
    std::unique_ptr<char[]> mText;
};

} // namespace Velmor::DataModel::Detail
