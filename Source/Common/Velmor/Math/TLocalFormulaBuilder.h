#pragma once

#include "Velmor/AppEngine/Formula/CFormulaNode.h"
#include "Velmor/AppEngine/Formula/CFormulaParser.h"
#include "Velmor/Math/CConstant.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/Combinations.h"
#include "Velmor/Math/Compositions.h"
#include "Velmor/Math/Conditionals.h"
#include "Velmor/Math/FormulaNumbers.h"
#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Math/TFunction.h"
#include "Velmor/Math/TFunctionsOperation.h"
#include "Velmor/Serialization/Documents/CXmlBaseDataObject.h"

#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Velmor::Math
{
/** Compiles formula text into a function object of interface I (IConstant, IFunction or
    IBinaryFunction): the parse of the formula language, then a walk of its tree that maps every
    node to an object of the library. Nothing is folded: each node becomes its own object.
    Builders live on the stack for one formula; every result is new and belongs to the caller,
    and every failure is a null result, with nothing reported.
    A built function nests at most kMaxDepth objects deep, so that it can be stored and read back
    and its evaluation stays shallow. In functions of one variable a chain of one of the operators
    + - * / becomes one fold of all its operands (same order, same result), so that long sums and
    products are not nested at all. */
template <class I>
class TLocalFormulaBuilder
{
public:
    using Node = AppEngine::Formula::CFormulaNode;
    using Type = AppEngine::Formula::EFormulaTokenType;

    /** The deepest nesting of objects in a built function, a leaf counting as 1. */
    static constexpr int kMaxDepth = 24;
    // Each level is stored as up to three nested elements; what holds the function needs the rest.
    static_assert(3 * kMaxDepth + 24 <= Serialization::CXmlBaseDataObject::kMaxElementDepth);

    /** Null for a null text, a syntax error, a formula nesting deeper than kMaxDepth, or any
        node that cannot be built. */
    I* Build(const char* text)
    {
        if (text == nullptr)
            return nullptr;
        AppEngine::Formula::CFormulaParser parser;
        if (!parser.Parse(text) || !FitsDepth(parser.GetTree()))
            return nullptr;
        return BuildNode(parser.GetTree());
    }

    I* BuildNode(const Node& node)
    {
        using L = FunctionsLibrary;
        if constexpr (std::is_same_v<I, IFunction>)
        {
            if (IsFolded(node, 0))
                return BuildFold(node);
        }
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
    static IFunction* LibraryUnaryFunction(const char* name) { return NewFormulaLibraryFunction(name); }

    static IBinaryFunction* LibraryBinaryFunction(const char* name) { return NewFormulaLibraryBinaryFunction(name); }

    /** Whether the tree, built, nests at most kMaxDepth objects; walked without recursion, as
        a chain of operators makes a tree as deep as the chain is long. */
    static bool FitsDepth(const Node& root)
    {
        std::vector<std::pair<Node, int>> pending{{root, 1}};
        while (!pending.empty())
        {
            const auto [node, depth] = pending.back();
            pending.pop_back();
            if (depth > kMaxDepth)
                return false;
            if (node.GetType() == Type::PARAM)
                continue; // a leaf: its child is the name
            for (int i = 0; i < node.GetChildCount(); ++i)
            {
                pending.emplace_back(node.GetChild(i), IsFolded(node, i) ? depth : depth + 1);
            }
        }
        return true;
    }

    /** Whether the child at index is folded into parent: the left operand of the same chain
        operator, in functions of one variable. */
    static bool IsFolded(const Node& parent, int index)
    {
        if constexpr (std::is_same_v<I, IFunction>)
        {
            const Type type = parent.GetType();
            const bool foldable = type == Type::PLUS || type == Type::MINUS || type == Type::MULT || type == Type::DIV;
            const Node left = parent.GetChild(0);
            return index == 0 && foldable && parent.GetChildCount() == 2 && left.GetType() == type &&
                   left.GetChildCount() == 2;
        }
        else
            return false;
    }

    /** The chain of one operator below node, built as one fold of its operands in order. */
    I* BuildFold(const Node& node)
    {
        using L = FunctionsLibrary;
        std::vector<Node> chain{node}; // from the last operator to the first
        while (IsFolded(chain.back(), 0))
            chain.push_back(chain.back().GetChild(0));

        const int count = static_cast<int>(chain.size()) + 1;
        std::unique_ptr<TNFunctionsAggregate<IFunction>> fold;
        switch (node.GetType())
        {
        case Type::PLUS: fold = std::make_unique<TFunctionsOperation<&L::Sum>>(count, true); break;
        case Type::MINUS: fold = std::make_unique<TFunctionsOperation<&L::Difference>>(count, true); break;
        case Type::MULT: fold = std::make_unique<TFunctionsOperation<&L::Product>>(count, true); break;
        default: fold = std::make_unique<TFunctionsOperation<&L::Division>>(count, true); break;
        }
        const auto place = [&fold](int index, IFunction* operand) {
            if (operand == nullptr)
                return false;
            fold->SetFunction(index, operand);
            return true;
        };
        if (!place(0, BuildNode(chain.back().GetChild(0))))
            return nullptr;
        int index = 1;
        for (auto link = chain.rbegin(); link != chain.rend(); ++link)
            if (!place(index++, BuildNode(link->GetChild(1))))
                return nullptr;
        return fold.release();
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
