#pragma once

#include "Velmor/AppEngine/Formula/EFormulaTokenType.h"

#include <string>

namespace Velmor::AppEngine::Formula
{
/** A view of one node of a parsed formula's syntax tree. It owns nothing: the tree belongs to
    the CFormulaParser that made it and every node view dies with that parse. A default node is
    null and answers no type, no text and no children. */
class CFormulaNode final
{
public:
    CFormulaNode() = default;
    explicit CFormulaNode(void* tree) noexcept : mTree(tree) {}

    bool IsNull() const noexcept { return mTree == nullptr; }
    EFormulaTokenType GetType() const noexcept;
    /** The token's text as written (or "PARAM" and "NEGATE" for the imaginary nodes); empty for
        a null node. Valid as long as the parse. */
    const char* GetText() const noexcept;
    int GetChildCount() const noexcept;
    /** A null node when index is out of range. */
    CFormulaNode GetChild(int index) const noexcept;

    /** The tree in prefix form, "(+ 1 (* 2 3))", for diagnostics and tests. */
    std::string ToStringTree() const;

private:
    void* mTree = nullptr;
};
} // namespace Velmor::AppEngine::Formula
