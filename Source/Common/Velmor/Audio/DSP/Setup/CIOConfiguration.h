#pragma once

#include "Velmor/Audio/DSP/Setup/CBusInfo.h"
#include "Velmor/Audio/DSP/Setup/CInputInfo.h"
#include "Velmor/Audio/DSP/Setup/COutputInfo.h"
#include "Velmor/Audio/DSP/Setup/IIOConfiguration.h"
#include "Velmor/CoreUtilities/TDynamicCollection.h"
#include "Velmor/DataModel/CObjectInfo.h"

namespace Velmor::Audio::DSP
{

using CInputInfos = CoreUtilities::TDynamicCollection<CInputInfo, IInputInfo>;
using COutputInfos = CoreUtilities::TDynamicCollection<COutputInfo, IOutputInfo>;
using CBusInfos = CoreUtilities::TDynamicCollection<CBusInfo, IBusInfo>;

/** A channel layout: channel infos and busses of both directions. Built once by its owner (a
    processor's constructor, a hosting adapter) and read afterwards; the writable collections
    are for the code that fills a layout. No lock. */
class CIOConfiguration : public DataModel::CObjectInfo, public virtual IIOConfiguration
{
public:
    /** No name, no channels, no busses. */
    CIOConfiguration();
    /** inputsCount "In" and outputsCount "Out" channels, or copies of the given infos (arrays of
        one per channel); one bus "Input" (and "Output") over all channels of a direction that has
        any. A null name is empty. */
    CIOConfiguration(int inputsCount, int outputsCount, const char* name, const CInputInfo* inputInfos = nullptr,
                     const COutputInfo* outputInfos = nullptr);
    /** Channels as above, then the given numbers of busses, copied from the bus infos when given
        and laid out one after the other whatever first channels they held. A direction left with
        channels and no bus gets the implicit "Input" or "Output" bus. */
    CIOConfiguration(int inputsCount, int outputsCount, const char* name, const CInputInfo* inputInfos,
                     const COutputInfo* outputInfos, int inputBussesCount, int outputBussesCount,
                     const CBusInfo* inputBusInfos, const CBusInfo* outputBusInfos);
    CIOConfiguration(const CIOConfiguration& other);
    explicit CIOConfiguration(const IIOConfiguration& other);
    ~CIOConfiguration() override;

    /** Object info, then every item of the four collections. */
    CIOConfiguration& operator=(const CIOConfiguration& other);
    /** The same from any implementation. */
    void CopyConfigurationFrom(const IIOConfiguration& other);

    const Containers::IVector<IInputInfo>& GetInputs() const override { return mInputs; }
    const Containers::IVector<IOutputInfo>& GetOutputs() const override { return mOutputs; }
    const Containers::IVector<IBusInfo>& GetInputBusses() const override { return mInputBusses; }
    const Containers::IVector<IBusInfo>& GetOutputBusses() const override { return mOutputBusses; }

    CInputInfos& GetInputInfos() noexcept { return mInputs; }
    COutputInfos& GetOutputInfos() noexcept { return mOutputs; }
    CBusInfos& GetInputBusInfos() noexcept { return mInputBusses; }
    CBusInfos& GetOutputBusInfos() noexcept { return mOutputBusses; }

private:
    void BuildChannels(int inputsCount, int outputsCount, const CInputInfo* inputInfos, const COutputInfo* outputInfos);
    void AddImplicitBusses();

    CInputInfos mInputs;
    COutputInfos mOutputs;
    CBusInfos mInputBusses;
    CBusInfos mOutputBusses;
};

} // namespace Velmor::Audio::DSP
