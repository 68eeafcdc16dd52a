#pragma once

#include "Velmor/Audio/DSP/Setup/IAudioInit.h"

namespace Velmor::AppEngine
{
class ISkinModel;
}
namespace Velmor::DataModel
{
class IConstObjectInfo;
}
namespace Velmor::Runtime
{
class IDynamicObject;
class INamedObjectsFactory;
} // namespace Velmor::Runtime

namespace Velmor::Audio::PluginHost
{

/** Gives a processor or a value hosting one (a hosted plug-in) its host context, each part only
    when given and when the target answers the matching interface: the info's metadata
    (Plugin::IMetadataConnect), the named objects (Plugin::IPreferencesConnect), and the setup
    (DSP::ISampleRate, set only when the rate differs and deferred: the caller may be a host's
    setup or state call, which converts no audio; then DSP::IAudioInit). Caller's thread. */
void SetProcessorHostContext(Runtime::IDynamicObject* target, const DataModel::IConstObjectInfo* info,
                             Runtime::INamedObjectsFactory* objects, const DSP::CAudioInitSetup* setup);

/** SetProcessorHostContext with the model's objects, reached from any thread through proxies
    made by a factory that lives only for the call; no objects without a model (or without its
    thread invoker). */
void SetProcessorHostContextFromModel(Runtime::IDynamicObject* target, const DataModel::IConstObjectInfo* info,
                                      AppEngine::ISkinModel* model, const DSP::CAudioInitSetup* setup);

} // namespace Velmor::Audio::PluginHost
