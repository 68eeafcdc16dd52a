#pragma once

#include "Velmor/Audio/DSP/Setup/IInputInfo.h"
#include "Velmor/DataModel/CObjectInfo.h"

namespace Velmor::Audio::DSP
{

/** The description of one input channel; a new one is named "In". */
class CInputInfo : public DataModel::CObjectInfo, public virtual IInputInfo
{
public:
    explicit CInputInfo(const char* name = "In", const char* comment = nullptr) : CObjectInfo(name, comment) {}
    CInputInfo(const CInputInfo& other) = default;
    CInputInfo& operator=(const CInputInfo& other) = default;
};

} // namespace Velmor::Audio::DSP
