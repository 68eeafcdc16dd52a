/*
 * Holds the plug-in's default skin file, MIDI controller assignments, output refresh rate and
 * program-change channel, and moves them to and from an XML preferences file. SetParamInfos sizes
 * both assignment lists and must run before Load, because it refills them with factory values and
 * reading only fills slots that already exist. Load first puts factory values in place and then
 * reads the document over them, so an entry missing from the file leaves a usable value behind.
 * Save goes the other way, through SerializeTo into a document in memory and from there to disk.
 * Setters raise their change events after leaving the lock, while Load raises none.
 */
#include "Velmor/Audio/Plugin/Package/CAudioPluginDefaultSettings.h"

#include "Velmor/Audio/Plugin/MIDIControl/CopyMIDICCSettings.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/System/Files/CFilePath.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace Velmor::Audio::Plugin
{

namespace
{

// Written by SerializeTo and compared in DeSerializeFrom, which reads the refresh rate from
// version 3 on and the program-change channel from version 4 on.
constexpr int kVersion = 4;
constexpr const char* kItem = "item";

/** A setting list in place: "itemCount", then "item0", "item1", ...; reading never resizes. */
template <class Settings>
class TSettingsList final : public Serialization::ISerializable
{
public:
    explicit TSettingsList(Settings& settings) : mSettings(settings) {}

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        const int count = mSettings.GetCount();
        bool ok = stream.WriteInt("itemCount", count);
        for (int i = 0; i < count; ++i)
            ok = stream.WriteObject((kItem + std::to_string(i)).c_str(), mSettings[i]) && ok;
        return ok;
    }

    // The loop runs over the list's own count and ignores the stored "itemCount". With three
    // settings in memory, item0 to item2 are asked for, and an item3 in the file is never looked
    // at. One failed item makes the answer false, but the items after it are still read.
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        bool ok = true;
        for (int i = 0; i < mSettings.GetCount(); ++i)
            ok = stream.ReadObject((kItem + std::to_string(i)).c_str(), mSettings[i]) && ok;
        return ok;
    }

private:
    // Borrowed: the wrapper lives only for one read or write, while the caller holds the list's
    // lock.
    Settings& mSettings;
};

template <class Infos>
void FillFactory(Containers::IVector<IMIDICCSetting>& settings, const Infos& infos, bool inputs)
{
    const int infoCount = static_cast<int>(infos.size());
    // The shorter of the two counts wins, so a caller's longer list keeps its surplus settings as
    // they were.
    const int n = settings.GetCount() < infoCount ? settings.GetCount() : infoCount;
    // Inputs: numbers 0 ... 127 on any channel while they fit, else spread over channels 1 ... 16.
    // Outputs: always spread, from channel 1 number 1.
    const bool spread = !inputs || n >= 128;
    int channel = 1;
    int number = inputs ? 0 : 1;
    for (int i = 0; i < n; ++i)
    {
        IMIDICCSetting& setting = settings.GetItem(i);
        // Every info must have a position mapper, as it is dereferenced without a test.
        const DataModel::Objects::IParamPositionMapper& mapper = *infos[i]->GetPositionMapper();
        setting.SetChannel(spread ? channel : 0);
        setting.SetMIDIEnabled(false);
        setting.SetAutomationEnabled(inputs);
        setting.SetNumber(spread ? number : i);
        // The limits are the parameter values at both ends of the position range, so they follow
        // the mapper's own scale.
        setting.SetMin(mapper.PositionToValue(0.0));
        setting.SetMax(mapper.PositionToValue(1.0));
        // The number runs fastest and carries into the channel. With 130 inputs, item 127 gets
        // channel 1 number 127, item 128 gets channel 2 number 0 and item 129 channel 2 number 1.
        // After channel 16 the count returns to channel 1, so beyond 2048 items pairs repeat.
        if (++number == 128)
        {
            number = 0;
            if (++channel == 17)
                channel = 1;
        }
    }
}

template <class Infos>
void CopyInfos(Infos& target, const CAudioPluginDefaultSettings::IParamInfos& source)
{
    target.clear();
    for (int i = 0; i < source.GetCount(); ++i)
        target.push_back(std::make_unique<DataModel::Objects::CParamInfo>(source.GetItem(i)));
}

} // namespace

CAudioPluginDefaultSettings::CAudioPluginDefaultSettings(const IAudioPluginDataPath& paths)
    : mSkinFile(paths.GetDefaultSkinFilePath()), mDataFolder(paths.GetDataFolderPath()), mPaths(paths)
{
}

// Defined here because the header only forward-declares CParamInfo, and destroying the owned infos
// needs the complete type.
CAudioPluginDefaultSettings::~CAudioPluginDefaultSettings() = default;

void CAudioPluginDefaultSettings::SetParamInfos(const IParamInfos& inputs, const IParamInfos& outputs)
{
    // GetFactoryInputCCSettings takes this lock again on the same thread, so the critical section
    // must allow nested locking. The infos are copied before the fill, which reads them.
    mInputLock.Lock();
    CopyInfos(mInputInfos, inputs);
    mInputs.SetCount(static_cast<int>(mInputInfos.size()));
    GetFactoryInputCCSettings(mInputs);
    mInputLock.Unlock();
    mOutputLock.Lock();
    CopyInfos(mOutputInfos, outputs);
    mOutputs.SetCount(static_cast<int>(mOutputInfos.size()));
    GetFactoryOutputCCSettings(mOutputs);
    mOutputLock.Unlock();
}

void CAudioPluginDefaultSettings::GetFactoryInputCCSettings(ISettings& settings) const
{
    mInputLock.Lock();
    FillFactory(settings, mInputInfos, true);
    mInputLock.Unlock();
}

void CAudioPluginDefaultSettings::GetFactoryOutputCCSettings(ISettings& settings) const
{
    mOutputLock.Lock();
    FillFactory(settings, mOutputInfos, false);
    mOutputLock.Unlock();
}

void CAudioPluginDefaultSettings::SetSkinFile(const char* path)
{
    mSkinLock.Lock();
    mSkinFile = path;
    mSkinLock.Unlock();
}

char* CAudioPluginDefaultSettings::GetSkinFile() const
{
    mSkinLock.Lock();
    // The copy is made under the lock, so no pointer into mSkinFile gets out. The caller owns the
    // buffer and frees it with delete[].
    char* copy = Core::NewCharBuffer(mSkinFile.GetString());
    mSkinLock.Unlock();
    return copy;
}

char* CAudioPluginDefaultSettings::GetDefaultSkinFile() const
{
    return Core::NewCharBuffer(mPaths.GetDefaultSkinFilePath());
}

void CAudioPluginDefaultSettings::SetInputCCSettings(const ISettings& settings)
{
    mInputLock.Lock();
    CopyMIDICCSettings(settings, mInputs);
    mInputLock.Unlock();
    mInputsChanged.Notify();
}

void CAudioPluginDefaultSettings::SetOutputCCSettings(const ISettings& settings)
{
    mOutputLock.Lock();
    CopyMIDICCSettings(settings, mOutputs);
    mOutputLock.Unlock();
    mOutputsChanged.Notify();
}

void CAudioPluginDefaultSettings::GetInputCCSettings(ISettings& settings) const
{
    mInputLock.Lock();
    CopyMIDICCSettings(mInputs, settings);
    mInputLock.Unlock();
}

void CAudioPluginDefaultSettings::GetOutputCCSettings(ISettings& settings) const
{
    mOutputLock.Lock();
    CopyMIDICCSettings(mOutputs, settings);
    mOutputLock.Unlock();
}

double CAudioPluginDefaultSettings::LimitOutputRefreshRate(double rate) noexcept
{
    return std::clamp(rate, kMinOutputRefreshRate, kMaxOutputRefreshRate);
}

void CAudioPluginDefaultSettings::SetOutputRefreshRate(double rate)
{
    if (std::isnan(rate))
        return;
    rate = LimitOutputRefreshRate(rate);
    const double stored = mRefreshRate.load(std::memory_order_relaxed);
    // Neither smaller nor larger means equal, so setting the same rate again raises no event. The
    // test follows the limiting: with 1000 stored, a request for 5000 changes nothing.
    if (!(rate < stored) && !(rate > stored))
        return;
    mRefreshRate.store(rate, std::memory_order_relaxed);
    mRefreshRateChanged.Notify();
}

void CAudioPluginDefaultSettings::Load()
{
    const char* path = mPaths.GetGlobalPreferencesFilePath();
    if (path[0] == '\0')
        return;
    SetSkinFile(mPaths.GetDefaultSkinFilePath());
    GetFactoryInputCCSettings(mInputs);
    GetFactoryOutputCCSettings(mOutputs);
    mRefreshRate.store(GetDefaultOutputRefreshRate(), std::memory_order_relaxed);
    Serialization::CXmlDataObject document("GlobalSettings");
    if (document.LoadFile(path))
        (void)DeSerializeFrom(document);
}

void CAudioPluginDefaultSettings::Save()
{
    const char* path = mPaths.GetGlobalPreferencesFilePath();
    if (path[0] == '\0')
        return;
    System::CFilePath file(path);
    std::unique_ptr<char[]> folder(file.GetFolder());
    if (folder && folder[0] != '\0' && !System::CFilePath::CreateFolders(folder.get()))
        return;
    Serialization::CXmlDataObject document("GlobalSettings");
    // The file is touched only when every value was serialized, so a failed SerializeTo leaves the
    // previous preferences in place.
    if (SerializeTo(document))
        (void)document.SaveFile(path);
}

bool CAudioPluginDefaultSettings::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("version", kVersion);
    std::unique_ptr<char[]> skin(GetSkinFile());
    System::CFilePath skinPath(skin.get());
    // Stored relative to the data folder, and made absolute against it again in DeSerializeFrom,
    // so the entry still resolves when that folder has another location.
    skinPath.MakeRelative(mDataFolder.GetString());
    ok = stream.WriteString("skinFile", skinPath.GetPath()) && ok;
    mInputLock.Lock();
    // The cast is needed because TSettingsList serves both directions and holds a mutable
    // reference; its SerializeTo only reads. The call stands left of "&& ok" so that an earlier
    // failure does not skip it.
    ok = stream.WriteObject("inputCCSettings", TSettingsList<CSettings>(const_cast<CSettings&>(mInputs))) && ok;
    mInputLock.Unlock();
    mOutputLock.Lock();
    ok = stream.WriteObject("outputCCSettings", TSettingsList<CSettings>(const_cast<CSettings&>(mOutputs))) && ok;
    mOutputLock.Unlock();
    ok = stream.WriteDouble("outputRefreshRate", GetOutputRefreshRate()) && ok;
    ok = stream.WriteInt("programChangeChannel", GetProgramChangeChannel()) && ok;
    return ok;
}

bool CAudioPluginDefaultSettings::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // Stays 0 when no version can be read, which selects the fallbacks for both the refresh rate
    // and the channel below.
    int version = 0;
    bool ok = stream.ReadInt("version", version);

    char* text = nullptr;
    if (stream.ReadString("skinFile", text) && text != nullptr)
    {
        std::unique_ptr<char[]> owned(text);
        System::CFilePath skin(owned.get());
        skin.MakeAbsolute(mDataFolder.GetString());
        SetSkinFile(skin.GetPath());
    }
    else
    {
        delete[] text;
        ok = false;
    }

    mInputLock.Lock();
    TSettingsList<CSettings> inputs(mInputs);
    ok = stream.ReadObject("inputCCSettings", inputs) && ok;
    mInputLock.Unlock();
    mOutputLock.Lock();
    TSettingsList<CSettings> outputs(mOutputs);
    ok = stream.ReadObject("outputCCSettings", outputs) && ok;
    mOutputLock.Unlock();

    if (version > 2)
    {
        double rate = GetOutputRefreshRate();
        // A rate that is not a finite number of refreshes per second is not taken; one far too
        // small or large is limited, so the refresh period (sample rate / rate) stays a sane
        // count of samples.
        const bool read = stream.ReadDouble("outputRefreshRate", rate) && std::isfinite(rate) && rate >= 0.0;
        // A stored 0.25 becomes 1, while -5 or infinity is refused, keeps the current rate and
        // makes the answer false.
        if (read)
            mRefreshRate.store(LimitOutputRefreshRate(rate), std::memory_order_relaxed);
        ok = read && ok;
    }
    else
        mRefreshRate.store(GetDefaultOutputRefreshRate(), std::memory_order_relaxed);

    if (version < 4)
        mProgramChangeChannel.store(-1);
    else
    {
        int channel = GetProgramChangeChannel();
        const bool read = stream.ReadInt("programChangeChannel", channel);
        if (read)
            mProgramChangeChannel.store(channel);
        ok = read && ok;
    }
    return ok;
}

} // namespace Velmor::Audio::Plugin
