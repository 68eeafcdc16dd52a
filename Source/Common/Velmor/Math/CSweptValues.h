#pragma once

#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/Core/Storage/TEqualOperatorCopier.h"
#include "Velmor/Math/IFunction.h"

#include <cstdint>

namespace Velmor::Math
{
/** One number recorded over time in a ring whose size is a power of two, seen as a curve of the
    time offset x: x <= 0 counts back from the newest point (interpolating between points), any
    x >= 0 gives the newest value, and where nothing was recorded the default value shows.
    The owner calls SetHistorySize before recording; one thread at a time. */
class CSweptValues : public IFunction
{
public:
    static constexpr const char* ClassId = "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}";
    using CRing = Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

    CSweptValues() = default;
    CSweptValues(const CSweptValues& other) = default;

    /** Forgets every point and makes a ring of the next power of two (see GetRingSize). */
    void SetHistorySize(int size);
    void SetDuration(double duration) noexcept { mDuration = duration; }
    double GetDuration() const noexcept { return mDuration; }
    void SetDefaultValue(double value) noexcept { mDefaultValue = value; }
    double GetDefaultValue() const noexcept { return mDefaultValue; }
    /** Appends a point; false (nothing changes) when there is no ring yet or the time is not
        after the newest one (equal times and NaN included). */
    bool AddPoint(double time, double value);

    int GetPointsCount() const noexcept { return mPointsCount; }
    int GetRingSize() const noexcept { return mValues.GetCount(); }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const override;
    IFunction* Clone() const override { return new CSweptValues(*this); }
    /** A stored history whose rings, mask or indexes do not fit together is discarded (empty
        history, default 0) and the read fails. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

private:
    void Discard();

    double mDefaultValue = 0.0;
    CRing mValues;
    CRing mTimes;
    std::int32_t mCurrentIndex = -1;
    std::int32_t mMask = 0;
    std::int32_t mPointsCount = 0;
    double mDuration = 0.0;
    double mPointsPerSecond = 0.0;
};
} // namespace Velmor::Math
