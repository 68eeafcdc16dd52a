#pragma once

#include "Platform/VST3/FUnknown.h"

namespace Velmor::Platform::VST3
{

/** The host's side of a controller: edit gestures and restart requests, on the UI thread. */
class IComponentHandler : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;

protected:
    ~IComponentHandler() = default;
};

} // namespace Velmor::Platform::VST3
