#pragma once

#include "Velmor/AppEngine/Formula/EFormulaTokenType.h"

#include <string>

namespace Velmor::AppEngine::Formula
{
/** One token of a formula text as the lexer cut it: its text is exactly the characters matched
    (quotes and "#" signs included), its line counts from 1 and its column from 0. */
class CFormulaToken final
{
public:
    EFormulaTokenType type = EFormulaTokenType::INVALID;
    std::string text;
    bool hidden = false; // white space, which the parser never sees
    int line = 0;
    int column = 0;
};
} // namespace Velmor::AppEngine::Formula
