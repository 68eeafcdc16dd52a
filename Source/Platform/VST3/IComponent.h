/*
 * Declares the abstract interface through which a host sets up, activates and saves the processing
 * part of a plug-in. Host and plug-in are built separately, so the order and signatures of the
 * virtual methods are a binary contract.
 */
#pragma once

#include "Platform/VST3/ComponentTypes.h"
#include "Platform/VST3/IPluginBase.h"

namespace Velmor::Platform::VST3
{

class IBStream;

/** The processing part of a plug-in: its buses, activation and state. */
class IComponent : public IPluginBase
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
    // index counts from 0 within one pair of media type and direction, below getBusCount for that
    // same pair.
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;

protected:
    // Protected and non-virtual: deleting through this interface does not compile, and no
    // destructor entry joins the method table.
    ~IComponent() = default;
};

} // namespace Velmor::Platform::VST3
