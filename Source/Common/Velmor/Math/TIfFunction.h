#pragma once

#include "Velmor/Serialization/CTypeSerializer.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TRuntimeDeSerializer.h"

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
        const bool condition = ReadPart(stream, "func1", mCondition);
        const bool valueIfTrue = ReadPart(stream, "func2", mValueIfTrue);
        const bool valueIfFalse = ReadPart(stream, "func3", mValueIfFalse);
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
    bool ReadPart(const Serialization::IReadDataStream& stream, const char* name, I*& part)
    {
        const bool owned = mOwnsParts == 1;
        Serialization::TRuntimeDeSerializer<I> reader;
        if (owned)
            reader.Set(part);
        const bool read = stream.ReadObject(name, reader);
        if (!read && !stream.GetModeFlag())
            reader.Set(CreateDefaultItem());
        I* slot = reader.Get();
        if (slot == nullptr)
        {
            // A null record keeps the part; a borrowed one becomes an owned copy.
            if (!owned)
                part = part->Clone();
            return read;
        }
        if (owned && slot != part)
            delete part;
        part = slot;
        return read;
    }

    int mOwnsParts;
};
} // namespace Velmor::Math
