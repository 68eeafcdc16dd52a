#pragma once

#include "Velmor/Containers/IValueVector.h"

namespace Velmor::Audio::DSP
{

/** A fixed number of doubles whose accessors check the index: reads outside give 0, writes
    outside are dropped. Modules keep their output values in one. */
class CParamsValues : public virtual Containers::IValueVector<double>
{
public:
    /** count values copied from source, or 0 without one. */
    explicit CParamsValues(int count = 0, const double* source = nullptr);
    CParamsValues(const CParamsValues& other);
    CParamsValues& operator=(const CParamsValues& other);
    ~CParamsValues() override;

    int GetCount() const override { return mCount; }
    double GetValue(int index) const noexcept override { return index >= 0 && index < mCount ? mValues[index] : 0.0; }
    void SetValue(int index, double value) noexcept override
    {
        if (index >= 0 && index < mCount)
            mValues[index] = value;
    }
    /** The count values themselves (null when there are none), for readers of every value. */
    const double* GetData() const noexcept { return mValues; }

private:
    int mCount = 0;
    double* mValues = nullptr;
};

} // namespace Velmor::Audio::DSP
