#include "Velmor/Audio/DSP/Setup/CBusInfo.h"

namespace Velmor::Audio::DSP
{

CBusInfo& CBusInfo::operator=(const CBusInfo& other)
{
    if (this != &other)
        CopyFrom(static_cast<const IBusInfo&>(other));
    return *this;
}

void CBusInfo::CopyFrom(const IBusInfo& other)
{
    // Numbers are read before the object info changes, in case other is this.
    const int firstChannel = other.GetFirstChannel();
    const int channelsCount = other.GetChannelsCount();
    CObjectInfo::CopyFrom(static_cast<const DataModel::IConstObjectInfo&>(other));
    mFirstChannel = firstChannel;
    mChannelsCount = channelsCount;
}

} // namespace Velmor::Audio::DSP
