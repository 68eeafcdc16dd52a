#pragma once

#include "Velmor/Core/Ownership/TOwnershipWithClone.h"
#include "Velmor/Serialization/TypeSerializers/TRuntimeDeSerializer.h"

#include <memory>

namespace Velmor::Serialization
{
/** Reads a typed record into an ownership holder of a const I (borrowed: it must outlive the
    reader). After a successful read the holder owns what it holds. A failed read leaves the
    holder as it was, releases whatever the read made, and answers the stream's mode flag. */
template <class I>
class TOwnershipWithCloneTypeDeSerializer : public virtual IDeSerialize
{
public:
    explicit TOwnershipWithCloneTypeDeSerializer(Core::TOwnershipWithClone<const I>& holder) noexcept : mHolder(holder)
    {
    }

    /** Whether the last read filled the holder (with an object or, for a null record, with
        nothing), as opposed to a failure that the mode flag excused. */
    bool WasRead() const noexcept { return mRead; }

    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        mRead = false;
        // What the holder owns is ours to update in place.
        I* held = const_cast<I*>(mHolder.Get());
        const bool modeFlag = stream.GetModeFlag();
        I* start = nullptr;
        if (mHolder.IsOwned())
        {
            start = held;
        }
        else if (modeFlag)
        {
            // A partial record without a class updates a copy of the borrowed object.
            bool isNull = false;
            (void)stream.ReadBool("isNull", isNull);
            char* storedType = nullptr;
            const bool hasType = stream.ReadString("type", storedType);
            delete[] storedType;
            if (!hasType && held != nullptr)
                start = held->Clone();
        }

        TRuntimeDeSerializer<I> reader;
        reader.Set(start);
        const bool read = reader.DeSerializeFrom(stream);
        I* result = reader.Get();
        if (start != nullptr && start != held && start != result)
            delete start; // a clone the read replaced or dropped
        if (read)
        {
            mHolder.Set(result, true); // releases an owned previous object that was replaced
            mRead = true;
            return true;
        }
        if (result != nullptr && result != held)
            delete result;
        return modeFlag;
    }

private:
    Core::TOwnershipWithClone<const I>& mHolder;
    bool mRead = false;
};
} // namespace Velmor::Serialization
