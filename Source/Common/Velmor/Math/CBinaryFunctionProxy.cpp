#include "Velmor/Math/CBinaryFunctionProxy.h"

#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/CTypeSerializer.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TOwnershipWithCloneTypeDeSerializer.h"

namespace Velmor::Math
{
namespace
{
const IBinaryFunction* SharedAverage() noexcept
{
    return TBinaryFunction<&FunctionsLibrary::Average>::GetInstance();
}
} // namespace

CBinaryFunctionProxy::CBinaryFunctionProxy() noexcept : mFunction(SharedAverage(), false) {}

CBinaryFunctionProxy::CBinaryFunctionProxy(const IBinaryFunction* function, bool owned) noexcept
{
    SetFunction(function, owned);
}

void CBinaryFunctionProxy::SetFunction(const IBinaryFunction* function, bool owned) noexcept
{
    if (function == nullptr)
        mFunction.Set(SharedAverage(), false);
    else
        mFunction.Set(function, owned);
}

bool CBinaryFunctionProxy::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteObject("value", Serialization::CTypeSerializer(mFunction.Get()));
}

bool CBinaryFunctionProxy::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    Serialization::TOwnershipWithCloneTypeDeSerializer<IBinaryFunction> reader(mFunction);
    (void)stream.ReadObject("value", reader);
    const bool modeFlag = stream.GetModeFlag();
    if (mFunction.Get() == nullptr || (!reader.WasRead() && !modeFlag))
        SetFunction(nullptr, false);
    return reader.WasRead() || modeFlag;
}

namespace
{
[[maybe_unused]] const bool kRegistered = Runtime::RegisterClass<CBinaryFunctionProxy, IBinaryFunction>();
} // namespace
} // namespace Velmor::Math
