#pragma once

#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectTimeLink.h"

namespace Velmor::DataModel
{

/** The time link between number-valued objects: the destination moves linearly from its value
    when the source changed to the source's value. */
template <class TFrom, class TTo>
class TCaptureNumberTimeLink : public TCaptureObjectTimeLink<TFrom, TTo>
{
public:
    using TCaptureObjectTimeLink<TFrom, TTo>::TCaptureObjectTimeLink;

    double GetStartValue() const noexcept { return mStart; }
    double GetTargetValue() const noexcept { return mTarget; }

protected:
    bool StartAnimation() override
    {
        TFrom* source = this->GetSource();
        TTo* destination = this->GetDestination();
        if (source == nullptr || destination == nullptr)
            return false;
        mStart = destination->GetValue();
        mTarget = source->GetValue();
        return mStart < mTarget || mStart > mTarget; // a NaN is no difference
    }

    bool Step(double t) override
    {
        TTo* destination = this->GetDestination();
        if (destination == nullptr)
            return true;
        if (destination->GetValue() == mTarget)
            return false;
        destination->SetValue(mStart + (mTarget - mStart) * t);
        return destination->GetValue() != mTarget;
    }

private:
    double mStart = 0.0;
    double mTarget = 0.0;
};

} // namespace Velmor::DataModel
