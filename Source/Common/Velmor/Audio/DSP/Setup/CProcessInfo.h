#pragma once

#include "Velmor/Audio/DSP/Setup/CIOConfiguration.h"
#include "Velmor/Audio/DSP/Setup/IProcessInfo.h"

namespace Velmor::Audio::DSP
{

using CIOConfigurations = CoreUtilities::TDynamicCollection<CIOConfiguration, IIOConfiguration>;

/** A processor's default I/O configuration plus its alternatives. Modules build theirs once in
    their constructor; aggregates and hosting adapters fill theirs through the writable
    accessors. No lock. */
class CProcessInfo : public CIOConfiguration, public virtual IProcessInfo
{
public:
    /** No channels, no busses, no alternatives. */
    CProcessInfo();
    /** A default configuration "Main" as CIOConfiguration's first constructor builds it. */
    CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputInfos = nullptr,
                 const COutputInfo* outputInfos = nullptr);
    /** A default configuration "Main" with the given busses, as CIOConfiguration's second
        constructor builds it. */
    CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputInfos, const COutputInfo* outputInfos,
                 int inputBussesCount, int outputBussesCount, const CBusInfo* inputBusInfos,
                 const CBusInfo* outputBusInfos);
    /** "Main" with channelsCount inputs and outputs, and for a positive count one alternative
        per channel count from 1 to channelsCount. */
    explicit CProcessInfo(int channelsCount);
    CProcessInfo(const CProcessInfo& other);
    explicit CProcessInfo(const IProcessInfo& other);

    CProcessInfo& operator=(const CProcessInfo& other);

    const Containers::IVector<IIOConfiguration>& GetIOConfigurations() const override { return mConfigurations; }
    int GetConfigurationIndex() const override { return mConfigurationIndex; }

    CIOConfigurations& GetConfigurations() noexcept { return mConfigurations; }
    void SetConfigurationIndex(int index) noexcept { mConfigurationIndex = index; }

    /** The default configuration takes the largest input and output counts among the
        alternatives (0 without alternatives), keeping its leading channel infos. */
    void AdoptLargestChannelCounts();
    /** The default configuration takes the busses of the alternative with the most busses (then
        the most channels, then the earliest) for each direction; a direction in which no
        alternative has busses or channels stays as it is. */
    void AdoptLargestBusLayouts();

private:
    CIOConfigurations mConfigurations;
    int mConfigurationIndex = -1;
};

/** The process information CProcessInfo(channelsCount) builds, or with outputs false that of
    CProcessInfo(channelsCount, 0) (a module without outputs), made on its first use and kept
    for the process's life, never changed: modules built alike refer to it instead of holding
    copies. Looked up under a lock. [any thread] */
const CProcessInfo& SharedProcessInfo(int channelsCount, bool outputs = true);

} // namespace Velmor::Audio::DSP
