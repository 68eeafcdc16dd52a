#pragma once

#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"

namespace Velmor::Core
{
class ILock;
}
namespace Velmor::Audio::DSP
{
class IFilter;
}

namespace Velmor::Audio::Plugin
{

/** A processor's internal state as a custom property: reading captures the state into the held
    XML document, writing restores the state from the given value's document; both under the
    processing lock. For a processor without internal state it is a plain property. The
    processor and the lock are borrowed and must outlive it. Model side only. */
class CDSPStateProperty final : public DataModel::Objects::CCaptureCustomProperty
{
public:
    CDSPStateProperty(DSP::IFilter& filter, Core::ILock& processingLock);
    ~CDSPStateProperty() override;

protected:
    const DataModel::Objects::IDynamicPropertyValue& DoGetValue() const override;
    void DoSetValue(const DataModel::Objects::IDynamicPropertyValue& value) override;

private:
    DSP::IFilter& mFilter;
    Core::ILock& mLock;
};

} // namespace Velmor::Audio::Plugin
