#pragma once

#include "Platform/VST3/FUnknown.h"

namespace Velmor::Platform::VST3
{

/** The host's side of units and program lists, queried from the component handler. */
class IUnitHandler : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);

    virtual tresult notifyUnitSelection(UnitID unitId) = 0;
    virtual tresult notifyProgramListChange(ProgramListID listId, int32 programIndex) = 0;

protected:
    ~IUnitHandler() = default;
};

} // namespace Velmor::Platform::VST3
