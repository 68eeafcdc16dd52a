#pragma once

#include "Platform/VST3/FUnknown.h"
#include "Platform/VST3/PluginFactoryInfo.h"

namespace Velmor::Platform::VST3
{

/** A module's class factory. cid and iid of createInstance are raw 16-byte identifiers. */
class IPluginFactory : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    virtual tresult createInstance(FIDString cid, FIDString interfaceId, void** obj) = 0;

protected:
    ~IPluginFactory() = default;
};

} // namespace Velmor::Platform::VST3
