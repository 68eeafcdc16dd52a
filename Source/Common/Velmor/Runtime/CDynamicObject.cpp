/*
 * Answers interface queries from a hash table that maps identifier text to an owned holder and the
 * raw pointer taken from it. AddHolder fills the table; both QueryInterface overloads only read it
 * and hand back the stored pointer, which stays owned by the holder's side.
 */
#include "Velmor/Runtime/CDynamicObject.h"

namespace Velmor::Runtime
{

int CDynamicObject::GetInitialBucketCount(int expectedInterfaces) noexcept
{
    int buckets = 4;
    // The cap stops the doubling before int would overflow. 5 gives 8, while 4 or less stays at 4.
    while (buckets < expectedInterfaces && buckets < (1 << 30))
        buckets *= 2;
    return buckets;
}

CDynamicObject::CDynamicObject(int expectedInterfaces)
    : mInterfaces(static_cast<std::size_t>(GetInitialBucketCount(expectedInterfaces)))
{
}

void* CDynamicObject::QueryInterface(const char* interfaceId)
{
    if (interfaceId == nullptr)
        return nullptr;
    const auto found = mInterfaces.Find(interfaceId);
    return found == mInterfaces.end() ? nullptr : found->second.pointer;
}

const void* CDynamicObject::QueryInterface(const char* interfaceId) const
{
    if (interfaceId == nullptr)
        return nullptr;
    const auto found = mInterfaces.Find(interfaceId);
    return found == mInterfaces.end() ? nullptr : found->second.pointer;
}

bool CDynamicObject::AddHolder(Core::IVoid* holder, void* pointer, const char* interfaceId)
{
    std::unique_ptr<Core::IVoid> owned(holder);
    if (holder == nullptr || interfaceId == nullptr || *interfaceId == '\0' || mInterfaces.Contains(interfaceId))
        return false;
    mInterfaces.emplace(std::string(interfaceId), SInterface{std::move(owned), pointer});
    return true;
}

} // namespace Velmor::Runtime
