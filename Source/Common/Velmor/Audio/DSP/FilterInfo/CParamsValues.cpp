/*
 * Owns a heap array of doubles behind the checked accessors. Both ways of copying end in the one
 * allocating constructor, so an object frees only its own array.
 */
#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"

#include <algorithm>
#include <utility>

namespace Velmor::Audio::DSP
{

CParamsValues::CParamsValues(int count, const double* source) : mCount(count > 0 ? count : 0)
{
    if (mCount == 0)
        return;
    mValues = new double[static_cast<std::size_t>(mCount)]();
    if (source != nullptr)
        std::copy_n(source, mCount, mValues);
}

CParamsValues::CParamsValues(const CParamsValues& other) : CParamsValues(other.mCount, other.mValues)
{
}

CParamsValues& CParamsValues::operator=(const CParamsValues& other)
{
    if (this != &other)
    {
        // Allocating before the swap leaves this object unchanged if new throws; copy then frees
        // the old array.
        CParamsValues copy(other);
        std::swap(mCount, copy.mCount);
        std::swap(mValues, copy.mValues);
    }
    return *this;
}

CParamsValues::~CParamsValues()
{
    delete[] mValues;
}

} // namespace Velmor::Audio::DSP
