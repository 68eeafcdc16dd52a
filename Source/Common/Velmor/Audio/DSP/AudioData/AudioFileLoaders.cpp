/*
 * Makes audio files loadable as dynamic property values, through two loader classes that differ
 * only in the resample flag they pass to one shared function. AddAudioFileLoaders offers one of
 * the two classes under every loader name in a metadata object, while the registrations at the end
 * make both known to the runtime.
 */
#include "Velmor/Audio/DSP/AudioData/AudioFileLoaders.h"

#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Audio/DSP/AudioData/CAudioDataPropertyValue.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/TClassObjectFactory.h"
#include "Velmor/Runtime/CObjectsFactory.h"

#include <memory>

namespace Velmor::Audio
{

namespace
{
using DataModel::Objects::IDynamicPropertyValueLoader;

constexpr const char* kLoaderNames[] = {"wav_file_loader", "flac_file_loader", "mp3_file_loader", "aiff_file_loader",
                                        "aif_file_loader"};

DataModel::Objects::IDynamicPropertyValue*
LoadAudioValue(const char* path, IDynamicPropertyValueLoader::IValueHook* hook, bool autoResample)
{
    // The null test must stay first in the condition below, since both checks after it dereference
    // the data. The unique_ptr frees the samples of a refused file.
    std::unique_ptr<CAudioData> data(CAudioData::LoadFromFile(path, nullptr, -1.0));
    // A file with a sample that is not a finite number, or out of a response's bounds, is
    // refused like one that does not read.
    if (data == nullptr || !CAudioDataPropertyValue::HasOnlyFiniteSamples(*data) ||
        !CAudioDataPropertyValue::IsWithinBounds(*data))
        return nullptr;
    auto* value = new CAudioDataPropertyValue(data.release(), autoResample);
    // The hook is optional and sees only a fully built value; a refused file returns before it is
    // called.
    if (hook != nullptr)
        hook->Execute(value);
    return value;
}

template <class CLoader>
void AddLoaders(DataModel::Objects::CMTSharedMetadata& metadata)
{
    // The same loader class is registered once per name, so the name does not affect how a file is
    // decoded.
    for (const char* name : kLoaderNames)
        metadata.AddMetadataFactory(
            DataModel::Objects::TClassObjectFactory<IDynamicPropertyValueLoader, CLoader>(name));
}
} // namespace

DataModel::Objects::IDynamicPropertyValue* CAudioFilePropertyLoader::LoadValue(const char* path, IValueHook* hook)
{
    return LoadAudioValue(path, hook, true);
}

DataModel::Objects::IDynamicPropertyValue* CAudioFilePropertyLoaderNoResample::LoadValue(const char* path,
                                                                                         IValueHook* hook)
{
    return LoadAudioValue(path, hook, false);
}

void AddAudioFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata, bool resample)
{
    // The loader class is a template argument fixed at compile time, so the runtime flag has to
    // pick between two instantiations.
    if (resample)
        AddLoaders<CAudioFilePropertyLoader>(metadata);
    else
        AddLoaders<CAudioFilePropertyLoaderNoResample>(metadata);
}

namespace
{
// The constants exist so that their initializers run the registration during static
// initialization.
[[maybe_unused]] const bool kResampling =
    Runtime::RegisterClass<CAudioFilePropertyLoader, IDynamicPropertyValueLoader>();
[[maybe_unused]] const bool kKeeping =
    Runtime::RegisterClass<CAudioFilePropertyLoaderNoResample, IDynamicPropertyValueLoader>();
} // namespace

} // namespace Velmor::Audio
