/*
 * Builds and copies the array of doubles, sizing the storage first and copying only as many values
 * as the source holds.
 */
#include "Velmor/Audio/DSP/FilterInfo/CDynamicParamsValues.h"

#include <algorithm>

namespace Velmor::Audio::DSP
{

CDynamicParamsValues::CDynamicParamsValues(int count, const double* source)
{
    // A zero or negative count leaves the array empty, and source is not read.
    if (count <= 0)
        return;
    mValues.SetSize(count, false);
    if (source != nullptr)
        std::copy_n(source, count, mValues.GetData());
}

CDynamicParamsValues::CDynamicParamsValues(const CDynamicParamsValues& other)
    : IConstCount(), IConstValueVector<double>(), IValueVector<double>(), mValues(other.mValues)
{
}

CDynamicParamsValues& CDynamicParamsValues::operator=(const CDynamicParamsValues& other)
{
    if (this == &other)
        return *this;
    const int count = other.mValues.GetCount();
    // If the resize reports failure, no values are copied.
    if (mValues.SetSize(count, true) && count > 0)
        std::copy_n(other.mValues.GetData(), count, mValues.GetData());
    return *this;
}

} // namespace Velmor::Audio::DSP
