#pragma once

#include "Velmor/Math/FunctionParts.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cmath>

namespace Velmor::Math
{
/** Chooses between two parts of interface I by the value of a third: the formula call
    if(condition, value if true, value if false). A condition of 0 or NaN counts as false. The
    parts are never null and are all owned or all borrowed. Stored as the typed records "func1"
    (condition), "func2" and "func3". */
template <class I>
class TIfFunction : public I
{
public:
    TIfFunction(I* condition, I* valueIfTrue, I* valueIfFalse, bool ownsParts) noexcept
        : mCondition(condition), mValueIfTrue(valueIfTrue), mValueIfFalse(valueIfFalse), mOwnsParts(ownsParts ? 1 : 0)
    {
    }
    TIfFunction(const TIfFunction&) = delete;
    TIfFunction& operator=(const TIfFunction&) = delete;
    ~TIfFunction() override
    {
        if (mOwnsParts != 1)
            return;
        delete mCondition;
        delete mValueIfTrue;
        delete mValueIfFalse;
    }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        const bool condition = stream.WriteObject("func1", Serialization::CTypeSerializer(mCondition));
        const bool valueIfTrue = stream.WriteObject("func2", Serialization::CTypeSerializer(mValueIfTrue));
        const bool valueIfFalse = stream.WriteObject("func3", Serialization::CTypeSerializer(mValueIfFalse));
        return condition && valueIfTrue && valueIfFalse;
    }

    /** Always leaves three parts, owned: a part that cannot be read gets the default part unless
        the stream's mode flag keeps it. True when all three were read, else the mode flag. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        const bool modeFlag = stream.GetModeFlag();
        if (mOwnsParts != 1 && modeFlag)
        {
            mCondition = mCondition->Clone();
            mValueIfTrue = mValueIfTrue->Clone();
            mValueIfFalse = mValueIfFalse->Clone();
            mOwnsParts = 1;
        }
        const bool owned = mOwnsParts == 1;
        const auto makeDefault = [this] { return CreateDefaultItem(); };
        const bool condition = ReadOwnedPart(stream, "func1", mCondition, owned, makeDefault);
        const bool valueIfTrue = ReadOwnedPart(stream, "func2", mValueIfTrue, owned, makeDefault);
        const bool valueIfFalse = ReadOwnedPart(stream, "func3", mValueIfFalse, owned, makeDefault);
        mOwnsParts = 1;
        return (condition && valueIfTrue && valueIfFalse) || modeFlag;
    }

    /** A new default part that the caller owns. */
    virtual I* CreateDefaultItem() const = 0;

    I* GetCondition() const noexcept { return mCondition; }
    I* GetValueIfTrue() const noexcept { return mValueIfTrue; }
    I* GetValueIfFalse() const noexcept { return mValueIfFalse; }
    bool OwnsParts() const noexcept { return mOwnsParts == 1; }

protected:
    static bool IsTrue(double condition) noexcept { return condition != 0.0 && !std::isnan(condition); }

    I* mCondition;
    I* mValueIfTrue;
    I* mValueIfFalse;

private:
    int mOwnsParts;
};
} // namespace Velmor::Math
