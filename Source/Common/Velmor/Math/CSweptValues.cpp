#include "Velmor/Math/CSweptValues.h"

#include "Velmor/Math/StoredValues.h"
#include "Velmor/Math/SweptHistory.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TDynamicVectorDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TVectorSerializer.h"

namespace Velmor::Math
{
void CSweptValues::SetHistorySize(int size)
{
    const int ringSize = SweptHistory::GetRingSize(size);
    mValues.SetSize(0, true);
    mTimes.SetSize(0, true);
    mValues.SetSize(ringSize, true);
    mTimes.SetSize(ringSize, true);
    for (int i = 0; i < ringSize; ++i)
        mValues[i] = 0.0;
    mMask = ringSize - 1;
    mCurrentIndex = -1;
    mPointsCount = 0;
}

bool CSweptValues::AddPoint(double time, double value)
{
    if (!SweptHistory::Advance(mTimes, mValues.GetCount(), time, mCurrentIndex, mPointsCount, mMask, mPointsPerSecond))
        return false;
    mValues[mCurrentIndex] = value;
    return true;
}

double CSweptValues::Evaluate(double x) const
{
    if (mPointsCount == 0)
        return mDefaultValue;
    if (x >= 0.0)
        return mValues[mCurrentIndex];
    if (mPointsCount == 1)
        return mDefaultValue;
    int i = 0;
    if (!SweptHistory::FindBracket(mTimes, mCurrentIndex, mPointsCount, mMask, mPointsPerSecond, x, i))
        return mDefaultValue;
    const double t = mTimes[mCurrentIndex] + x;
    const double t0 = mTimes[i & mMask];
    const double t1 = mTimes[(i + 1) & mMask];
    const double a = mValues[i & mMask];
    const double b = mValues[(i + 1) & mMask];
    return a + (b - a) * (t - t0) / (t1 - t0);
}

bool CSweptValues::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    bool written = stream.WriteInt("version", 1);
    written = stream.WriteObject("values", Serialization::TVectorSerializer<CRing>(mValues, "value")) && written;
    written = stream.WriteObject("times", Serialization::TVectorSerializer<CRing>(mTimes, "time")) && written;
    written = stream.WriteInt("currentIndex", mCurrentIndex) && written;
    written = stream.WriteInt("mask", mMask) && written;
    written = stream.WriteInt("pointsCount", mPointsCount) && written;
    written = stream.WriteDouble("duration", mDuration) && written;
    written = stream.WriteDouble("pointsPerSecond", mPointsPerSecond) && written;
    written = stream.WriteDouble("defaultValue", mDefaultValue) && written;
    return written;
}

bool CSweptValues::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    const bool partial = stream.GetModeFlag();
    int version = 0;
    bool allRead = stream.ReadInt("version", version);
    CRing values(mValues);
    CRing times(mTimes);
    Serialization::TDynamicVectorDeSerializer<CRing> valuesReader(values, "value");
    Serialization::TDynamicVectorDeSerializer<CRing> timesReader(times, "time");
    allRead = stream.ReadObject("values", valuesReader) && allRead;
    allRead = stream.ReadObject("times", timesReader) && allRead;
    int currentIndex = mCurrentIndex;
    int mask = mMask;
    int pointsCount = mPointsCount;
    double duration = mDuration;
    double pointsPerSecond = mPointsPerSecond;
    double defaultValue = mDefaultValue;
    allRead = ReadIntOrFallBack(stream, "currentIndex", currentIndex, 0) && allRead;
    allRead = ReadIntOrFallBack(stream, "mask", mask, 0) && allRead;
    allRead = ReadIntOrFallBack(stream, "pointsCount", pointsCount, 0) && allRead;
    allRead = ReadDoubleOrFallBack(stream, "duration", duration, 0.0) && allRead;
    allRead = ReadDoubleOrFallBack(stream, "pointsPerSecond", pointsPerSecond, 0.0) && allRead;
    allRead = ReadDoubleOrFallBack(stream, "defaultValue", defaultValue, 0.0) && allRead;

    mDuration = duration;
    if (!SweptHistory::IsConsistent(values.GetCount(), times.GetCount(), mask, currentIndex, pointsCount))
    {
        Discard();
        return false;
    }
    mValues = std::move(values);
    mTimes = std::move(times);
    mCurrentIndex = currentIndex;
    mMask = mask;
    mPointsCount = pointsCount;
    mPointsPerSecond = pointsPerSecond;
    mDefaultValue = defaultValue;
    return allRead || partial;
}

void CSweptValues::Discard()
{
    mValues.SetSize(0, true);
    mTimes.SetSize(0, true);
    mCurrentIndex = 0;
    mMask = 0;
    mPointsCount = 0;
    mDefaultValue = 0.0;
}

namespace
{
[[maybe_unused]] const bool kSweptValuesRegistered = Runtime::RegisterClass<CSweptValues, IFunction>();
} // namespace
} // namespace Velmor::Math
