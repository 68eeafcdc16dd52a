#pragma once

#include "Velmor/Core/Ownership/TOwnership.h"

#include <utility>

namespace Velmor::Core
{
/** An ownership holder over a cloneable interface (one with a const Clone that returns a new
    object the caller owns). Copying it clones the pointee and owns the clone, so a copy never
    shares what it holds; moving hands over pointer and flag. */
template <class T>
class TOwnershipWithClone : public TOwnership<T>
{
public:
    TOwnershipWithClone() noexcept = default;
    TOwnershipWithClone(T* pointer, bool owned) noexcept : TOwnership<T>(pointer, owned) {}

    TOwnershipWithClone(const TOwnershipWithClone& other) : TOwnership<T>(CloneOf(other.Get()), true) {}
    TOwnershipWithClone& operator=(const TOwnershipWithClone& other)
    {
        if (this != &other)
            this->Set(CloneOf(other.Get()), true);
        return *this;
    }
    TOwnershipWithClone(TOwnershipWithClone&& other) noexcept : TOwnership<T>(std::move(other)) {}
    TOwnershipWithClone& operator=(TOwnershipWithClone&& other) noexcept
    {
        TOwnership<T>::operator=(std::move(other));
        return *this;
    }

private:
    static T* CloneOf(const T* pointer) { return pointer != nullptr ? pointer->Clone() : nullptr; }
};
} // namespace Velmor::Core
