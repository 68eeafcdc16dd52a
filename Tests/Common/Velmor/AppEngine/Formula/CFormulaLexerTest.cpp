/*
 * Feeds short texts to the formula lexer and checks the tokens that come back. Tokenize fills a
 * vector supplied by the caller and returns 0 for readable text and at least 1 when part of it
 * cannot be read, so each test looks at both the result and the vector. Most cases are table rows
 * that TypesOf reduces to a list of types. Spelling, position and the hidden flag have tests of
 * their own.
 */
#include "Velmor/AppEngine/Formula/CFormulaLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmor::AppEngine::Formula;
using E = EFormulaTokenType;

namespace
{
// Drops text, position and the hidden flag, so that a whole sequence can be compared in one
// expectation.
std::vector<E> TypesOf(const std::vector<CFormulaToken>& tokens)
{
    std::vector<E> types;
    for (const CFormulaToken& token : tokens)
        types.push_back(token.type);
    return types;
}
} // namespace

TEST(CFormulaLexer, CutsTextIntoTokensOfTheRightTypes)
{
    // A row gives the full token sequence. Names take in dots, dollar signs and indexes, so
    // "a.b[2]" is one IDENT. Numbers have no exponent form: "1e5" is the INTEGER 1 followed by the
    // name e5, which the lexer accepts without an error.
    const struct
    {
        const char* text;
        std::vector<E> types;
    } cases[] = {
        {"", {}},
        {" \t\r\n\f", {}},
        {"x<>y", {E::IDENT, E::NOTEQUALS, E::IDENT}},
        {"x != y", {E::IDENT, E::NOTEQUALS, E::IDENT}},
        {"x<y", {E::IDENT, E::LTH, E::IDENT}},
        {"x < y", {E::IDENT, E::LTH, E::IDENT}},
        {"not x", {E::NOT, E::IDENT}},
        {"!x", {E::NOT, E::IDENT}},
        {"notx", {E::IDENT}},
        {"a.b[2]", {E::IDENT}},
        {"$x.y", {E::IDENT}},
        {"_a$9", {E::IDENT}},
        {"3x", {E::INTEGER, E::IDENT}},
        {"1e5", {E::INTEGER, E::IDENT}},
        {"12.25", {E::FLOAT}},
        {"007", {E::INTEGER}},
        {"a-b", {E::IDENT, E::MINUS, E::IDENT}},
        {"#2024-01-01 10:00#", {E::DATETIME}},
        {"'it is'", {E::STRING}},
        {"'\\u00e9\\n\\r\\t\\\\'", {E::STRING}},
        {"'caf\xc3\xa9'", {E::STRING}},
        // Keywords only where no identifier character follows.
        {"or(", {E::OR, E::LPAREN}},
        {"and ", {E::AND}},
        {"not(", {E::NOT, E::LPAREN}},
        {"true)", {E::BOOLEAN, E::RPAREN}},
        {"false", {E::BOOLEAN}},
        {"p or q", {E::IDENT, E::OR, E::IDENT}},
        {"p and q", {E::IDENT, E::AND, E::IDENT}},
        {"order", {E::IDENT}},
        {"or1", {E::IDENT}},
        {"or.x", {E::IDENT}},
        {"android", {E::IDENT}},
        {"nothing", {E::IDENT}},
        {"truex", {E::IDENT}},
        {"falsey", {E::IDENT}},
        {"false.", {E::IDENT}},
        {"o", {E::IDENT}},
        {"an", {E::IDENT}},
        {"no", {E::IDENT}},
        {"tru", {E::IDENT}},
        {"fals", {E::IDENT}},
        // Case matters.
        {"OR", {E::IDENT}},
        {"And", {E::IDENT}},
        {"TRUE", {E::IDENT}},
        {"Not", {E::IDENT}},
        // The longest operator wins.
        {"<=", {E::LTEQ}},
        {"<>", {E::NOTEQUALS}},
        {">=", {E::GTEQ}},
        {">", {E::GT}},
        {"==", {E::EQUALS}},
        {"=", {E::EQUALS}},
        {"!=", {E::NOTEQUALS}},
        {"=<", {E::EQUALS, E::LTH}},
        {"!!", {E::NOT, E::NOT}},
        {"**", {E::MULT, E::MULT}},
        {"||", {E::OR}},
        {"&&", {E::AND}},
        {"+-*/%^", {E::PLUS, E::MINUS, E::MULT, E::DIV, E::MOD, E::POW}},
        {"f(a,b)", {E::IDENT, E::LPAREN, E::IDENT, E::COMMA, E::IDENT, E::RPAREN}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A new vector for each row keeps tokens of an earlier row out of the comparison.
        std::vector<CFormulaToken> tokens;
        EXPECT_EQ(CFormulaLexer::Tokenize(c.text, tokens), 0);
        EXPECT_EQ(TypesOf(tokens), c.types);
    }
}

TEST(CFormulaLexer, KeepsTheTextAsWrittenAndWhereItStands)
{
    std::vector<CFormulaToken> tokens;
    // White space gives no tokens here, which leaves five: .5, +, the string, the date and not.
    ASSERT_EQ(CFormulaLexer::Tokenize(".5 +\n 'it\\'s' #1/2# not", tokens), 0);
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[0].type, E::FLOAT);
    EXPECT_EQ(tokens[0].text, ".5");
    EXPECT_EQ(tokens[1].text, "+");
    EXPECT_EQ(tokens[2].type, E::STRING);
    // The quotes and the backslash stay in the text; the lexer does not resolve escapes.
    EXPECT_EQ(tokens[2].text, "'it\\'s'");
    // Lines count from 1 and columns from 0: after the line break comes one blank in column 0, so
    // the string starts at column 1.
    EXPECT_EQ(tokens[2].line, 2);
    EXPECT_EQ(tokens[2].column, 1);
    EXPECT_EQ(tokens[3].type, E::DATETIME);
    EXPECT_EQ(tokens[3].text, "#1/2#");
    EXPECT_EQ(tokens[4].type, E::NOT);
    EXPECT_EQ(tokens[4].text, "not");
}

TEST(CFormulaLexer, SendsEachWhiteSpaceCharacterOnTheHiddenChannel)
{
    std::vector<CFormulaToken> tokens;
    // The third argument asks for the white space too. Blank, tab and line break are not merged,
    // so they give three WS tokens between the two names.
    ASSERT_EQ(CFormulaLexer::Tokenize("a \t\nb", tokens, true), 0);
    EXPECT_EQ(TypesOf(tokens), (std::vector<E>{E::IDENT, E::WS, E::WS, E::WS, E::IDENT}));
    EXPECT_FALSE(tokens[0].hidden);
    EXPECT_TRUE(tokens[1].hidden);
}

TEST(CFormulaLexer, ReportsBrokenInputAndGoesOn)
{
    const struct
    {
        const char* text;
        std::vector<E> types; // what survives
    } cases[] = {
        {"1 + 2 ?", {E::INTEGER, E::PLUS, E::INTEGER}},
        {"?", {}},
        {"\"", {}},
        {":", {}},
        {";", {}},
        {"[", {}},
        {"]", {}},
        {"{", {}},
        {"}", {}},
        {"~", {}},
        {"\\", {}},
        {"\v", {}},
        {"\x01", {}},
        {"\x80", {}},
        {"\xff", {}},
        {"a ? b", {E::IDENT, E::IDENT}},
        {"5.", {}},
        {".", {}},
        {"&", {}},
        {"|", {}},
        {"'a\tb'", {}},
        {"'open", {}},
        {"#open", {}},
        {"'\\q'", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<CFormulaToken> tokens;
        // GoogleTest allows one capture of standard error at a time, so it must be fetched again
        // before the next row starts one.
        testing::internal::CaptureStderr();
        const int errors = CFormulaLexer::Tokenize(c.text, tokens);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // we share the host's process
        EXPECT_GE(errors, 1);
        // An empty list in the table means that the survivors are not compared, not that there
        // must be none.
        if (!c.types.empty())
        {
            EXPECT_EQ(TypesOf(tokens), c.types);
        }
    }
}

// A null pointer counts as empty text, not as an error.
TEST(CFormulaLexer, NullTextHasNoTokens)
{
    std::vector<CFormulaToken> tokens;
    EXPECT_EQ(CFormulaLexer::Tokenize(nullptr, tokens), 0);
    EXPECT_TRUE(tokens.empty());
}
