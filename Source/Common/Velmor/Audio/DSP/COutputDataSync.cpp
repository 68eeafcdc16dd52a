#include "Velmor/Audio/DSP/COutputDataSync.h"

namespace Velmor::Audio::DSP
{

void COutputDataSync::SetRefreshRate(double rate) noexcept
{
    mRefreshRate = rate;
    UpdatePeriod();
}

void COutputDataSync::SetSampleRate(double sampleRate) noexcept
{
    mSampleRate = sampleRate;
    UpdatePeriod();
    mCounter = mPeriod;
}

void COutputDataSync::UpdatePeriod() noexcept
{
    // A negative or zero rate would divide by zero; such a sync is always due.
    mPeriod = mRefreshRate > 0.0 && mSampleRate > 0.0 ? static_cast<long long>(mSampleRate / mRefreshRate) : 0;
}

} // namespace Velmor::Audio::DSP
