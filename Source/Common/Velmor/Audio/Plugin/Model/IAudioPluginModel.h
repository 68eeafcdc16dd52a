#pragma once

#include "Velmor/Core/IEnable.h"
#include "Velmor/Serialization/ISerializable.h"

namespace Velmor::AppEngine
{
class ISkinModel;
}
namespace Velmor::Core
{
class CCharString;
class IEventProvider;
} // namespace Velmor::Core

namespace Velmor::Audio::Plugin
{

/** The plug-in's application models: its own model, the shared one and the global one (the last
    two shared by every instance naming the same file). Enabling and the state (its SerializeTo
    and DeSerializeFrom) concern the plug-in's own model. */
class IAudioPluginModel : public virtual Core::IEnable, public virtual Serialization::ISerializable
{
public:
    virtual AppEngine::ISkinModel* GetModel() = 0;
    virtual const AppEngine::ISkinModel* GetModel() const = 0;
    virtual AppEngine::ISkinModel* GetSharedModel() = 0;
    virtual const AppEngine::ISkinModel* GetSharedModel() const = 0;
    virtual AppEngine::ISkinModel* GetGlobalModel() = 0;
    virtual const AppEngine::ISkinModel* GetGlobalModel() const = 0;
    /** Raised on the thread where a model notifies. */
    virtual Core::IEventProvider& GetStateChangedEvent() = 0;
    virtual Core::IEventProvider& GetTrackedStateChangedEvent() = 0;
    virtual void GetModelFilePath(Core::CCharString& path) const = 0;
    virtual void GetSharedModelFilePath(Core::CCharString& path) const = 0;
    virtual void GetGlobalModelFilePath(Core::CCharString& path) const = 0;
};

} // namespace Velmor::Audio::Plugin
