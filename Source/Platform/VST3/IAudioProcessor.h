#pragma once

#include "Platform/VST3/FUnknown.h"
#include "Platform/VST3/ProcessTypes.h"

namespace Velmor::Platform::VST3
{

/** The audio part of a component, obtained from it by queryInterface (not a C++ base of it). */
class IAudioProcessor : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                       int32 numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;

protected:
    ~IAudioProcessor() = default;
};

} // namespace Velmor::Platform::VST3
