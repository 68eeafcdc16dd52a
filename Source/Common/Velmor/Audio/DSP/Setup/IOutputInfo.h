#pragma once

#include "Velmor/DataModel/IConstObjectInfo.h"

namespace Velmor::Audio::DSP
{

/** One output channel of an I/O configuration; its name is the channel's label. */
class IOutputInfo : public virtual DataModel::IConstObjectInfo
{};

} // namespace Velmor::Audio::DSP
