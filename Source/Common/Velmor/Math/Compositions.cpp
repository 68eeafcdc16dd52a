#include "Velmor/Math/Compositions.h"

#include "Velmor/Math/CConstant.h"
#include "Velmor/Math/SharedFunctions.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TOwnershipWithCloneTypeDeSerializer.h"

namespace Velmor::Math
{
namespace
{
/** Reads one part into its holder; true when it was read. Falls back to the given default
    (made only when needed) when the part is a null record, or was not read and the stream's
    mode flag is clear. */
template <class I, class MakeDefault>
bool ReadPart(const Serialization::IReadDataStream& stream, const char* name,
              Core::TOwnershipWithClone<const I>& holder, MakeDefault makeDefault)
{
    Serialization::TOwnershipWithCloneTypeDeSerializer<I> reader(holder);
    (void)stream.ReadObject(name, reader);
    if (holder.Get() == nullptr || (!reader.WasRead() && !stream.GetModeFlag()))
    {
        const auto [fallback, owned] = makeDefault();
        holder.Set(fallback, owned);
    }
    return reader.WasRead();
}
} // namespace

CBinaryFunctionComposition::CBinaryFunctionComposition() noexcept
    : mFunction(SharedIdentity(), false), mBinaryFunction(SharedAverage(), false)
{
}

bool CBinaryFunctionComposition::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    const bool function = stream.WriteObject("function", Serialization::CTypeSerializer(mFunction.Get()));
    const bool binaryFunction =
        stream.WriteObject("binaryFunction", Serialization::CTypeSerializer(mBinaryFunction.Get()));
    return function && binaryFunction;
}

bool CBinaryFunctionComposition::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    const bool function = ReadPart(stream, "function", mFunction,
                                   [] { return std::pair<const IFunction*, bool>(SharedIdentity(), false); });
    const bool binaryFunction = ReadPart(stream, "binaryFunction", mBinaryFunction, [] {
        return std::pair<const IBinaryFunction*, bool>(SharedAverage(), false);
    });
    return (function && binaryFunction) || stream.GetModeFlag();
}

CConstantComposition::CConstantComposition()
    : mFunction(SharedIdentity()->Clone(), true), mConstFunction(new CConstant(0.0), true)
{
}

bool CConstantComposition::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    const bool function = stream.WriteObject("function", Serialization::CTypeSerializer(mFunction.Get()));
    const bool constFunction =
        stream.WriteObject("constFunction", Serialization::CTypeSerializer(mConstFunction.Get()));
    return function && constFunction;
}

bool CConstantComposition::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    const bool function = ReadPart(stream, "function", mFunction,
                                   [] { return std::pair<const IFunction*, bool>(SharedIdentity(), false); });
    const bool constFunction = ReadPart(stream, "constFunction", mConstFunction,
                                        [] { return std::pair<const IConstant*, bool>(new CConstant(0.0), true); });
    return function && constFunction;
}

namespace
{
bool RegisterCompositions()
{
    bool registered = Runtime::RegisterClass<CBinaryFunctionComposition, IBinaryFunction>();
    registered = Runtime::RegisterClass<CConstantComposition, IConstant>() && registered;
    return registered;
}

[[maybe_unused]] const bool kCompositionsRegistered = RegisterCompositions();
} // namespace
} // namespace Velmor::Math
