#pragma once

#include <utility>

namespace Velmor::Core
{

/** The holder of a reference-counted item's object: owns one pointer and destroys it through its
    virtual destructor with the holder. */
template <class I>
class OwnedPtr
{
public:
    OwnedPtr() noexcept = default;
    explicit OwnedPtr(I* pointer) noexcept : mPointer(pointer) {}
    OwnedPtr(const OwnedPtr&) = delete;
    OwnedPtr& operator=(const OwnedPtr&) = delete;
    OwnedPtr(OwnedPtr&& other) noexcept : mPointer(std::exchange(other.mPointer, nullptr)) {}
    OwnedPtr& operator=(OwnedPtr&& other) noexcept
    {
        if (this != &other)
        {
            delete mPointer;
            mPointer = std::exchange(other.mPointer, nullptr);
        }
        return *this;
    }
    ~OwnedPtr() { delete mPointer; }

    I* Get() const noexcept { return mPointer; }
    operator I*() const noexcept { return mPointer; }
    /** Only for a holder that is known to hold an object. */
    operator I&() const noexcept { return *mPointer; }

private:
    I* mPointer = nullptr;
};

} // namespace Velmor::Core
