#pragma once

#include "Velmor/Serialization/ISerializable.h"

namespace Velmor::Audio::DSP
{
class IConstFilterProductInfo;
}
namespace Velmor::Containers
{
template <class T>
class IVector;
}
namespace Velmor::System
{
class IFileLoader;
class IFileSaver;
} // namespace Velmor::System

namespace Velmor::Audio::Plugin
{

class IAudioProcessor;
class IPluginEditor;
class IPreset;
class IPresetsManager;

/** A plug-in of another format loaded into a slot, as a whole. Its processor, editor, presets and
    preset-file object live exactly as long as it. DeSerializeFrom answers false for a state of
    another plug-in and changes nothing then. */
class IAudioPlugin : public virtual Serialization::ISerializable
{
public:
    static constexpr const char* InterfaceId = "{E900AD5C-B0A3-480f-A963-328411029EE6}";

    virtual const DSP::IConstFilterProductInfo& GetProductInfo() const = 0;
    virtual IAudioProcessor& GetProcessor() = 0;
    /** Null when the plug-in has no editor. */
    virtual IPluginEditor* GetEditor() = 0;
    /** The plug-in's own programs. */
    virtual Containers::IVector<IPreset>& GetPresets() = 0;
    virtual System::IFileLoader& GetPresetFileLoader() = 0;
    virtual System::IFileSaver& GetPresetFileSaver() = 0;
    /** Null for every hosted format. */
    virtual IPresetsManager* GetPresetsManager() = 0;
};

} // namespace Velmor::Audio::Plugin
