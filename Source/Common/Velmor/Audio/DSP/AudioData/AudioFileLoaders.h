#pragma once

#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"

namespace Velmor::DataModel::Objects
{
class CMTSharedMetadata;
}

namespace Velmor::Audio
{

/** Loads an audio file (WAV, FLAC, or any format the system decodes) into a new
    CAudioDataPropertyValue at the file's rate, with automatic resampling on: the value then
    follows the rate its property's initializer sets. */
class CAudioFilePropertyLoader final : public DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    static constexpr const char* ClassId = "{1BADA300-3E8C-4F71-8686-DB89C1B49F7F}";
    DataModel::Objects::IDynamicPropertyValue* LoadValue(const char* path, IValueHook* hook) override;
};

/** The same with automatic resampling off: the audio keeps the file's rate. */
class CAudioFilePropertyLoaderNoResample final : public DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    static constexpr const char* ClassId = "{83EAD553-D0D2-4993-A0CC-CA6DC941E65F}";
    DataModel::Objects::IDynamicPropertyValue* LoadValue(const char* path, IValueHook* hook) override;
};

/** Offers the loaders of one kind in a property's metadata under "wav_file_loader",
    "flac_file_loader", "mp3_file_loader", "aiff_file_loader" and "aif_file_loader". */
void AddAudioFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata, bool resample);

} // namespace Velmor::Audio
