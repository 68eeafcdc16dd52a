#pragma once

#include "Velmor/Audio/DSP/Setup/IBusInfo.h"
#include "Velmor/DataModel/CObjectInfo.h"

namespace Velmor::Audio::DSP
{

/** The description of one bus. A new one is unnamed, starts at channel 0 and holds no channel.
    The code that lays out busses writes the two numbers with the plain setters, which notify
    nothing. */
class CBusInfo : public DataModel::CObjectInfo, public virtual IBusInfo
{
public:
    explicit CBusInfo(const char* name = nullptr, int firstChannel = 0, int channelsCount = 0,
                      const char* comment = nullptr)
        : CObjectInfo(name, comment), mFirstChannel(firstChannel), mChannelsCount(channelsCount)
    {
    }
    CBusInfo(const CBusInfo& other) = default;
    /** Object info (one notification) and both numbers. */
    CBusInfo& operator=(const CBusInfo& other);

    using CObjectInfo::CopyFrom;
    /** Name, comment and metadata with one notification, then both numbers. */
    virtual void CopyFrom(const IBusInfo& other);

    int GetFirstChannel() const override { return mFirstChannel; }
    int GetChannelsCount() const override { return mChannelsCount; }
    void SetFirstChannel(int firstChannel) noexcept { mFirstChannel = firstChannel; }
    void SetChannelsCount(int channelsCount) noexcept { mChannelsCount = channelsCount; }

private:
    int mFirstChannel = 0;
    int mChannelsCount = 0;
};

} // namespace Velmor::Audio::DSP
