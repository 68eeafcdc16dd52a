#pragma once

#include "Velmor/Audio/Plugin/Package/IFolder.h"
#include "Velmor/Containers/IConstVector.h"

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::Audio::Plugin
{

class IPreset;

/** The plug-in's presets: factory and user lists with their folder trees, the current preset and
    the user default. Presets are numbered globally, the factory ones first. Any thread but the
    audio thread; the preset-changed event is raised on the calling thread. */
class IPresetsManager
{
public:
    virtual const Containers::IConstVector<IPreset>& GetFactoryPresets() const = 0;
    virtual const IFolder<int>& GetFactoryPresetsTree() const = 0;
    /** Valid until the next rescan. */
    virtual const Containers::IConstVector<IPreset>& GetUserPresets() const = 0;
    virtual const IFolder<int>& GetUserPresetsTree() const = 0;
    virtual void RescanPresets() = 0;
    /** A new[] copy the caller releases. */
    virtual char* GetCurrentPresetName() const = 0;
    /** A new[] copy the caller releases; "" when there is no current file. */
    virtual char* GetCurrentPresetPath() const = 0;
    /** -1 when the current preset is not listed. */
    virtual int GetCurrentPresetIndex() const = 0;
    /** Step with wrap-around over both lists. */
    virtual void LoadPreviousPreset() = 0;
    virtual void LoadNextPreset() = 0;
    virtual Core::IEventProvider& GetPresetChangedEvent() = 0;
    virtual void SetCurrentPresetPath(const char* path) = 0;
    /** context: the stream's "ApplicativeContext", "Preset" when null. */
    [[nodiscard]] virtual bool SavePresetFile(const char* path, const char* context) = 0;
    [[nodiscard]] virtual bool LoadPresetFile(const char* path, const char* context) = 0;
    /** Writes "Default.preset" into the user presets folder. */
    [[nodiscard]] virtual bool SaveDefaultPreset() = 0;
    /** Loads the default preset, or resets every input to its default when there is none. */
    virtual bool LoadInitState() = 0;
    virtual void DeleteDefaultPreset() = 0;
    virtual ~IPresetsManager() = default;
};

} // namespace Velmor::Audio::Plugin
