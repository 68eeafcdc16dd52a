#pragma once

#include "Velmor/Containers/IVector.h"

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::Audio::Plugin
{

class IMIDICCSetting;

/** The settings every plug-in instance of the process shares and "global.pref" keeps: the skin
    file, the default MIDI CC settings of every input and output parameter, the output refresh
    rate and the MIDI program-change channel (-1 off, 0 any, 1 ... 16). Change events run on the
    setter's thread. */
class IAudioPluginDefaultSettings
{
public:
    using ISettings = Containers::IVector<IMIDICCSetting>;

    /** Factory values, then "global.pref"; nothing when there is no preferences path. */
    virtual void Load() = 0;
    /** Writes "global.pref"; failures are not reported. */
    virtual void Save() = 0;
    virtual void SetSkinFile(const char* path) = 0;
    virtual void SetInputCCSettings(const ISettings& settings) = 0;
    virtual void SetOutputCCSettings(const ISettings& settings) = 0;
    virtual void SetOutputRefreshRate(double rate) = 0;
    virtual void SetProgramChangeChannel(int channel) = 0;
    /** New[]; the caller releases it. */
    virtual char* GetSkinFile() const = 0;
    virtual void GetInputCCSettings(ISettings& settings) const = 0;
    virtual void GetOutputCCSettings(ISettings& settings) const = 0;
    virtual double GetOutputRefreshRate() const = 0;
    virtual int GetProgramChangeChannel() const = 0;
    /** New[]; the caller releases it. */
    virtual char* GetDefaultSkinFile() const = 0;
    virtual void GetFactoryInputCCSettings(ISettings& settings) const = 0;
    virtual void GetFactoryOutputCCSettings(ISettings& settings) const = 0;
    virtual double GetDefaultOutputRefreshRate() const = 0;
    virtual Core::IEventProvider& GetInputCCSettingsChangedEvent() = 0;
    virtual Core::IEventProvider& GetOutputCCSettingsChangedEvent() = 0;
    /** Never raised by the settings themselves. */
    virtual Core::IEventProvider& GetSettingsChangedEvent() = 0;
    virtual Core::IEventProvider& GetOutputRefreshRateChangedEvent() = 0;
    virtual ~IAudioPluginDefaultSettings() = default;
};

} // namespace Velmor::Audio::Plugin
