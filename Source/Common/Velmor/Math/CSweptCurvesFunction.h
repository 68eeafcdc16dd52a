#pragma once

#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/Core/Storage/TEqualOperatorCopier.h"
#include "Velmor/Math/IBinaryFunction.h"

#include <cstdint>

namespace Velmor::Math
{
class IFunction;

/** Snapshots of a curve recorded over time, seen as a surface of (time offset x, curve position
    y): the recorded curves are evaluated at y and interpolated in time as CSweptValues does.
    Owns a clone of every recorded curve and its default curve (a constant 0 at first). The owner
    calls SetHistorySize before recording; one thread at a time. */
class CSweptCurvesFunction : public IBinaryFunction
{
public:
    static constexpr const char* ClassId = "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}";
    using CCurvesRing = Core::TDynamicVector<IFunction*, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;
    using CTimesRing = Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

    CSweptCurvesFunction();
    /** Clones the default curve and every recorded curve. */
    CSweptCurvesFunction(const CSweptCurvesFunction& other);
    CSweptCurvesFunction& operator=(const CSweptCurvesFunction&) = delete;
    ~CSweptCurvesFunction() override;

    /** Releases every recorded curve and makes a ring of the next power of two. */
    void SetHistorySize(int size);
    void SetDuration(double duration) noexcept { mDuration = duration; }
    double GetDuration() const noexcept { return mDuration; }
    /** Keeps a clone of the curve; the caller keeps its own. */
    void SetDefaultValue(const IFunction& curve);
    /** Appends a clone of the curve; false (nothing changes) when there is no ring yet or the
        time is not after the newest one. */
    bool AddCurve(double time, const IFunction& curve);

    int GetPointsCount() const noexcept { return mPointsCount; }
    int GetRingSize() const noexcept { return mCurves.GetCount(); }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x, double y) const override;
    IBinaryFunction* Clone() const override { return new CSweptCurvesFunction(*this); }
    /** A stored history whose rings, mask or indexes do not fit together is discarded (empty
        history, constant 0 default) and the read fails. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

private:
    double ValueAt(int position, double y) const;
    void ReleaseCurves(int from);
    void Discard();

    IFunction* mDefaultCurve;
    CCurvesRing mCurves;
    CTimesRing mTimes;
    std::int32_t mCurrentIndex = -1;
    std::int32_t mMask = 0;
    std::int32_t mPointsCount = 0;
    double mDuration = 0.0;
    double mPointsPerSecond = 0.0;
};
} // namespace Velmor::Math
