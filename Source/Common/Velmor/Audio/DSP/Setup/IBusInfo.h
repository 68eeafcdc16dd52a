#pragma once

#include "Velmor/DataModel/IConstObjectInfo.h"

namespace Velmor::Audio::DSP
{

/** A group of consecutive channels of one direction that a host sees as one bus (main,
    side chain). */
class IBusInfo : public virtual DataModel::IConstObjectInfo
{
public:
    /** Index of the bus's first channel among the configuration's channels of its direction. */
    virtual int GetFirstChannel() const = 0;
    virtual int GetChannelsCount() const = 0;
};

} // namespace Velmor::Audio::DSP
