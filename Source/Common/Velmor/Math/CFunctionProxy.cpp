#include "Velmor/Math/CFunctionProxy.h"

#include "Velmor/Math/TFunction.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/CTypeSerializer.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TOwnershipWithCloneTypeDeSerializer.h"

namespace Velmor::Math
{
namespace
{
const IFunction* SharedIdentity() noexcept
{
    return TFunction<&FunctionsLibrary::Identity>::GetInstance();
}
} // namespace

CFunctionProxy::CFunctionProxy() noexcept : mFunction(SharedIdentity(), false) {}

CFunctionProxy::CFunctionProxy(const IFunction* function, bool owned) noexcept
{
    SetFunction(function, owned);
}

void CFunctionProxy::SetFunction(const IFunction* function, bool owned) noexcept
{
    if (function == nullptr)
        mFunction.Set(SharedIdentity(), false);
    else
        mFunction.Set(function, owned);
}

bool CFunctionProxy::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteObject("value", Serialization::CTypeSerializer(mFunction.Get()));
}

bool CFunctionProxy::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    Serialization::TOwnershipWithCloneTypeDeSerializer<IFunction> reader(mFunction);
    (void)stream.ReadObject("value", reader);
    const bool modeFlag = stream.GetModeFlag();
    if (mFunction.Get() == nullptr || (!reader.WasRead() && !modeFlag))
        SetFunction(nullptr, false);
    return reader.WasRead() || modeFlag;
}

namespace
{
[[maybe_unused]] const bool kRegistered = Runtime::RegisterClass<CFunctionProxy, IFunction>();
} // namespace
} // namespace Velmor::Math
