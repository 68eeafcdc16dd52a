#pragma once

#include "Platform/VST3/FUnknown.h"

namespace Velmor::Platform::VST3
{

/** Initialization of a plug-in object by its host; terminate drops every host object kept. */
class IPluginBase : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;

protected:
    ~IPluginBase() = default;
};

} // namespace Velmor::Platform::VST3
