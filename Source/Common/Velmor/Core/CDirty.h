#pragma once

#include "Velmor/Core/IDirty.h"

namespace Velmor::Core
{

/** A plain change flag, clear at construction. No lock: its owner serialises producer and
    consumer. */
class CDirty : public virtual IDirty
{
public:
    CDirty() noexcept = default;
    CDirty(const CDirty& other) noexcept : IDirty(), mDirty(other.mDirty) {}
    CDirty& operator=(const CDirty& other) noexcept
    {
        mDirty = other.mDirty;
        return *this;
    }

    bool IsDirty() const noexcept override { return mDirty; }
    void ClearDirty() noexcept override { mDirty = false; }
    void SetDirty() noexcept override { mDirty = true; }

private:
    bool mDirty = false;
};

} // namespace Velmor::Core
