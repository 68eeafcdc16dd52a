/*
 * Passes host-supplied parts to a processor by asking the target for each interface it might
 * answer and connecting those it does. Metadata and named objects go first, then the sample rate,
 * and last the audio setup. The second function turns a skin model into the objects argument and
 * forwards the rest unchanged.
 */
#include "Velmor/Audio/Plugin/ProcessorHostContext.h"

#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Audio/DSP/Setup/ISampleRate.h"
#include "Velmor/Audio/Plugin/Model/IMetadataConnect.h"
#include "Velmor/Audio/Plugin/Model/IPreferencesConnect.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/Objects/CNamedObjectsMTProxyFactory.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"
#include "Velmor/Runtime/IDynamicObject.h"

namespace Velmor::Audio::PluginHost
{

namespace
{
template <class I>
I* Query(Runtime::IDynamicObject& target)
{
    // The cast relies on the lookup returning a pointer already adjusted to I; a null answer stays
    // null, which the callers test.
    return static_cast<I*>(target.QueryInterface(I::InterfaceId));
}
} // namespace

void SetProcessorHostContext(Runtime::IDynamicObject* target, const DataModel::IConstObjectInfo* info,
                             Runtime::INamedObjectsFactory* objects, const DSP::CAudioInitSetup* setup)
{
    if (target == nullptr)
        return;
    if (info != nullptr && info->GetMetadata() != nullptr)
        if (auto* metadata = Query<Plugin::IMetadataConnect>(*target))
            metadata->Connect(info->GetMetadata());
    if (objects != nullptr)
        if (auto* preferences = Query<Plugin::IPreferencesConnect>(*target))
            preferences->Connect(objects);
    // Metadata and objects stay connected when there is no setup; the audio part alone is skipped.
    if (setup == nullptr)
        return;
    if (auto* rate = Query<DSP::ISampleRate>(*target))
        if (rate->GetSampleRate() != setup->sampleRate)
            rate->SetSampleRateDeferred(setup->sampleRate);
    if (auto* init = Query<DSP::IAudioInit>(*target))
    {
        const DSP::CAudioInitSetup copy = *setup;
        init->Init(copy);
    }
}

void SetProcessorHostContextFromModel(Runtime::IDynamicObject* target, const DataModel::IConstObjectInfo* info,
                                      AppEngine::ISkinModel* model, const DSP::CAudioInitSetup* setup)
{
    System::IThreadInvoker* invoker = model != nullptr ? model->GetThreadInvoker() : nullptr;
    if (invoker == nullptr)
    {
        SetProcessorHostContext(target, info, nullptr, setup);
        return;
    }
    // The invoker is dereferenced here, which is why the null case has left above, passing no
    // objects rather than unproxied ones.
    DataModel::Objects::CNamedObjectsMTProxyFactory objects(model->GetObjects(), *invoker);
    SetProcessorHostContext(target, info, &objects, setup);
}

} // namespace Velmor::Audio::PluginHost
