#pragma once

// What every processor written for a test, benchmark or harness repeats: its product info, a
// process info of N mono channels, and Clone by copy.
#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"

namespace Velmor::Testing
{

template <class Derived>
class TTestProcessor : public Audio::DSP::CBaseCoreDSPFilter
{
public:
    TTestProcessor(const char* maker, const char* name, int channelsCount)
        : mProductInfo(maker, name), mProcessInfo(channelsCount)
    {
    }

    IFilter* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
    const Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override { return mProductInfo; }
    const Audio::DSP::IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }

private:
    Audio::DSP::CFilterProductInfo mProductInfo;
    Audio::DSP::CProcessInfo mProcessInfo;
};

} // namespace Velmor::Testing
