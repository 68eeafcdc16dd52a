#pragma once

namespace Velmor::AppEngine::Formula
{
/** The token types of the formula language, which are also the node kinds of its syntax tree.
    The generated lexer and parser use the same numbers (FormulaTokenTypes.tokens fixes them and
    the parser checks the two at compile time); the builders switch on them. */
enum class EFormulaTokenType : int
{
    END_OF_INPUT = -1,
    INVALID = 0,
    EOR = 1,
    DOWN = 2,
    UP = 3,
    PARAM = 4,  // imaginary: root of a named value
    NEGATE = 5, // imaginary: root of a negation
    STRING = 6,
    OR = 7,
    AND = 8,
    EQUALS = 9,
    NOTEQUALS = 10,
    LTH = 11,
    LTEQ = 12,
    GT = 13,
    GTEQ = 14,
    PLUS = 15,
    MINUS = 16,
    MULT = 17,
    DIV = 18,
    MOD = 19,
    POW = 20,
    NOT = 21,
    INTEGER = 22,
    FLOAT = 23,
    DATETIME = 24,
    BOOLEAN = 25,
    IDENT = 26,
    EscapeSequence = 27, // parts of a STRING, never tokens of their own
    UnicodeEscape = 28,
    HexDigit = 29,
    WS = 30,     // sent on the hidden channel
    LPAREN = 31, // the grammar's T__31, "("
    RPAREN = 32, // T__32, ")"
    COMMA = 33,  // T__33, ","
};
} // namespace Velmor::AppEngine::Formula
