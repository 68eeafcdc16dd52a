#pragma once

#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInit.h"

namespace Velmor::Audio::Plugin
{

class CAudioPluginInternalsBase;

/** Prepares each new value of one of the plug-in's custom properties: a value hosting a
    processor receives the global model's objects and the plug-in's current processing context.
    Connected once to the property's info. The internals must outlive it. */
class CAudioPluginCustomPropertyInit final : public DataModel::Objects::ICustomPropertyInit
{
public:
    explicit CAudioPluginCustomPropertyInit(CAudioPluginInternalsBase& internals,
                                            const DataModel::Objects::IConstCustomPropertyInfo* info = nullptr)
        : mInternals(internals), mInfo(info)
    {
    }

    void Connect(const DataModel::Objects::IConstCustomPropertyInfo* info) override { mInfo = info; }
    void Disconnect() override { mInfo = nullptr; }
    /** Nothing for a null value. */
    void Execute(DataModel::Objects::IDynamicPropertyValue* value) override;

private:
    CAudioPluginInternalsBase& mInternals;
    const DataModel::Objects::IConstCustomPropertyInfo* mInfo;
};

} // namespace Velmor::Audio::Plugin
