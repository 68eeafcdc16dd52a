#pragma once

#include "Velmor/Containers/TextHashMap.h"
#include "Velmor/Core/IVoid.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/Runtime/IDynamicObject.h"

#include <memory>

namespace Velmor::Runtime
{

/** A dynamic object assembled from interface holders, each stored under its interface
    identifier. Owns the holders (and, through them, the interfaces they own). Belongs to the
    thread that built it; no lock. */
class CDynamicObject : public IDynamicObject
{
public:
    /** expectedInterfaces < 1 gives the default of 4 buckets. */
    explicit CDynamicObject(int expectedInterfaces = 0);
    CDynamicObject(const CDynamicObject&) = delete;
    CDynamicObject& operator=(const CDynamicObject&) = delete;

    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;

    /** Takes the holder in every case: false (and the holder destroyed, with the interface it
        owns) for a null, empty or already present identifier. */
    template <class I>
    bool AddInterface(Core::TOwnership<I>* holder, const char* interfaceId)
    {
        void* pointer = holder != nullptr ? const_cast<void*>(static_cast<const void*>(holder->Get())) : nullptr;
        return AddHolder(holder, pointer, interfaceId);
    }

    /** Offers interface as I (under I's identifier), owned or borrowed. */
    template <class I>
    bool AddInterfaceAs(I* interface, bool owned)
    {
        return AddInterface(new Core::TOwnership<I>(interface, owned), TTypeInfo<I>::Id());
    }

    /** Bucket count asked for n expected interfaces: the next power of two >= n, at least 4. */
    static int GetInitialBucketCount(int expectedInterfaces) noexcept;

private:
    struct SInterface
    {
        std::unique_ptr<Core::IVoid> holder;
        void* pointer; // what the holder holds, seen as the interface it was added for
    };

    bool AddHolder(Core::IVoid* holder, void* pointer, const char* interfaceId);

    Containers::TTextHashMap<SInterface> mInterfaces;
};

} // namespace Velmor::Runtime
