/*
 * Builds a chain of input, lexer, token buffer and parser, each reading from the one before, and
 * runs the grammar's formula rule over it. Each link is stored in a member as soon as it exists,
 * so Release can take down a chain that stopped halfway. The tokens are checked for nesting before
 * the rule runs, because the generated parser recurses and deep parentheses would use up the
 * stack. The tree lasts until the next Parse or the destructor.
 */
#include "Velmor/AppEngine/Formula/CFormulaParser.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace Velmor::AppEngine::Formula
{
namespace
{
using E = EFormulaTokenType;
// Read before the generated headers turn these names into macros.
constexpr E kTokenTypes[] = {E::PARAM,         E::NEGATE,   E::STRING,   E::OR,      E::AND,    E::EQUALS,
                             E::NOTEQUALS,     E::LTH,      E::LTEQ,     E::GT,      E::GTEQ,   E::PLUS,
                             E::MINUS,         E::MULT,     E::DIV,      E::MOD,     E::POW,    E::NOT,
                             E::INTEGER,       E::FLOAT,    E::DATETIME, E::BOOLEAN, E::IDENT,  E::EscapeSequence,
                             E::UnicodeEscape, E::HexDigit, E::WS,       E::LPAREN,  E::RPAREN, E::COMMA};
} // namespace
} // namespace Velmor::AppEngine::Formula

#include "FormulaLexer.h"
#include "FormulaParser.h"

namespace Velmor::AppEngine::Formula
{
namespace
{
// The generated names in the same order as kTokenTypes, compared position by position. The grammar
// gives the parentheses and the comma no names, so T__31, T__32 and T__33 stand opposite LPAREN,
// RPAREN and COMMA.
constexpr int kGeneratedTypes[] = {
    PARAM, NEGATE,         STRING,        OR,       AND, EQUALS, NOTEQUALS, LTH,     LTEQ,  GT,       GTEQ,
    PLUS,  MINUS,          MULT,          DIV,      MOD, POW,    NOT,       INTEGER, FLOAT, DATETIME, BOOLEAN,
    IDENT, EscapeSequence, UnicodeEscape, HexDigit, WS,  T__31,  T__32,     T__33};

// CFormulaNode and CFormulaLexer cast ANTLR's numbers straight to the enum, so a grammar change
// that renumbers the tokens must stop the build here. The sizes are compared first because the
// loop uses one index for both tables.
constexpr bool SameTokenTypes()
{
    static_assert(std::size(kTokenTypes) == std::size(kGeneratedTypes));
    for (std::size_t i = 0; i < std::size(kTokenTypes); ++i)
        if (static_cast<int>(kTokenTypes[i]) != kGeneratedTypes[i])
            return false;
    return true;
}
static_assert(SameTokenTypes(), "EFormulaTokenType must follow the grammar's token types");

// The deepest nesting of parentheses among the tokens. A closing one without an opening one
// nests nothing: the parser drops it only at the top level.
int ParenthesesNesting(pANTLR3_COMMON_TOKEN_STREAM tokens)
{
    pANTLR3_VECTOR all = tokens->getTokens(tokens);
    if (all == nullptr)
        return 0;
    // For "((a)(b))" the depth runs 1, 2, 1, 2, 1, 0 and the answer is 2. For ")(" the first one
    // is ignored and the answer is 1.
    int depth = 0;
    int deepest = 0;
    for (ANTLR3_UINT32 i = 0; i < all->count; ++i)
    {
        auto* token = static_cast<pANTLR3_COMMON_TOKEN>(all->get(all, i));
        if (token == nullptr)
            continue;
        const ANTLR3_UINT32 type = token->getType(token);
        if (type == T__31)
            deepest = std::max(deepest, ++depth);
        else if (type == T__32 && depth > 0)
            --depth;
    }
    return deepest;
}
} // namespace

CFormulaParser::~CFormulaParser()
{
    Release();
}

// Drops the previous parse first, so old nodes are invalid even if this call fails. The text isn't
// copied: the caller must keep it unchanged while the tree is in use, as node texts may be read
// from it.
bool CFormulaParser::Parse(const char* text)
{
    Release();
    if (text == nullptr)
        return false;
    const std::size_t length = std::strlen(text);
    if (length > std::numeric_limits<ANTLR3_UINT32>::max())
        return false;

    // Read in place; the text also names the stream.
    auto* bytes = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(text));
    pANTLR3_INPUT_STREAM input =
        antlr3StringStreamNew(bytes, ANTLR3_ENC_8BIT, static_cast<ANTLR3_UINT32>(length), bytes);
    if (input == nullptr)
        return false;
    mInput = input;
    pFormulaLexer lexer = FormulaLexerNew(input);
    if (lexer == nullptr)
    {
        Release();
        return false;
    }
    mLexer = lexer;
    pANTLR3_COMMON_TOKEN_STREAM tokens = antlr3CommonTokenStreamSourceNew(1025, TOKENSOURCE(lexer));
    if (tokens == nullptr)
    {
        Release();
        return false;
    }
    mTokens = tokens;
    pFormulaParser parser = FormulaParserNew(tokens);
    if (parser == nullptr)
    {
        Release();
        return false;
    }
    mParser = parser;

    // Lexed ahead of the parse, which then reads from the same buffer.
    if (ParenthesesNesting(tokens) > kMaxNesting)
        return false;
    // A refusal before this point leaves both error counts at 0, which is how a text that is too
    // deeply nested differs from one with syntax errors.
    FormulaParser_formula_return result = parser->formula(parser);
    mSyntaxErrors = static_cast<int>(parser->pParser->rec->state->errorCount);
    mLexicalErrors = static_cast<int>(lexer->pLexer->rec->state->errorCount);
    // Lexical errors alone don't refuse the formula; they are only counted. On a refusal mTree
    // stays null, so GetTree gives a null node, while the parser objects stay until the next
    // Release.
    if (mSyntaxErrors != 0 || result.tree == nullptr)
        return false;
    mTree = result.tree;
    return true;
}

CFormulaNode CFormulaParser::GetTree() const noexcept
{
    return CFormulaNode(mTree);
}

// Each pointer is tested because a failed Parse may have made only the first few.
void CFormulaParser::Release() noexcept
{
    // The tree lives in the parser's adaptor; the rest goes in reverse order of creation.
    mTree = nullptr;
    if (auto* parser = static_cast<pFormulaParser>(mParser))
        parser->free(parser);
    if (auto* tokens = static_cast<pANTLR3_COMMON_TOKEN_STREAM>(mTokens))
        tokens->free(tokens);
    if (auto* lexer = static_cast<pFormulaLexer>(mLexer))
        lexer->free(lexer);
    if (auto* input = static_cast<pANTLR3_INPUT_STREAM>(mInput))
        input->close(input);
    // Clearing the pointers lets Release run again, from the next Parse or the destructor, without
    // freeing anything twice.
    mParser = mTokens = mLexer = mInput = nullptr;
    mSyntaxErrors = 0;
    mLexicalErrors = 0;
}
} // namespace Velmor::AppEngine::Formula
