/*
 * Declares an optional host interface, so a controller has to query for it and cope with a host
 * that does not answer.
 */
#pragma once

#include "Platform/VST3/FUnknown.h"

namespace Velmor::Platform::VST3
{

/** Further host services, queried from the component handler. */
class IComponentHandler2 : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);

    virtual tresult setDirty(TBool state) = 0;
    virtual tresult requestOpenEditor(FIDString name) = 0;
    // Opens a group that finishGroupEdit closes, so the two calls belong in pairs.
    virtual tresult startGroupEdit() = 0;
    virtual tresult finishGroupEdit() = 0;

protected:
    ~IComponentHandler2() = default;
};

} // namespace Velmor::Platform::VST3
