#pragma once

#include "Platform/VST3/IPluginFactory2.h"

namespace Velmor::Platform::VST3
{

/** A class factory with UTF-16 class descriptions and a host context (where a Linux host offers
    its run loop). */
class IPluginFactory3 : public IPluginFactory2
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

    virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;

protected:
    ~IPluginFactory3() = default;
};

} // namespace Velmor::Platform::VST3
