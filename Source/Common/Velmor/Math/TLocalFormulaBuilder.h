#pragma once

#include "Velmor/AppEngine/Formula/CFormulaNode.h"
#include "Velmor/AppEngine/Formula/CFormulaParser.h"
#include "Velmor/Math/CBinaryFunctionComposition.h"
#include "Velmor/Math/CBinaryFunctionsCombination.h"
#include "Velmor/Math/CBinaryFunctionsIf.h"
#include "Velmor/Math/CConstant.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantComposition.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/CConstantsCombination.h"
#include "Velmor/Math/CConstantsIf.h"
#include "Velmor/Math/CFunctionsCombination.h"
#include "Velmor/Math/CFunctionsComposition.h"
#include "Velmor/Math/CFunctionsIf.h"
#include "Velmor/Math/FormulaNumbers.h"
#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Math/TFunction.h"

#include <cstring>
#include <memory>
#include <type_traits>

namespace Velmor::Math
{
/** Compiles formula text into a function object of interface I (IConstant, IFunction or
    IBinaryFunction): the parse of the formula language, then a walk of its tree that maps every
    node to an object of the library. Nothing is folded: each node becomes its own object.
    Builders live on the stack for one formula; every result is new and belongs to the caller,
    and every failure is a null result, with nothing reported. */
template <class I>
class TLocalFormulaBuilder
{
public:
    using Node = AppEngine::Formula::CFormulaNode;
    using Type = AppEngine::Formula::EFormulaTokenType;

    /** Null for a null text, a syntax error, or any node that cannot be built. */
    I* Build(const char* text)
    {
        if (text == nullptr)
            return nullptr;
        AppEngine::Formula::CFormulaParser parser;
        if (!parser.Parse(text))
            return nullptr;
        return BuildNode(parser.GetTree());
    }

    I* BuildNode(const Node& node)
    {
        using L = FunctionsLibrary;
        switch (node.GetType())
        {
        case Type::PARAM: return BuildParameter(node);
        case Type::NEGATE: return BuildUnaryOperation(node, TFunction<&L::Negate>::GetInstance()->Clone());
        case Type::NOT: return BuildUnaryOperation(node, TFunction<&L::Not>::GetInstance()->Clone());
        case Type::OR: return BuildBinaryOperation(node, Library<&L::Or>());
        case Type::AND: return BuildBinaryOperation(node, Library<&L::And>());
        case Type::EQUALS: return BuildBinaryOperation(node, Library<&L::Equality>());
        case Type::NOTEQUALS: return BuildBinaryOperation(node, Library<&L::NotEqual>());
        case Type::LTH: return BuildBinaryOperation(node, Library<&L::LowerThan>());
        case Type::LTEQ: return BuildBinaryOperation(node, Library<&L::LowerThanEqual>());
        case Type::GT: return BuildBinaryOperation(node, Library<&L::GreaterThan>());
        case Type::GTEQ: return BuildBinaryOperation(node, Library<&L::GreaterThanEqual>());
        case Type::PLUS: return BuildBinaryOperation(node, Library<&L::Sum>());
        case Type::MINUS: return BuildBinaryOperation(node, Library<&L::Difference>());
        case Type::MULT: return BuildBinaryOperation(node, Library<&L::Product>());
        case Type::DIV: return BuildBinaryOperation(node, Library<&L::Division>());
        case Type::MOD: return BuildBinaryOperation(node, Library<&L::Modulo>());
        case Type::POW: return BuildBinaryOperation(node, Library<&L::Power>());
        case Type::INTEGER:
        case Type::FLOAT:
        {
            double value = 0.0;
            if (!ParseFormulaNumber(node.GetText(), value))
                return nullptr;
            return MakeConstant(value);
        }
        case Type::BOOLEAN: return MakeConstant(std::strcmp(node.GetText(), "true") == 0 ? 1.0 : 0.0);
        case Type::IDENT:
            switch (node.GetChildCount())
            {
            case 1: return BuildUnaryCall(node);
            case 2: return BuildBinaryCall(node);
            case 3: return BuildTernaryCall(node);
            default: return nullptr;
            }
        default: return nullptr; // texts and dates have no value
        }
    }

    /** Needs exactly two children; builds both, then combines them with op (taken over). */
    I* BuildBinaryOperation(const Node& node, IBinaryFunction* op)
    {
        std::unique_ptr<IBinaryFunction> operation(op);
        if (node.GetChildCount() != 2 || !operation)
            return nullptr;
        std::unique_ptr<I> left(BuildNode(node.GetChild(0)));
        std::unique_ptr<I> right(BuildNode(node.GetChild(1)));
        if (!left || !right)
            return nullptr;
        return MakeCombination(left.release(), right.release(), operation.release());
    }

    virtual I* BuildParameter(const Node& node)
    {
        if (node.GetChildCount() != 1)
            return nullptr;
        const char* name = node.GetChild(0).GetText();
        if (std::strcmp(name, "pi") == 0)
            return MakeConstant(3.141592653589793);
        return BuildVariable(name);
    }

    /** Needs exactly one child; applies f (taken over) to what the child builds. */
    virtual I* BuildUnaryOperation(const Node& node, IFunction* f)
    {
        std::unique_ptr<IFunction> function(f);
        if (node.GetChildCount() != 1 || !function)
            return nullptr;
        std::unique_ptr<I> argument(BuildNode(node.GetChild(0)));
        if (!argument)
            return nullptr;
        return MakeComposition(function.release(), argument.release());
    }

    virtual I* BuildUnaryCall(const Node& node)
    {
        if (node.GetChildCount() != 1)
            return nullptr;
        IFunction* function = LibraryUnaryFunction(node.GetText());
        if (function == nullptr)
            return nullptr;
        return BuildUnaryOperation(node, function);
    }

    virtual I* BuildBinaryCall(const Node& node)
    {
        if (node.GetChildCount() != 2)
            return nullptr;
        IBinaryFunction* function = LibraryBinaryFunction(node.GetText());
        if (function == nullptr)
            return nullptr;
        return BuildBinaryOperation(node, function);
    }

    virtual I* BuildTernaryCall(const Node& node)
    {
        if (node.GetChildCount() != 3 || std::strcmp(node.GetText(), "if") != 0)
            return nullptr;
        std::unique_ptr<I> condition(BuildNode(node.GetChild(0)));
        std::unique_ptr<I> valueIfTrue(BuildNode(node.GetChild(1)));
        std::unique_ptr<I> valueIfFalse(BuildNode(node.GetChild(2)));
        if (!condition || !valueIfTrue || !valueIfFalse)
            return nullptr;
        return MakeIf(condition.release(), valueIfTrue.release(), valueIfFalse.release());
    }

    // The objects of each node kind for this builder's interface; they own what they are given.
    static I* MakeConstant(double value)
    {
        if constexpr (std::is_same_v<I, IConstant>)
            return new CConstant(value);
        else if constexpr (std::is_same_v<I, IFunction>)
            return new CConstantFunction(value);
        else
            return new CConstantBinaryFunction(value);
    }
    static I* MakeComposition(IFunction* function, I* argument)
    {
        if constexpr (std::is_same_v<I, IConstant>)
            return new CConstantComposition(function, argument, true);
        else if constexpr (std::is_same_v<I, IFunction>)
        {
            auto* composition = new CFunctionsComposition(2, true);
            composition->SetFunction(0, argument);
            composition->SetFunction(1, function);
            return composition;
        }
        else
            return new CBinaryFunctionComposition(function, argument, true);
    }
    static I* MakeCombination(I* left, I* right, IBinaryFunction* op)
    {
        if constexpr (std::is_same_v<I, IConstant>)
            return new CConstantsCombination(left, right, op, true);
        else if constexpr (std::is_same_v<I, IFunction>)
            return new CFunctionsCombination(left, right, op, true);
        else
            return new CBinaryFunctionsCombination(left, right, op, true);
    }
    static I* MakeIf(I* condition, I* valueIfTrue, I* valueIfFalse)
    {
        if constexpr (std::is_same_v<I, IConstant>)
            return new CConstantsIf(condition, valueIfTrue, valueIfFalse, true);
        else if constexpr (std::is_same_v<I, IFunction>)
            return new CFunctionsIf(condition, valueIfTrue, valueIfFalse, true);
        else
            return new CBinaryFunctionsIf(condition, valueIfTrue, valueIfFalse, true);
    }

    /** A new clone of the library function the language names so, or null. */
    static IFunction* LibraryUnaryFunction(const char* name)
    {
        using L = FunctionsLibrary;
        struct Entry
        {
            const char* name;
            IFunction* (*make)();
        };
        static constexpr Entry entries[] = {
            {"exp", [] { return TFunction<&L::Exp>::GetInstance()->Clone(); }},
            {"log", [] { return TFunction<&L::Log>::GetInstance()->Clone(); }},
            {"cosh", [] { return TFunction<&L::Cosh>::GetInstance()->Clone(); }},
            {"sinh", [] { return TFunction<&L::Sinh>::GetInstance()->Clone(); }},
            {"tanh", [] { return TFunction<&L::Tanh>::GetInstance()->Clone(); }},
            {"sqrt", [] { return TFunction<&L::SquareRoot>::GetInstance()->Clone(); }},
            {"cos", [] { return TFunction<&L::Cos>::GetInstance()->Clone(); }},
            {"sin", [] { return TFunction<&L::Sin>::GetInstance()->Clone(); }},
            {"tan", [] { return TFunction<&L::Tan>::GetInstance()->Clone(); }},
            {"floor", [] { return TFunction<&L::Floor>::GetInstance()->Clone(); }},
            {"ceil", [] { return TFunction<&L::Ceil>::GetInstance()->Clone(); }},
            {"round", [] { return TFunction<&L::Round>::GetInstance()->Clone(); }},
            {"abs", [] { return TFunction<&L::Abs>::GetInstance()->Clone(); }},
        };
        for (const Entry& entry : entries)
            if (std::strcmp(entry.name, name) == 0)
                return entry.make();
        return nullptr;
    }

    static IBinaryFunction* LibraryBinaryFunction(const char* name)
    {
        using L = FunctionsLibrary;
        if (std::strcmp(name, "min") == 0)
            return Library<&L::Min>();
        if (std::strcmp(name, "max") == 0)
            return Library<&L::Max>();
        if (std::strcmp(name, "bitvalue") == 0)
            return Library<&L::BitValue>();
        return nullptr;
    }

protected:
    TLocalFormulaBuilder() = default;
    ~TLocalFormulaBuilder() = default;

    /** A name other than "pi" that is not a parameter: the builder's variables, or null. */
    virtual I* BuildVariable(const char* name) { return nullptr; }

    template <BinaryLibraryFunction F>
    static IBinaryFunction* Library()
    {
        return TBinaryFunction<F>::GetInstance()->Clone();
    }
};
} // namespace Velmor::Math
