#pragma once

#include "Platform/VST3/IPluginFactory.h"

namespace Velmor::Platform::VST3
{

/** A class factory that also describes sub-categories, vendor and versions of its classes. */
class IPluginFactory2 : public IPluginFactory
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

protected:
    ~IPluginFactory2() = default;
};

} // namespace Velmor::Platform::VST3
