#pragma once

#include "Velmor/Core/Ownership/TOwnershipWithClone.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TOwnershipWithCloneTypeDeSerializer.h"

namespace Velmor::Math
{

/** A function (I: IFunction or IBinaryFunction) that can be replaced, owned or borrowed, and
    that never holds nothing: without one it holds a shared fallback, borrowed. Stored as the
    typed record "value". Copies own a clone. */
template <class I>
class TReplaceableFunction
{
public:
    /** fallback is a process-wide instance; it is never released. */
    explicit TReplaceableFunction(const I* fallback) noexcept : mFallback(fallback), mFunction(fallback, false) {}

    const I* Get() const noexcept { return mFunction.Get(); }
    const I* operator->() const noexcept { return mFunction.Get(); }

    /** Releases an owned previous function; null gives the fallback. */
    void Set(const I* function, bool owned) noexcept
    {
        if (function == nullptr)
            mFunction.Set(mFallback, false);
        else
            mFunction.Set(function, owned);
    }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const
    {
        return stream.WriteObject("value", Serialization::CTypeSerializer(mFunction.Get()));
    }

    /** A missing or unreadable "value" falls back and fails, unless the stream's mode flag keeps
        the function; a null record also gives the fallback. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream)
    {
        Serialization::TOwnershipWithCloneTypeDeSerializer<I> reader(mFunction);
        (void)stream.ReadObject("value", reader);
        const bool modeFlag = stream.GetModeFlag();
        if (mFunction.Get() == nullptr || (!reader.WasRead() && !modeFlag))
            Set(nullptr, false);
        return reader.WasRead() || modeFlag;
    }

private:
    const I* mFallback;
    Core::TOwnershipWithClone<const I> mFunction;
};

} // namespace Velmor::Math
