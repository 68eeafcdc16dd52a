/*
 * Declares the interface through which a host browses a controller's units and program lists. The
 * host walks units and lists by index, takes the identifiers from the filled records, and passes
 * those identifiers to the other calls.
 */
#pragma once

#include "Platform/VST3/ControllerTypes.h"
#include "Platform/VST3/FUnknown.h"

namespace Velmor::Platform::VST3
{

class IBStream;

/** The units (parameter groups) and program lists of a controller. */
class IUnitInfo : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

    virtual int32 getUnitCount() = 0;
    virtual tresult getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 getProgramListCount() = 0;
    // listIndex is a position below getProgramListCount, not a ProgramListID; the program queries
    // below take the identifier instead.
    virtual tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                   String128 attributeValue) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch, String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unitId) = 0;
    virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel, UnitID& unitId) = 0;
    // The first argument carries either a program list's or a unit's identifier, so an
    // implementation must settle which one is meant before it reads the stream.
    virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;

protected:
    ~IUnitInfo() = default;
};

} // namespace Velmor::Platform::VST3
