/*
 * Wraps an untyped pointer to an ANTLR tree node and asks that node through its own function
 * pointers at each call, keeping nothing in between. Each accessor tests for null first, so
 * callers can walk down a tree without checking every step.
 */
#include "Velmor/AppEngine/Formula/CFormulaNode.h"

#include <antlr3.h>

namespace Velmor::AppEngine::Formula
{
namespace
{
pANTLR3_BASE_TREE AsTree(void* tree) noexcept
{
    return static_cast<pANTLR3_BASE_TREE>(tree);
}

// Goes depth first: a leaf is written bare, a node with children as its text followed by them in
// parentheses. For 1+2 the root writes "(+", then " 1" and " 2", then ")".
void AppendTree(const CFormulaNode& node, std::string& out)
{
    const int childCount = node.GetChildCount();
    if (childCount == 0)
    {
        out += node.GetText();
        return;
    }
    out += '(';
    out += node.GetText();
    for (int i = 0; i < childCount; ++i)
    {
        out += ' ';
        AppendTree(node.GetChild(i), out);
    }
    out += ')';
}
} // namespace

EFormulaTokenType CFormulaNode::GetType() const noexcept
{
    if (mTree == nullptr)
        return EFormulaTokenType::INVALID;
    pANTLR3_BASE_TREE tree = AsTree(mTree);
    return static_cast<EFormulaTokenType>(static_cast<int>(tree->getType(tree)));
}

const char* CFormulaNode::GetText() const noexcept
{
    if (mTree == nullptr)
        return "";
    pANTLR3_BASE_TREE tree = AsTree(mTree);
    pANTLR3_STRING text = tree->getText(tree);
    if (text == nullptr || text->chars == nullptr)
        return "";
    return reinterpret_cast<const char*>(text->chars);
}

int CFormulaNode::GetChildCount() const noexcept
{
    if (mTree == nullptr)
        return 0;
    pANTLR3_BASE_TREE tree = AsTree(mTree);
    return static_cast<int>(tree->getChildCount(tree));
}

CFormulaNode CFormulaNode::GetChild(int index) const noexcept
{
    // A null node has a child count of 0, so this range test also keeps the tree from being used
    // when it is null.
    if (index < 0 || index >= GetChildCount())
        return CFormulaNode();
    pANTLR3_BASE_TREE tree = AsTree(mTree);
    return CFormulaNode(tree->getChild(tree, static_cast<ANTLR3_UINT32>(index)));
}

std::string CFormulaNode::ToStringTree() const
{
    std::string out;
    if (mTree != nullptr)
        AppendTree(*this, out);
    return out;
}
} // namespace Velmor::AppEngine::Formula
