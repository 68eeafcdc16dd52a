#pragma once

#include "Velmor/DataModel/IConstObjectInfo.h"

namespace Velmor::Audio::DSP
{

/** One input channel of an I/O configuration; its name is the channel's label. */
class IInputInfo : public virtual DataModel::IConstObjectInfo
{};

} // namespace Velmor::Audio::DSP
