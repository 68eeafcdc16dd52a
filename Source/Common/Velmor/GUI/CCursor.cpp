/*
 * Shares one native cursor handle among clones through a heap-allocated holder with an atomic
 * count. Clone joins the holder, while SetNativeHandle leaves it for a new one, so other clones
 * are unaffected.
 */
#include "Velmor/GUI/CCursor.h"

#include "Velmor/GUI/Private/GUIServices.h"

#include <atomic>

namespace Velmor::GUI
{

struct CCursor::SHolder
{
    NativeCursor handle;
    std::atomic<std::int32_t> count{1};
};

CCursor::CCursor(NativeCursor handle) : mHolder(new SHolder{handle}) {}

CCursor::CCursor(SHolder* holder) : mHolder(holder)
{
    // Relaxed order is enough because the cursor being cloned already keeps the holder alive.
    mHolder->count.fetch_add(1, std::memory_order_relaxed);
}

CCursor::~CCursor()
{
    Release();
}

// The acquire-release decrement orders other threads' use of the holder before its deletion.
// Afterwards mHolder is null until SetNativeHandle replaces it.
void CCursor::Release()
{
    // System cursor kinds need no release of their own: the holder is all that goes.
    if (mHolder->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete mHolder;
    mHolder = nullptr;
}

CCursor* CCursor::CreateSystemCursor(std::int32_t kind)
{
    if (kind < 0 || kind >= Private::kSystemCursorCount)
        return nullptr;
    return new CCursor(NativeCursor{kind});
}

NativeCursor CCursor::GetNativeHandle() const
{
    return mHolder->handle;
}

ICursor* CCursor::Clone() const
{
    return new CCursor(mHolder);
}

void CCursor::SetNativeHandle(NativeCursor handle)
{
    Release();
    mHolder = new SHolder{handle};
}

std::int32_t CCursor::GetShareCount() const
{
    return mHolder->count.load(std::memory_order_relaxed);
}

} // namespace Velmor::GUI
