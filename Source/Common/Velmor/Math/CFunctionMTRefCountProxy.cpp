/*
 * Manages one proxy's share in a counted function: construction and reading go through Hold,
 * copying adds a reference, and ReleaseItem gives it back.
 */
#include "Velmor/Math/CFunctionMTRefCountProxy.h"

#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/TypeSerializers/CTypeDeSerializerTester.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TRuntimeDeSerializer.h"

namespace Velmor::Math
{
CFunctionMTRefCountProxy::CFunctionMTRefCountProxy(IFunction* function)
{
    Hold(function);
}

CFunctionMTRefCountProxy::CFunctionMTRefCountProxy(const CFunctionMTRefCountProxy& other) noexcept : mItem(other.mItem)
{
    // Each proxy accounts for one reference, which its destructor releases.
    if (mItem != nullptr)
        mItem->AddRef();
}

CFunctionMTRefCountProxy::~CFunctionMTRefCountProxy()
{
    ReleaseItem();
}

void CFunctionMTRefCountProxy::Hold(IFunction* function)
{
    // Gives up only this proxy's share; other clones keep the old item alive. A null function
    // leaves the proxy empty.
    ReleaseItem();
    if (function != nullptr)
        mItem = new CSharedFunction(function);
}

void CFunctionMTRefCountProxy::ReleaseItem() noexcept
{
    if (mItem != nullptr)
        mItem->Release();
    mItem = nullptr;
}

bool CFunctionMTRefCountProxy::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteObject("value", Serialization::CTypeSerializer(GetFunction()));
}

bool CFunctionMTRefCountProxy::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // The shared function may be evaluated elsewhere right now: read into a copy, never into it.
    Serialization::CTypeDeSerializerTester probe;
    (void)stream.ReadObject("value", probe);
    const IFunction* held = GetFunction();
    IFunction* start = nullptr;
    // A partial record without a type can only update an existing object, so it gets a clone of
    // the held function to work on.
    if (probe.WasVisited() && probe.GetModeFlag() && !probe.HasType() && held != nullptr)
        start = held->Clone();

    Serialization::TRuntimeDeSerializer<IFunction> reader;
    reader.Set(start);
    if (!stream.ReadObject("value", reader))
    {
        delete start; // a failed read has released what it made itself
        if (stream.GetModeFlag())
            return true;
        // On a complete stream a failed read leaves the proxy empty, so it evaluates to 0.
        ReleaseItem();
        return false;
    }
    IFunction* result = reader.Get();
    // The reader made a new object instead of using the clone, which nobody else would free.
    if (start != result)
        delete start;
    Hold(result);
    return true;
}

namespace
{
[[maybe_unused]] const bool kMTRefCountProxyRegistered = Runtime::RegisterClass<CFunctionMTRefCountProxy, IFunction>();
} // namespace
} // namespace Velmor::Math
