#pragma once

#include "Velmor/Containers/IVector.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::Audio::DSP
{
class IIOConfiguration;
class IProcessInfo;
struct CProcessContext;
struct CProcessSetup;
} // namespace Velmor::Audio::DSP

namespace Velmor::Audio::Plugin
{

/** A hosted plug-in's audio processor as the hosting code drives it. Setup and Process never
    overlap (the implementations say who keeps them apart); Setup leaves it started. */
class IAudioProcessor
{
public:
    virtual const DSP::IProcessInfo& GetProcessInfo() const = 0;
    /** The configuration chosen by the last Setup, else the default one. */
    virtual const DSP::IIOConfiguration& GetCurrentIOConfiguration() const = 0;
    /** -1: infinite or unknown; 0: none. */
    virtual int GetTailSamples() = 0;
    virtual int GetLatencySamples() = 0;
    /** A maximum block size below 1 is stored as given (0 when negative) and 1024 is used. */
    virtual void Setup(const DSP::CProcessSetup& setup, double sampleRate) = 0;
    /** Idempotent. */
    virtual void Start() = 0;
    virtual int Process(const DSP::CProcessContext& context) = 0;
    /** Idempotent. */
    virtual void Stop() = 0;
    /** Raises the bypass-changed event on a change, on the calling thread. */
    virtual void SetBypass(bool bypass) = 0;
    virtual bool IsBypassed() const = 0;
    /** Null when the plug-in performs its bypass itself without telling. */
    virtual Core::IEventProvider* GetBypassChangedEvent() = 0;
    /** The plug-in's parameters as model parameters, in its own order; both forms answer the
        same objects, which live as long as the processor. */
    virtual Containers::IVector<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>>&
    GetParams() = 0;
    virtual const Containers::IVector<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>>&
    GetParams() const = 0;
    virtual int GetParamsCount() const = 0;
    /** The value in the parameter's own range; an index outside the parameters is ignored. */
    virtual void SetParamValue(int index, double value) = 0;
    virtual double GetParamValue(int index) const = 0;
    virtual ~IAudioProcessor() = default;
};

} // namespace Velmor::Audio::Plugin
