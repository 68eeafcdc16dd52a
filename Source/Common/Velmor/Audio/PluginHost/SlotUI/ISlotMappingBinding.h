#pragma once

#include "Velmor/Audio/PluginHost/SlotUI/PluginSlotServices.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <vector>

namespace Velmor::Audio::Plugin
{
class IAudioPlugin;
}
namespace Velmor::System
{
class IThreadInvoker;
}

namespace Velmor::Audio::PluginHost
{

/** What a slot lends its parameter mapping: the bindings, read at each use since the slot rebinds
    them as plug-ins and skins come and go, and the three requests of the "Params Map" menu. The
    slot implements it; the mapping knows nothing else of the slot. [main thread] */
class ISlotMappingBinding
{
public:
    virtual int GetSlotIndex() const = 0;
    virtual Plugin::IAudioPlugin* GetPlugin() const = 0;
    virtual bool IsLearning() const = 0;
    virtual DataModel::ICaptureCustomProperty* GetSlotProperty() const = 0;
    virtual DataModel::ICaptureCustomProperty* GetMappingProperty() const = 0;
    virtual DataModel::ICaptureString* GetMessageString() const = 0;
    virtual const std::vector<DataModel::ICaptureParam*>& GetMappingControls() const = 0;
    virtual const std::vector<DataModel::ICaptureString*>& GetMappingNameStrings() const = 0;
    virtual const std::vector<DataModel::ICaptureParam*>& GetMappingEnabledParams() const = 0;
    virtual System::IThreadInvoker* GetThreadInvoker() const = 0;
    virtual const SPluginSlotServices& GetServices() const = 0;

    virtual void ToggleLearnMode() = 0;
    virtual void MapAllParams() = 0;
    /** -1: every assignment reset. */
    virtual void MapParam(int parameterIndex) = 0;

protected:
    ~ISlotMappingBinding() = default;
};

} // namespace Velmor::Audio::PluginHost
