/*
 * Stores the wiring of a processor's inputs and outputs to channels, as one forward map per
 * direction from index to channel and one reverse lookup from channel to index. The setters change
 * the forward map and then rebuild the reverse lookup from it, so the forward map is the one that
 * counts. A change of a count also resizes the stream views and spare outputs. Saving writes the
 * counts, the forward maps and the mute option; loading reads them, limits their values and
 * derives the reverse lookups anew.
 */
#include "Velmor/Audio/DSP/Setup/CProcessorIOMap.h"

#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <algorithm>
#include <string>

namespace Velmor::Audio::DSP
{

namespace
{

// Fills the reverse lookup with -1, then names for each channel the (highest) index using it.
void RebuildReverse(std::vector<int>& reverse, const std::vector<int>& map, int count)
{
    std::fill(reverse.begin(), reverse.end(), -1);
    // Only the first count entries are in use, and a negative count uses none. Map {1, 1, -1} with
    // count 3 and a lookup of 2 entries gives {-1, 1}: the later input overwrites the earlier one.
    const int used = std::min(count, static_cast<int>(map.size()));
    for (int i = 0; i < used; ++i)
    {
        const int channel = map[i];
        // Channels past the end are skipped, as the lookup is not grown here; callers size it
        // first.
        if (channel >= 0 && channel < static_cast<int>(reverse.size()))
            reverse[channel] = i;
    }
}

void SetCount(int& current, int count, std::vector<int>& map, std::vector<int>& reverse)
{
    if (count == current)
        return;
    const int previous = current;
    current = count;
    map.resize(count < 0 ? 0 : count, -1);
    // Leaving the automatic state starts with straight wiring: from -1 to 3 both map and reverse
    // become {0, 1, 2}. Between set counts the existing wiring is kept and added entries are -1,
    // so going from 2 to 3 turns {0, 1} into {0, 1, -1}. A negative count clears the map, so its
    // wiring does not come back later.
    if (previous < 0)
    {
        for (int i = 0; i < static_cast<int>(map.size()); ++i)
            map[i] = i;
        reverse.resize(map.size(), 0);
        for (int i = 0; i < static_cast<int>(reverse.size()); ++i)
            reverse[i] = i;
    }
    else
    {
        RebuildReverse(reverse, map, current);
    }
}

int GetChannel(int count, const std::vector<int>& map, int index) noexcept
{
    // A stored map may hold more entries than inputs in use: those read nothing.
    if (count < 0 || index < 0 || index >= count || index >= static_cast<int>(map.size()))
        return -1;
    return map[index];
}

void SetChannel(int count, std::vector<int>& map, std::vector<int>& reverse, int index, int channel)
{
    // The limit is the length of the map, so a call made while the count is automatic does
    // nothing; the count has to be set first.
    if (index < 0 || index >= static_cast<int>(map.size()))
        return;
    map[index] = channel;
    // The lookup must grow before the rebuild, which would otherwise drop the new channel. Moving
    // input 1 of {0, 1} to channel 5 gives map {0, 5} and reverse {0, -1, -1, -1, -1, 1}.
    if (channel >= static_cast<int>(reverse.size()))
        reverse.resize(static_cast<size_t>(channel) + 1, -1);
    // A full rebuild is needed because another input may still read the channel this one has left,
    // and the lookup then has to name that input.
    RebuildReverse(reverse, map, count);
}

int Reverse(const std::vector<int>& reverse, int channel) noexcept
{
    return channel >= 0 && channel < static_cast<int>(reverse.size()) ? reverse[channel] : -1;
}

// Bounds what a stored map may ask for before anything is allocated.
constexpr int kMaxMapLength = 4096;

/** A list of ints written as <item>Count and <item>0, <item>1, ... */
class CIntListSerializer final : public Serialization::ISerializable
{
public:
    // Keeps a reference to the list, so the list must outlive the serializer. With item name "in",
    // {3, 1} is written as inCount 2, in0 3 and in1 1.
    CIntListSerializer(std::vector<int>& list, const char* itemName) : mList(list), mItemName(itemName) {}

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt((mItemName + "Count").c_str(), static_cast<int>(mList.size()));
        // The write stands before the && so that it is still attempted after an earlier one
        // failed.
        for (size_t i = 0; i < mList.size(); ++i)
            ok = stream.WriteInt((mItemName + std::to_string(i)).c_str(), mList[i]) && ok;
        return ok;
    }

    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        int length = 0;
        // If the length is absent, a stream with its mode flag set leaves the list at its present
        // length and goes on to the items; otherwise the read fails.
        if (stream.ReadInt((mItemName + "Count").c_str(), length))
        {
            if (length < 0 || length > kMaxMapLength)
                return false;
            mList.resize(static_cast<size_t>(length), 0);
        }
        else if (!stream.GetModeFlag())
        {
            return false;
        }
        bool ok = true;
        for (size_t i = 0; i < mList.size(); ++i)
            if (!stream.ReadInt((mItemName + std::to_string(i)).c_str(), mList[i]))
                ok = false;
        return ok || stream.GetModeFlag();
    }

private:
    std::vector<int>& mList;
    std::string mItemName;
};

// The length a reverse lookup needs to hold every channel in use: {0, 5} with count 2 needs 6,
// while with count 1 it needs 1. It is 0 when nothing is wired or the count is negative.
int ReverseLength(const std::vector<int>& map, int count)
{
    int largest = -1;
    const int used = std::min(count, static_cast<int>(map.size()));
    for (int i = 0; i < used; ++i)
        largest = std::max(largest, map[i]);
    return largest + 1;
}

} // namespace

CProcessorIOMap::CProcessorIOMap(const CProcessorIOMap& other)
{
    CopyFrom(other);
}

CProcessorIOMap& CProcessorIOMap::operator=(const CProcessorIOMap& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void CProcessorIOMap::CopyFrom(const CProcessorIOMap& other)
{
    mInputsCount = other.mInputsCount;
    mOutputsCount = other.mOutputsCount;
    mInputsMap = other.mInputsMap;
    mOutputsMap = other.mOutputsMap;
    mMuteUnusedChannels = other.mMuteUnusedChannels;
    mReverseInputs = other.mReverseInputs;
    mReverseOutputs = other.mReverseOutputs;
    // The views are only sized to the copied counts; the streams the other map's views refer to
    // are not taken over.
    SizeViews();
}

// Has to run after every change of a count, so that views and spare outputs match it. An automatic
// count gives them length 0.
void CProcessorIOMap::SizeViews()
{
    mInputStreams.SetSize(mInputsCount < 0 ? 0 : mInputsCount, true);
    const int outputs = mOutputsCount < 0 ? 0 : mOutputsCount;
    mOutputStreams.SetSize(outputs, true);
    mSpareOutputs.resize(static_cast<size_t>(outputs));
}

void CProcessorIOMap::SetInputsCount(int count)
{
    if (count == mInputsCount)
        return;
    SetCount(mInputsCount, count, mInputsMap, mReverseInputs);
    SizeViews();
}

void CProcessorIOMap::SetOutputsCount(int count)
{
    if (count == mOutputsCount)
        return;
    SetCount(mOutputsCount, count, mOutputsMap, mReverseOutputs);
    SizeViews();
}

int CProcessorIOMap::GetInputChannel(int input) const noexcept
{
    return GetChannel(mInputsCount, mInputsMap, input);
}

int CProcessorIOMap::GetOutputChannel(int output) const noexcept
{
    return GetChannel(mOutputsCount, mOutputsMap, output);
}

void CProcessorIOMap::SetInputChannel(int input, int channel)
{
    SetChannel(mInputsCount, mInputsMap, mReverseInputs, input, channel);
}

void CProcessorIOMap::SetOutputChannel(int output, int channel)
{
    SetChannel(mOutputsCount, mOutputsMap, mReverseOutputs, output, channel);
}

int CProcessorIOMap::GetChannelInput(int channel) const noexcept
{
    return Reverse(mReverseInputs, channel);
}

int CProcessorIOMap::GetChannelOutput(int channel) const noexcept
{
    return Reverse(mReverseOutputs, channel);
}

bool CProcessorIOMap::operator==(const CProcessorIOMap& other) const noexcept
{
    // Maps are compared in full, including stored entries beyond the count, so two maps with the
    // same wiring in use can still differ.
    return mInputsCount == other.mInputsCount && mOutputsCount == other.mOutputsCount &&
           mInputsMap == other.mInputsMap && mOutputsMap == other.mOutputsMap &&
           mMuteUnusedChannels == other.mMuteUnusedChannels;
}

bool CProcessorIOMap::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("inputsCount", mInputsCount);
    ok = stream.WriteInt("outputsCount", mOutputsCount) && ok;
    // The list serializer serves both directions and so takes a non-const list; its SerializeTo
    // only reads it.
    auto& self = const_cast<CProcessorIOMap&>(*this);
    if (mInputsCount >= 0)
        ok = stream.WriteObject("inputsMap", CIntListSerializer(self.mInputsMap, "in")) && ok;
    if (mOutputsCount >= 0)
        ok = stream.WriteObject("outputsMap", CIntListSerializer(self.mOutputsMap, "out")) && ok;
    ok = stream.WriteBool("muteUnusedChannels", mMuteUnusedChannels) && ok;
    return ok;
}

bool CProcessorIOMap::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    int inputs = mInputsCount;
    // Limited before SizeViews allocates from it: -7 becomes -1 and 9000 becomes 4096.
    if (stream.ReadInt("inputsCount", inputs))
        mInputsCount = std::clamp(inputs, -1, kMaxMapLength);
    int outputs = mOutputsCount;
    bool ok = stream.ReadInt("outputsCount", outputs);
    if (ok)
        mOutputsCount = std::clamp(outputs, -1, kMaxMapLength);
    SizeViews();

    // Mirrors SerializeTo, which writes a map only for a count that is set. The stored length may
    // differ from the count; GetChannel answers -1 for inputs without an entry.
    if (mInputsCount >= 0)
    {
        CIntListSerializer list(mInputsMap, "in");
        ok = stream.ReadObject("inputsMap", list) && ok;
    }
    else
    {
        mInputsMap.clear();
    }
    if (mOutputsCount >= 0)
    {
        CIntListSerializer list(mOutputsMap, "out");
        ok = stream.ReadObject("outputsMap", list) && ok;
    }
    else
    {
        mOutputsMap.clear();
    }
    // Channels beyond any real device are refused so the reverse lookups stay small.
    for (std::vector<int>* map : {&mInputsMap, &mOutputsMap})
        for (int& channel : *map)
            if (channel < -1 || channel >= kMaxMapLength)
                channel = -1;
    // Comes after the channels were limited, since the highest channel in use decides the length.
    // Both lookups must have their length before RebuildReverse fills them.
    mReverseInputs.assign(static_cast<size_t>(ReverseLength(mInputsMap, mInputsCount)), -1);
    mReverseOutputs.assign(static_cast<size_t>(ReverseLength(mOutputsMap, mOutputsCount)), -1);
    RebuildReverse(mReverseInputs, mInputsMap, mInputsCount);
    RebuildReverse(mReverseOutputs, mOutputsMap, mOutputsCount);

    bool mute = false;
    // If the option is absent, the mode flag decides: set, the present value stays; otherwise it
    // becomes false.
    if (stream.ReadBool("muteUnusedChannels", mute))
        mMuteUnusedChannels = mute;
    else if (!stream.GetModeFlag())
        mMuteUnusedChannels = false;
    return ok || stream.GetModeFlag();
}

} // namespace Velmor::Audio::DSP
