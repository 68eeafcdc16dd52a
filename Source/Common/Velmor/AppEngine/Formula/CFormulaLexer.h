#pragma once

#include "Velmor/AppEngine/Formula/CFormulaToken.h"

#include <vector>

namespace Velmor::AppEngine::Formula
{
/** Runs the formula lexer alone over a text, for tools and tests; formulas themselves are lexed
    inside CFormulaParser. Lexical errors are counted, never printed; the broken input
    is skipped and lexing goes on to the end of the text. */
class CFormulaLexer final
{
public:
    /** Appends the tokens of text (a null text has none) to tokens, white space only when
        withHidden is set, and answers the number of lexical errors. */
    static int Tokenize(const char* text, std::vector<CFormulaToken>& tokens, bool withHidden = false);
};
} // namespace Velmor::AppEngine::Formula
