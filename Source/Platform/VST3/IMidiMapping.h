#pragma once

#include "Platform/VST3/FUnknown.h"

namespace Velmor::Platform::VST3
{

/** The controller's map from MIDI controllers (0..127, 128 channel pressure, 129 pitch bend) to
    parameters; the host turns those messages into parameter changes through it. */
class IMidiMapping : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);

    virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                ParamID& id) = 0;

protected:
    ~IMidiMapping() = default;
};

} // namespace Velmor::Platform::VST3
