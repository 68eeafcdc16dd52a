/*
 * Evaluates a node of an expression tree by computing two operands and joining their values with a
 * binary operation. The constructor and DeSerializeFrom both end in UpdateShortcuts, which caches
 * a kind for each operand and one for the operation. Combine then relies on these kinds, so they
 * must match the held pointers whenever it runs. A subclass supplies the default operand and
 * forwards its own evaluation to Combine, with as many arguments as the interface takes: none for
 * a constant, one or two for a function.
 */
#pragma once

#include "Velmor/Math/CConstant.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/FunctionParts.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/SharedFunctions.h"
#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Math/TFunction.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace Velmor::Math
{
/** Two operands of interface I combined through a function of two variables:
    combineFunction(func1, func2). One owned flag covers all three. Stored as the typed records
    "func1", "func2" and "combineFunction". Operands are never null. */
template <class I>
class TNFunctionsCombination : public I
{
public:
    // The parts must be fully constructed, because their dynamic types are inspected here. With
    // owned set, the three must be separate objects, since each is deleted once.
    TNFunctionsCombination(I* func1, I* func2, IBinaryFunction* combineFunction, bool owned) noexcept
        : mFunc1(func1), mFunc2(func2), mCombineFunction(combineFunction), mOwned(owned)
    {
        UpdateShortcuts();
    }
    // A member-wise copy would hold the same pointers and owned flag, and both destructors would
    // delete the same parts.
    TNFunctionsCombination(const TNFunctionsCombination&) = delete;
    TNFunctionsCombination& operator=(const TNFunctionsCombination&) = delete;
    ~TNFunctionsCombination() override { ReleaseOperands(); }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        // Each result is kept in a variable before the && so that a failed record does not stop
        // the later ones from being written.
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
        // Borrowed parts are cloned before reading, because on a stream with the mode flag a part
        // may be kept, and a kept part must not remain the lender's object once mOwned is true.
        if (!mOwned && modeFlag)
        {
            mFunc1 = mFunc1->Clone();
            mFunc2 = mFunc2->Clone();
            mCombineFunction = mCombineFunction->Clone();
            mOwned = true;
        }

        // Passed as a callable, so a default is created only when it is asked for. The virtual
        // call works here because the object is already fully constructed.
        const auto makeDefault = [this] { return CreateDefaultItem(); };
        const bool read1 = ReadOwnedPart(stream, "func1", mFunc1, mOwned, makeDefault);
        const bool read2 = ReadOwnedPart(stream, "func2", mFunc2, mOwned, makeDefault);
        const bool readCombine =
            ReadOwnedPart(stream, "combineFunction", mCombineFunction, mOwned, [] { return SharedAverage()->Clone(); });
        // Raised only after all three reads, since each is told whether the pointer it receives
        // was owned. Raising it after the first would present a borrowed func2 as owned.
        mOwned = true;
        // Needed after failed reads too: a replaced part may have another class, and a stale kind
        // would make Operand cast it to the wrong type.
        UpdateShortcuts();
        return (read1 && read2 && readCombine) || modeFlag;
    }

    /** A new default operand that the caller owns. */
    virtual I* CreateDefaultItem() const = 0;

    I* GetFunc1() const noexcept { return mFunc1; }
    I* GetFunc2() const noexcept { return mFunc2; }
    IBinaryFunction* GetCombineFunction() const noexcept { return mCombineFunction; }
    bool IsOwned() const noexcept { return mOwned; }

protected:
    // Formulas are trees of combinations evaluated per pixel and per sample. The commonest
    // leaves (constants and the variables), nested combinations and operations (arithmetic of
    // the library) are recognized by their exact class when the parts are set and computed here
    // directly, which spares most virtual calls; everything else is called as usual, with the
    // same result.
    enum class EOperand : std::uint8_t
    {
        Other,
        Constant,
        FirstVariable,
        SecondVariable,
        Combination
    };
    enum class EOperation : std::uint8_t
    {
        Other,
        Sum,
        Difference,
        Product,
        Division,
        Power
    };

    template <class... Arguments>
    double Combine(Arguments... arguments) const
    {
        // Both operands are computed before the operation is chosen. With the variable, the
        // constant 2 and Sum, an argument of 3 gives 3 + 2 = 5.
        const double first = Operand(mFunc1, mKind1, arguments...);
        const double second = Operand(mFunc2, mKind2, arguments...);
        switch (mOperation)
        {
        case EOperation::Sum: return first + second;
        case EOperation::Difference: return first - second;
        case EOperation::Product: return first * second;
        case EOperation::Division: return first / second;
        case EOperation::Power: return FunctionsLibrary::Power(first, second);
        default: return mCombineFunction->Evaluate(first, second);
        }
    }

    // Whoever changes one of these pointers must have UpdateShortcuts run before the next Combine.
    I* mFunc1;
    I* mFunc2;
    IBinaryFunction* mCombineFunction;
    /** Set by the final classes whose value is exactly Combine, so that a parent may call it
        without a virtual call. */
    bool mEvaluatesByCombine = false;

private:
    template <class... Arguments>
    static double Operand(const I* operand, EOperand kind, Arguments... arguments)
    {
        // Combine is not virtual, so nested nodes recurse directly. For x * 2 + 1 at x = 5 the
        // inner node returns 10 and the outer one 11. The unchecked casts here and below are valid
        // only because KindOf has tested the class.
        if (kind == EOperand::Combination)
            return static_cast<const TNFunctionsCombination*>(operand)->Combine(arguments...);
        if constexpr (std::is_same_v<I, IConstant>)
            return kind == EOperand::Constant ? static_cast<const CConstant*>(operand)->CConstant::GetValue()
                                              : operand->GetValue();
        else if constexpr (std::is_same_v<I, IFunction>)
        {
            switch (kind)
            {
            case EOperand::Constant: return static_cast<const CConstantFunction*>(operand)->GetValue();
            // The comma fold yields the last argument, which for a function of one variable is its
            // only one.
            case EOperand::FirstVariable: return (arguments, ...);
            default: return operand->Evaluate(arguments...);
            }
        }
        else
        {
            const double values[] = {arguments...};
            switch (kind)
            {
            case EOperand::Constant: return static_cast<const CConstantBinaryFunction*>(operand)->GetValue();
            case EOperand::FirstVariable: return values[0];
            case EOperand::SecondVariable: return values[1];
            default: return operand->Evaluate(arguments...);
            }
        }
    }

    static EOperand KindOf(const I* operand)
    {
        if (operand == nullptr)
            return EOperand::Other;
        // Tested by cast rather than typeid, because the object's exact class is a subclass of
        // this template. One without the flag goes on to the checks below and ends as Other.
        const auto* combination = dynamic_cast<const TNFunctionsCombination*>(operand);
        if (combination != nullptr && combination->mEvaluatesByCombine)
            return EOperand::Combination;
        // An exact match is required: a class derived from a constant could override its value, so
        // it must stay Other and be called virtually.
        const std::type_info& type = typeid(*operand);
        if constexpr (std::is_same_v<I, IConstant>)
            return type == typeid(CConstant) ? EOperand::Constant : EOperand::Other;
        else if constexpr (std::is_same_v<I, IFunction>)
        {
            if (type == typeid(CConstantFunction))
                return EOperand::Constant;
            return type == typeid(TFunction<&FunctionsLibrary::Identity>) ? EOperand::FirstVariable : EOperand::Other;
        }
        else
        {
            if (type == typeid(CConstantBinaryFunction))
                return EOperand::Constant;
            if (type == typeid(TBinaryFunction<&FunctionsLibrary::X>))
                return EOperand::FirstVariable;
            return type == typeid(TBinaryFunction<&FunctionsLibrary::Y>) ? EOperand::SecondVariable : EOperand::Other;
        }
    }

    static EOperation OperationOf(const IBinaryFunction* combineFunction)
    {
        using L = FunctionsLibrary;
        // typeid on a dereferenced null pointer throws, which would end the program inside the
        // noexcept constructor.
        if (combineFunction == nullptr)
            return EOperation::Other;
        const std::type_info& type = typeid(*combineFunction);
        if (type == typeid(TBinaryFunction<&L::Sum>))
            return EOperation::Sum;
        if (type == typeid(TBinaryFunction<&L::Difference>))
            return EOperation::Difference;
        if (type == typeid(TBinaryFunction<&L::Product>))
            return EOperation::Product;
        if (type == typeid(TBinaryFunction<&L::Division>))
            return EOperation::Division;
        if (type == typeid(TBinaryFunction<&L::Power>))
            return EOperation::Power;
        return EOperation::Other;
    }

    void UpdateShortcuts()
    {
        mKind1 = KindOf(mFunc1);
        mKind2 = KindOf(mFunc2);
        mOperation = OperationOf(mCombineFunction);
    }

    // Borrowed parts are left alone and their pointers kept; owned ones are deleted and nulled, so
    // a repeated call deletes nothing.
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
    // Cached so that the type checks run once per change of parts and not at each evaluation.
    // Other is the fallback that holds for any class, as it uses the virtual call.
    EOperand mKind1 = EOperand::Other;
    EOperand mKind2 = EOperand::Other;
    EOperation mOperation = EOperation::Other;
};
} // namespace Velmor::Math
