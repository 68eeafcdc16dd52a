#pragma once

#include "Velmor/Audio/DSP/Setup/IOutputInfo.h"
#include "Velmor/DataModel/CObjectInfo.h"

namespace Velmor::Audio::DSP
{

/** The description of one output channel; a new one is named "Out". */
class COutputInfo : public DataModel::CObjectInfo, public virtual IOutputInfo
{
public:
    explicit COutputInfo(const char* name = "Out", const char* comment = nullptr) : CObjectInfo(name, comment) {}
    COutputInfo(const COutputInfo& other) = default;
    COutputInfo& operator=(const COutputInfo& other) = default;
};

} // namespace Velmor::Audio::DSP
