#pragma once

#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Serialization/CTypeSerializer.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TRuntimeDeSerializer.h"

namespace Velmor::Math
{
/** Two operands of interface I combined through a function of two variables:
    combineFunction(func1, func2). One owned flag covers all three. Stored as the typed records
    "func1", "func2" and "combineFunction". Operands are never null. */
template <class I>
class TNFunctionsCombination : public I
{
public:
    TNFunctionsCombination(I* func1, I* func2, IBinaryFunction* combineFunction, bool owned) noexcept
        : mFunc1(func1), mFunc2(func2), mCombineFunction(combineFunction), mOwned(owned)
    {
    }
    TNFunctionsCombination(const TNFunctionsCombination&) = delete;
    TNFunctionsCombination& operator=(const TNFunctionsCombination&) = delete;
    ~TNFunctionsCombination() override { ReleaseOperands(); }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        const bool func1 = stream.WriteObject("func1", Serialization::CTypeSerializer(mFunc1));
        const bool func2 = stream.WriteObject("func2", Serialization::CTypeSerializer(mFunc2));
        const bool combine = stream.WriteObject("combineFunction", Serialization::CTypeSerializer(mCombineFunction));
        return func1 && func2 && combine;
    }

    /** Afterwards the combination owns all it holds, whatever the result. An operand that cannot
        be read gets its default unless the stream's mode flag keeps it. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        const bool modeFlag = stream.GetModeFlag();
        if (!mOwned && modeFlag)
        {
            mFunc1 = mFunc1->Clone();
            mFunc2 = mFunc2->Clone();
            mCombineFunction = mCombineFunction->Clone();
            mOwned = true;
        }

        Serialization::TRuntimeDeSerializer<I> func1;
        Serialization::TRuntimeDeSerializer<I> func2;
        Serialization::TRuntimeDeSerializer<IBinaryFunction> combine;
        if (mOwned)
        {
            func1.Set(mFunc1);
            func2.Set(mFunc2);
            combine.Set(mCombineFunction);
        }
        const bool read1 = stream.ReadObject("func1", func1);
        const bool read2 = stream.ReadObject("func2", func2);
        const bool readCombine = stream.ReadObject("combineFunction", combine);
        if (!read1 && !modeFlag)
            func1.Set(CreateDefaultItem());
        if (!read2 && !modeFlag)
            func2.Set(CreateDefaultItem());
        if (!readCombine && !modeFlag)
            combine.Set(TBinaryFunction<&FunctionsLibrary::Average>::GetInstance()->Clone());

        Take(mFunc1, func1.Get());
        Take(mFunc2, func2.Get());
        Take(mCombineFunction, combine.Get());
        mOwned = true;
        return (read1 && read2 && readCombine) || modeFlag;
    }

    /** A new default operand that the caller owns. */
    virtual I* CreateDefaultItem() const = 0;

    I* GetFunc1() const noexcept { return mFunc1; }
    I* GetFunc2() const noexcept { return mFunc2; }
    IBinaryFunction* GetCombineFunction() const noexcept { return mCombineFunction; }
    bool IsOwned() const noexcept { return mOwned; }

protected:
    I* mFunc1;
    I* mFunc2;
    IBinaryFunction* mCombineFunction;

private:
    // Stores what a read left in a slot. An empty slot keeps the current operand, as an owned
    // copy when it was borrowed, since the combination owns everything after a read.
    template <class T>
    void Take(T*& operand, T* read)
    {
        if (read == nullptr)
        {
            if (!mOwned)
                operand = operand->Clone();
            return;
        }
        if (mOwned && read != operand)
            delete operand;
        operand = read;
    }

    void ReleaseOperands() noexcept
    {
        if (!mOwned)
            return;
        delete mFunc1;
        delete mFunc2;
        delete mCombineFunction;
        mFunc1 = mFunc2 = nullptr;
        mCombineFunction = nullptr;
    }

    bool mOwned;
};
} // namespace Velmor::Math
