#pragma once

#include "Platform/VST3/VST3Types.h"

namespace Velmor::Platform::VST3
{

/** The root of every VST3 interface: reference counting and interface queries. Interfaces have
    no data and no virtual destructor, so each vtable slot sits where the binary interface puts
    it; objects are destroyed by their last release. */
class FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

    /** On success stores the interface pointer in *obj with one more reference; otherwise stores
        null and answers kNoInterface. */
    virtual tresult queryInterface(const TUID interfaceId, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

protected:
    ~FUnknown() = default;
};

} // namespace Velmor::Platform::VST3
