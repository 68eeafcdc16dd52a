/*
 * Keeps a ring of curves, each with a time, and evaluates it as a surface: x is the offset from
 * the newest time and y goes to the curves. AddCurve lets SweptHistory choose the slot and puts a
 * clone there; Evaluate blends the two curves around the wanted time, or uses the default curve
 * where the history has none. Both rings share one index, mask and count, so they are resized
 * together. The object owns its curves and a default curve that must not be null. Reading ends
 * with a consistency check, and a failed check empties the history.
 */
#include "Velmor/Math/CSweptCurvesFunction.h"

#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/StoredValues.h"
#include "Velmor/Math/SweptHistory.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/DataStreamItems.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TDynamicVectorDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TRuntimeDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TVectorSerializer.h"

#include <vector>

namespace Velmor::Math
{
namespace
{
using CCurveReader = Serialization::TRuntimeDeSerializer<IFunction>;

// Writes the curves ring in the list form, each slot as a typed record (null slots as null ones).
class CCurvesWriter final : public Serialization::ISerialize
{
public:
    explicit CCurvesWriter(const CSweptCurvesFunction::CCurvesRing& curves) : mCurves(curves) {}
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        const int count = mCurves.GetCount();
        bool written = stream.WriteInt(Serialization::GetListCountName("value").c_str(), count);
        for (int i = 0; i < count; ++i)
        {
            const Serialization::CTypeSerializer record(mCurves[i]);
            // The write stands before the test of written, so one failed item does not keep the
            // later ones from being written.
            written = stream.WriteObject(Serialization::GetListItemName("value", i).c_str(), record) && written;
        }
        return written;
    }

private:
    const CSweptCurvesFunction::CCurvesRing& mCurves;
};

// Reads the curves list into one typed reader per stored slot, each starting from the current
// curve of its slot. The stored count is checked before any reader is made, and a count above the
// ring's size must have its last item, read first, so that a huge count costs at most one read.
// On a complete stream the reading stops at the first such new slot that fails. The readers hold
// the slots read so far, in order; the owner keeps or releases what they made.
class CCurvesListReader final : public Serialization::IDeSerialize
{
public:
    CCurvesListReader(const CSweptCurvesFunction::CCurvesRing& curves, std::vector<CCurveReader>& readers)
        : mCurves(curves), mReaders(readers)
    {
    }
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        const bool partial = stream.GetModeFlag();
        const int size = mCurves.GetCount();
        // Starts at the current size, so a partial stream without a count leaves the ring's length
        // alone.
        int count = size;
        if (!stream.ReadInt(Serialization::GetListCountName("value").c_str(), count) && !partial)
            return false;
        if (count < 0 || count > SweptHistory::MaxRingSize)
            return false;
        // With 4 slots and a stored count of 6, item 5 is read here first. The loop then reads
        // items 0 to 3 over the current curves and item 4 from nothing, and appends this one at
        // the end.
        CCurveReader last;
        if (count > size && !stream.ReadObject(Serialization::GetListItemName("value", count - 1).c_str(), last))
        {
            delete last.Get();
            return false;
        }
        bool all = true;
        for (int i = 0; i < count; ++i)
        {
            if (i == count - 1 && count > size)
            {
                mReaders.push_back(last);
                break;
            }
            CCurveReader reader;
            if (i < size)
                reader.Set(mCurves[i]);
            const bool itemRead = stream.ReadObject(Serialization::GetListItemName("value", i).c_str(), reader);
            if (!itemRead && i >= size && !partial)
            {
                delete reader.Get();
                // This item is not in mReaders yet, so the owner could not release it.
                delete last.Get();
                return false;
            }
            mReaders.push_back(reader);
            // A failed item in an existing slot does not end the loop; it is remembered here and
            // fails a complete stream at the end.
            all = itemRead && all;
        }
        read = all || partial;
        return read;
    }
    // Stays false when the reading stopped early or never began, so that the owner does not take
    // over an unfinished list.
    bool read = false;

private:
    const CSweptCurvesFunction::CCurvesRing& mCurves;
    std::vector<CCurveReader>& mReaders;
};
} // namespace

CSweptCurvesFunction::CSweptCurvesFunction() : mDefaultCurve(new CConstantFunction(0.0))
{
}

CSweptCurvesFunction::CSweptCurvesFunction(const CSweptCurvesFunction& other)
    : mDefaultCurve(other.mDefaultCurve->Clone()),
      mTimes(other.mTimes),
      mCurrentIndex(other.mCurrentIndex),
      mMask(other.mMask),
      mPointsCount(other.mPointsCount),
      mDuration(other.mDuration),
      mPointsPerSecond(other.mPointsPerSecond)
{
    // Each object deletes its own curves, so the slots are cloned one by one; null slots stay
    // null.
    const int count = other.mCurves.GetCount();
    mCurves.SetSize(count, true);
    for (int i = 0; i < count; ++i)
        mCurves[i] = other.mCurves[i] != nullptr ? other.mCurves[i]->Clone() : nullptr;
}

CSweptCurvesFunction::~CSweptCurvesFunction()
{
    ReleaseCurves(0);
    delete mDefaultCurve;
}

// Frees the curves from the given slot to the end and nulls the slots, so that releasing twice
// does no harm. The ring keeps its size.
void CSweptCurvesFunction::ReleaseCurves(int from)
{
    for (int i = from; i < mCurves.GetCount(); ++i)
    {
        delete mCurves[i];
        mCurves[i] = nullptr;
    }
}

void CSweptCurvesFunction::SetHistorySize(int size)
{
    const int ringSize = SweptHistory::GetRingSize(size);
    ReleaseCurves(0);
    mCurves.SetSize(0, true);
    mTimes.SetSize(0, true);
    mCurves.SetSize(ringSize, true);
    mTimes.SetSize(ringSize, true);
    // AddCurve and ReleaseCurves delete whatever a slot holds, so each slot must start as null.
    for (int i = 0; i < ringSize; ++i)
        mCurves[i] = nullptr;
    mMask = ringSize - 1;
    // With no points, Evaluate returns the default curve before it would use index -1.
    mCurrentIndex = -1;
    mPointsCount = 0;
}

void CSweptCurvesFunction::SetDefaultValue(const IFunction& curve)
{
    // Cloned before the delete, since the argument may be the present default curve itself.
    IFunction* clone = curve.Clone();
    delete mDefaultCurve;
    mDefaultCurve = clone;
}

bool CSweptCurvesFunction::AddCurve(double time, const IFunction& curve)
{
    if (!SweptHistory::Advance(mTimes, mCurves.GetCount(), time, mCurrentIndex, mPointsCount, mMask, mPointsPerSecond))
        return false;
    // Once the ring has gone round, the slot Advance chose still holds an older curve, which is
    // freed here. A rejected time never gets this far.
    delete mCurves[mCurrentIndex];
    mCurves[mCurrentIndex] = curve.Clone();
    return true;
}

// Wraps the position into the ring: with mask 7, position 8 is slot 0. An empty slot counts as the
// default curve.
double CSweptCurvesFunction::ValueAt(int position, double y) const
{
    const IFunction* curve = mCurves[position & mMask];
    return curve != nullptr ? curve->Evaluate(y) : mDefaultCurve->Evaluate(y);
}

double CSweptCurvesFunction::Evaluate(double x, double y) const
{
    if (mPointsCount == 0)
        return mDefaultCurve->Evaluate(y);
    // Offset 0 is the newest curve, and it also serves every later x; nothing is extrapolated.
    if (x >= 0.0)
        return ValueAt(mCurrentIndex, y);
    // A single point has no neighbour to blend with, so earlier times get the default curve.
    if (mPointsCount == 1)
        return mDefaultCurve->Evaluate(y);
    int i = 0;
    if (!SweptHistory::FindBracket(mTimes, mCurrentIndex, mPointsCount, mMask, mPointsPerSecond, x, i))
        return mDefaultCurve->Evaluate(y);
    // With newest time 2.0 and x -0.75, t is 1.25. Between t0 1.0 with value 10 and t1 2.0 with
    // value 20 the result is 10 + 10 * 0.25 / 1.0 = 12.5.
    const double t = mTimes[mCurrentIndex] + x;
    const double t0 = mTimes[i & mMask];
    const double t1 = mTimes[(i + 1) & mMask];
    const double a = ValueAt(i, y);
    const double b = ValueAt(i + 1, y);
    return a + (b - a) * (t - t0) / (t1 - t0);
}

bool CSweptCurvesFunction::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    bool written = stream.WriteInt("version", 1);
    written = stream.WriteObject("values", CCurvesWriter(mCurves)) && written;
    written = stream.WriteObject("times", Serialization::TVectorSerializer<CTimesRing>(mTimes, "time")) && written;
    written = stream.WriteInt("currentIndex", mCurrentIndex) && written;
    written = stream.WriteInt("mask", mMask) && written;
    written = stream.WriteInt("pointsCount", mPointsCount) && written;
    written = stream.WriteDouble("duration", mDuration) && written;
    written = stream.WriteDouble("pointsPerSecond", mPointsPerSecond) && written;
    written = stream.WriteObject("defaultValue", Serialization::CTypeSerializer(mDefaultCurve)) && written;
    return written;
}

bool CSweptCurvesFunction::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    const bool partial = stream.GetModeFlag();
    int version = 0;
    // The version does not steer the reading, and a missing one is no failure.
    static_cast<void>(stream.ReadInt("version", version));

    // Each reader starts from the slot's curve, so a stored curve of the same class is read in
    // place; curves of another class are created and replace the slot's curve below.
    const int oldCount = mCurves.GetCount();
    std::vector<CCurveReader> readers;
    CCurvesListReader curvesReader(mCurves, readers);
    const bool curvesRead = stream.ReadObject("values", curvesReader) && curvesReader.read;
    if (curvesRead)
    {
        const int newCount = static_cast<int>(readers.size());
        // Surplus curves must be freed before SetSize drops the slots that point to them.
        if (newCount < oldCount)
            ReleaseCurves(newCount);
        mCurves.SetSize(newCount, true);
        for (int i = 0; i < newCount; ++i)
        {
            IFunction* read = readers[static_cast<std::size_t>(i)].Get();
            // A slot gained by growth has no curve to free. An existing slot frees its curve only
            // if the reader made another one, not if it read in place.
            if (i >= oldCount)
                mCurves[i] = read;
            else if (read != nullptr && read != mCurves[i])
            {
                delete mCurves[i];
                mCurves[i] = read;
            }
        }
    }
    else
    {
        for (std::size_t i = 0; i < readers.size(); ++i)
        {
            IFunction* read = readers[i].Get();
            // Curves made by the readers have no other owner once the list is refused. One that
            // still sits in its slot belongs to the ring and stays.
            if (read != nullptr && (static_cast<int>(i) >= oldCount || read != mCurves[static_cast<int>(i)]))
                delete read;
        }
    }
    bool allRead = curvesRead;

    Serialization::TDynamicVectorDeSerializer<CTimesRing> timesReader(mTimes, "time");
    const bool timesRead = stream.ReadObject("times", timesReader);
    if (!timesRead && !partial)
        mTimes.SetSize(0, true);
    allRead = timesRead && allRead;

    // The index, mask and count go into locals first, because ValueAt and Evaluate rely on them
    // matching the rings; the members take them only after the check below.
    int currentIndex = mCurrentIndex;
    int mask = mMask;
    int pointsCount = mPointsCount;
    allRead = ReadIntOrFallBack(stream, "currentIndex", currentIndex, 0) && allRead;
    allRead = ReadIntOrFallBack(stream, "mask", mask, 0) && allRead;
    allRead = ReadIntOrFallBack(stream, "pointsCount", pointsCount, 0) && allRead;
    allRead = ReadDoubleOrFallBack(stream, "duration", mDuration, 0.0) && allRead;
    allRead = ReadDoubleOrFallBack(stream, "pointsPerSecond", mPointsPerSecond, 0.0) && allRead;

    CCurveReader defaultReader(&mDefaultCurve);
    IFunction* const oldDefault = mDefaultCurve;
    const bool defaultRead = stream.ReadObject("defaultValue", defaultReader);
    // The reader writes its result straight into mDefaultCurve, so the old pointer is needed to
    // free or restore the curve. A null result becomes a zero curve on a complete stream, while a
    // partial one gets the old curve back.
    if (mDefaultCurve != oldDefault)
    {
        if (mDefaultCurve != nullptr)
            delete oldDefault;
        else if (!partial)
        {
            delete oldDefault;
            mDefaultCurve = new CConstantFunction(0.0);
        }
        else
            mDefaultCurve = oldDefault;
    }
    else if (!defaultRead && !partial)
    {
        // The failed read may have changed the curve in place, so a complete stream starts again
        // from a zero curve.
        delete mDefaultCurve;
        mDefaultCurve = new CConstantFunction(0.0);
    }
    allRead = defaultRead && allRead;

    // Applies to partial streams too: their kept values must still fit the rings that were read.
    if (!SweptHistory::IsConsistent(mCurves.GetCount(), mTimes.GetCount(), mask, currentIndex, pointsCount))
    {
        Discard();
        return false;
    }
    mCurrentIndex = currentIndex;
    mMask = mask;
    mPointsCount = pointsCount;
    // A partial stream succeeds even with absent values, provided the combined state is
    // consistent.
    return allRead || partial;
}

// Leaves an empty history with a zero default curve, so Evaluate returns 0 for every x and y.
void CSweptCurvesFunction::Discard()
{
    ReleaseCurves(0);
    mCurves.SetSize(0, true);
    mTimes.SetSize(0, true);
    mCurrentIndex = 0;
    mMask = 0;
    mPointsCount = 0;
    delete mDefaultCurve;
    mDefaultCurve = new CConstantFunction(0.0);
}

namespace
{
// The constant exists for the side effect of its initialiser, which makes the class known under
// IBinaryFunction.
[[maybe_unused]] const bool kSweptCurvesRegistered = Runtime::RegisterClass<CSweptCurvesFunction, IBinaryFunction>();
} // namespace
} // namespace Velmor::Math
