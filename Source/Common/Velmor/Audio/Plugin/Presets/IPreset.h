#pragma once

namespace Velmor::Audio::Plugin
{

/** One listed preset file. */
class IPreset
{
public:
    /** The file name without its extension. */
    virtual const char* GetName() const = 0;
    /** Loads it into its plug-in as a preset; false when the file could not be read. */
    virtual bool Load() = 0;
    virtual ~IPreset() = default;
};

} // namespace Velmor::Audio::Plugin
