/*
 * Ties a filter's internal state to a property value holding an XML document. A read first takes
 * the base's held value, then has the filter write its state into it; a write runs the other way,
 * then stores the value in the base. The filter is reached only under the borrowed lock.
 */
#include "Velmor/Audio/Plugin/Model/CDSPStateProperty.h"

#include "Velmor/Audio/DSP/IFilter.h"
#include "Velmor/Audio/Plugin/Model/CDSPStatePropertyValue.h"
#include "Velmor/Core/CAutoLock.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/Serialization/IWriteDataStream.h"

namespace Velmor::Audio::Plugin
{

CDSPStateProperty::CDSPStateProperty(DSP::IFilter& filter, Core::ILock& processingLock)
    : mFilter(filter), mLock(processingLock)
{
    // Seeds the held value with the type that answers WriteStreamId, which DoGetValue needs as its
    // target.
    const CDSPStatePropertyValue empty;
    SetValue(empty);
}

CDSPStateProperty::~CDSPStateProperty() = default;

const DataModel::Objects::IDynamicPropertyValue& CDSPStateProperty::DoGetValue() const
{
    const DataModel::Objects::IDynamicPropertyValue& value = CCaptureCustomProperty::DoGetValue();
    Core::CAutoLock lock(mLock);
    if (Serialization::ISerializable* state = mFilter.GetInternalState())
    {
        // The held value is this property's own copy: writing the state into it refreshes it.
        auto& held = const_cast<DataModel::Objects::IDynamicPropertyValue&>(value);
        // Only the non-const QueryInterface answers WriteStreamId, hence the cast; a null stream
        // skips the capture.
        if (auto* stream = static_cast<Serialization::IWriteDataStream*>(
                held.QueryInterface(CDSPStatePropertyValue::WriteStreamId)))
            static_cast<void>(state->SerializeTo(*stream));
    }
    return value;
}

void CDSPStateProperty::DoSetValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
    {
        // The inner block releases the lock before the base stores the value, so that work never
        // holds up processing.
        Core::CAutoLock lock(mLock);
        if (Serialization::ISerializable* state = mFilter.GetInternalState())
        {
            if (auto* stream = static_cast<const Serialization::IReadDataStream*>(
                    value.QueryInterface(CDSPStatePropertyValue::ReadStreamId)))
                static_cast<void>(state->DeSerializeFrom(*stream));
        }
    }
    CCaptureCustomProperty::DoSetValue(value);
}

} // namespace Velmor::Audio::Plugin
