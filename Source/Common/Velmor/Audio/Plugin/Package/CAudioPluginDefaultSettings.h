#pragma once

#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCSetting.h"
#include "Velmor/Audio/Plugin/Detail/TMIDICCSettingVector.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDefaultSettings.h"
#include "Velmor/Containers/IConstVector.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Sync/CMTEventProvider.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Velmor::DataModel::Objects
{
class IConstParamInfo;
class CParamInfo;
} // namespace Velmor::DataModel::Objects

namespace Velmor::Audio::Plugin
{

class IAudioPluginDataPath;

/** The process-wide default settings, kept in "global.pref" (root "GlobalSettings",
    "version" 4). The skin file and the two setting lists have locks of their own; the refresh
    rate and the program-change channel are atomics. A damaged or hand-edited file never
    changes the lists' lengths, and a value that cannot be read keeps its factory value. */
class CAudioPluginDefaultSettings final : public IAudioPluginDefaultSettings,
                                          public virtual Serialization::ISerializable
{
public:
    using IParamInfos = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;

    /** The paths are borrowed and must outlive the settings. */
    explicit CAudioPluginDefaultSettings(const IAudioPluginDataPath& paths);
    CAudioPluginDefaultSettings(const CAudioPluginDefaultSettings&) = delete;
    CAudioPluginDefaultSettings& operator=(const CAudioPluginDefaultSettings&) = delete;
    ~CAudioPluginDefaultSettings() override;

    /** The output refresh rates taken, in refreshes per second. */
    static constexpr double kMinOutputRefreshRate = 1.0;
    static constexpr double kMaxOutputRefreshRate = 1000.0;
    static double LimitOutputRefreshRate(double rate) noexcept;

    /** Copies the infos and sizes both lists to them, with factory values. */
    void SetParamInfos(const IParamInfos& inputs, const IParamInfos& outputs);
    void SetDefaultOutputRefreshRate(double rate) { mDefaultRefreshRate.store(rate, std::memory_order_relaxed); }

    void Load() override;
    void Save() override;
    void SetSkinFile(const char* path) override;
    void SetInputCCSettings(const ISettings& settings) override;
    void SetOutputCCSettings(const ISettings& settings) override;
    /** Limited to kMinOutputRefreshRate ... kMaxOutputRefreshRate; a NaN changes nothing. */
    void SetOutputRefreshRate(double rate) override;
    void SetProgramChangeChannel(int channel) override { mProgramChangeChannel.store(channel); }
    char* GetSkinFile() const override;
    void GetInputCCSettings(ISettings& settings) const override;
    void GetOutputCCSettings(ISettings& settings) const override;
    double GetOutputRefreshRate() const override { return mRefreshRate.load(std::memory_order_relaxed); }
    int GetProgramChangeChannel() const override { return mProgramChangeChannel.load(); }
    char* GetDefaultSkinFile() const override;
    void GetFactoryInputCCSettings(ISettings& settings) const override;
    void GetFactoryOutputCCSettings(ISettings& settings) const override;
    double GetDefaultOutputRefreshRate() const override { return mDefaultRefreshRate.load(std::memory_order_relaxed); }
    Core::IEventProvider& GetInputCCSettingsChangedEvent() override { return mInputsChanged; }
    Core::IEventProvider& GetOutputCCSettingsChangedEvent() override { return mOutputsChanged; }
    Core::IEventProvider& GetSettingsChangedEvent() override { return mSettingsChanged; }
    Core::IEventProvider& GetOutputRefreshRateChangedEvent() override { return mRefreshRateChanged; }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    /** True when every value was found; raises no event. */
    [[nodiscard]] bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

private:
    using CSettings = Detail::TMIDICCSettingVector<CMIDICCSetting>;
    using CInfos = std::vector<std::unique_ptr<DataModel::Objects::CParamInfo>>;

    mutable System::CCriticalSection mInputLock;
    mutable System::CCriticalSection mOutputLock;
    mutable System::CCriticalSection mSkinLock;
    CSettings mInputs;
    CSettings mOutputs;
    CInfos mInputInfos;
    CInfos mOutputInfos;
    Core::CCharString mSkinFile;
    Core::CCharString mDataFolder;
    const IAudioPluginDataPath& mPaths;
    std::atomic<int> mProgramChangeChannel{-1};
    std::atomic<double> mRefreshRate{50.0};
    std::atomic<double> mDefaultRefreshRate{50.0};
    System::CMTEventProvider mInputsChanged;
    System::CMTEventProvider mOutputsChanged;
    System::CMTEventProvider mSettingsChanged;
    System::CMTEventProvider mRefreshRateChanged;
};

} // namespace Velmor::Audio::Plugin
