#pragma once

#include "Velmor/AppEngine/Formula/CFormulaNode.h"

namespace Velmor::AppEngine::Formula
{
/** Parses one formula text into a syntax tree and keeps the parse, and so the tree, alive until
    it is destroyed or parses again. Used on the stack by whoever compiles a formula, on any
    thread; instances share nothing.

    A formula is valid only when the parser reported no syntax error. Lexical errors do not count
    on their own: the lexer drops what it cannot read and the formula stands or falls on the tokens
    that remain. Both kinds are only counted: nothing is printed, as the host's streams are not ours. */
class CFormulaParser final
{
public:
    /** Parentheses (grouping and calls) nest at most this deep; the parse recurses once per level
        and a formula must never exhaust a thread's stack. */
    static constexpr int kMaxNesting = 32;

    CFormulaParser() = default;
    ~CFormulaParser();
    CFormulaParser(const CFormulaParser&) = delete;
    CFormulaParser& operator=(const CFormulaParser&) = delete;

    /** Parses text, which must stay unchanged while this parse lives (it is read in place).
        Answers whether the text is a valid formula; a null text is not parsed and is invalid, and
        so is a text nesting parentheses deeper than kMaxNesting (refused before it is parsed). */
    [[nodiscard]] bool Parse(const char* text);

    /** The tree of the last parse: null before any parse, after a null text and when the parse
        had syntax errors. */
    CFormulaNode GetTree() const noexcept;
    int GetSyntaxErrorCount() const noexcept { return mSyntaxErrors; }
    int GetLexicalErrorCount() const noexcept { return mLexicalErrors; }

    /** Releases the parse and its tree now rather than at destruction. */
    void Release() noexcept;

private:
    void* mInput = nullptr;
    void* mLexer = nullptr;
    void* mTokens = nullptr;
    void* mParser = nullptr;
    void* mTree = nullptr;
    int mSyntaxErrors = 0;
    int mLexicalErrors = 0;
};
} // namespace Velmor::AppEngine::Formula
