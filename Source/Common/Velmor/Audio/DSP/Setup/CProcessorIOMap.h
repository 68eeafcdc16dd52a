#pragma once

#include "Velmor/Audio/DSP/Streams/CEmptyStream.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Containers/TVectorMapper.h"
#include "Velmor/Serialization/ISerializable.h"

#include <vector>

namespace Velmor::Audio::DSP
{

/** How a processor in a slot is wired to the slot's channels: how many of its inputs and outputs
    are used (-1: its own layout), the channel each reads or writes (-1: none), and the option
    to mute unused channels. Routes no audio itself: it keeps reverse lookups current and sizes
    the stream views the hosting layer routes with. Saved as the object "ioMap". No lock. */
class CProcessorIOMap : public virtual Serialization::ISerializable
{
public:
    using CStreamView = Containers::TVectorMapper<IAudioStream>;

    CProcessorIOMap() = default;
    CProcessorIOMap(const CProcessorIOMap& other);
    CProcessorIOMap& operator=(const CProcessorIOMap& other);
    ~CProcessorIOMap() override = default;

    int GetInputsCount() const noexcept { return mInputsCount; }
    int GetOutputsCount() const noexcept { return mOutputsCount; }
    /** True when either count is not automatic. */
    bool IsSet() const noexcept { return mInputsCount != -1 || mOutputsCount != -1; }

    void SetInputsCount(int count);
    void SetOutputsCount(int count);
    int GetInputChannel(int input) const noexcept;
    int GetOutputChannel(int output) const noexcept;
    void SetInputChannel(int input, int channel);
    void SetOutputChannel(int output, int channel);
    /** The input reading a channel, or -1; when several do, the highest. */
    int GetChannelInput(int channel) const noexcept;
    int GetChannelOutput(int channel) const noexcept;

    bool GetMuteUnusedChannels() const noexcept { return mMuteUnusedChannels; }
    void SetMuteUnusedChannels(bool mute) noexcept { mMuteUnusedChannels = mute; }

    /** Counts, maps and the mute option; views and reverse lookups are not part of the value. */
    bool operator==(const CProcessorIOMap& other) const noexcept;
    bool operator!=(const CProcessorIOMap& other) const noexcept { return !(*this == other); }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    CStreamView& GetInputStreams() noexcept { return mInputStreams; }
    CStreamView& GetOutputStreams() noexcept { return mOutputStreams; }
    /** One silent stream per used output, for outputs wired to no channel. */
    std::vector<CEmptyStream>& GetSpareOutputStreams() noexcept { return mSpareOutputs; }

private:
    void CopyFrom(const CProcessorIOMap& other);
    void SizeViews();

    int mInputsCount = -1;
    int mOutputsCount = -1;
    std::vector<int> mInputsMap;
    std::vector<int> mOutputsMap;
    bool mMuteUnusedChannels = false;
    std::vector<int> mReverseInputs;
    std::vector<int> mReverseOutputs;
    CStreamView mInputStreams;
    CStreamView mOutputStreams;
    std::vector<CEmptyStream> mSpareOutputs;
};

} // namespace Velmor::Audio::DSP
