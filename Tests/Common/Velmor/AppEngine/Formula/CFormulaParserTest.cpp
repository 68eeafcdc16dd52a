/*
 * Parses formula texts and compares the resulting trees, mostly in the printed form of
 * ToStringTree, where an operator or function name stands before its children in parentheses.
 * Parse gives the verdict, and GetTree then hands out the root, which is a null node after a
 * failure. Lexical and syntax errors are counted apart, because a stray character alone does not
 * make a formula invalid. Further tests walk the nodes by hand, use one parser for several texts
 * and try the nesting limit.
 */
#include "Velmor/AppEngine/Formula/CFormulaParser.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmor::AppEngine::Formula;
using E = EFormulaTokenType;

TEST(CFormulaParser, BuildsTreesWithTheGrammarsPrecedenceAndAssociativity)
{
    // Binary operators group to the left, power included: "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2, that is 64
    // and not 512. A prefix operator takes only the primary after it, so "not p == q" compares
    // (not p) with q. Operators keep the spelling of the formula, which is why "or" and "||" give
    // different root texts.
    const struct
    {
        const char* text;
        const char* tree;
    } cases[] = {
        {"1 - 2 - 3", "(- (- 1 2) 3)"},
        {"1 - 2 + 3", "(+ (- 1 2) 3)"},
        {"2 + 3 * 4", "(+ 2 (* 3 4))"},
        {"(2 + 3) * 4", "(* (+ 2 3) 4)"},
        {"8 / 4 % 3 * 2", "(* (% (/ 8 4) 3) 2)"},
        {"2 ^ 3 ^ 2", "(^ (^ 2 3) 2)"},
        {"2 * 3 ^ 2", "(* 2 (^ 3 2))"},
        {"p or q and r", "(or (PARAM p) (and (PARAM q) (PARAM r)))"},
        {"p || q && r", "(|| (PARAM p) (&& (PARAM q) (PARAM r)))"},
        {"p and q or r", "(or (and (PARAM p) (PARAM q)) (PARAM r))"},
        {"not p == q", "(== (not (PARAM p)) (PARAM q))"},
        {"p < q == r < s", "(== (< (PARAM p) (PARAM q)) (< (PARAM r) (PARAM s)))"},
        {"p < q < r", "(< (< (PARAM p) (PARAM q)) (PARAM r))"},
        {"a = b <> c", "(<> (= (PARAM a) (PARAM b)) (PARAM c))"},
        {"a <= b + 1", "(<= (PARAM a) (+ (PARAM b) 1))"},
        {"a >= 1 != b > 2", "(!= (>= (PARAM a) 1) (> (PARAM b) 2))"},
        {"1 + 2 == 3 and x", "(and (== (+ 1 2) 3) (PARAM x))"},
        // Prefix operators bind tighter than power and stand alone before a primary.
        {"-x ^ 2", "(^ (NEGATE (PARAM x)) 2)"},
        {"-2 ^ 2", "(^ (NEGATE 2) 2)"},
        {"2 ^ -1", "(^ 2 (NEGATE 1))"},
        {"2 * -3", "(* 2 (NEGATE 3))"},
        {"2 - -3", "(- 2 (NEGATE 3))"},
        {"-(-3)", "(NEGATE (NEGATE 3))"},
        {"!x", "(! (PARAM x))"},
        {"not (x + 1)", "(not (+ (PARAM x) 1))"},
        // Names, calls and literals.
        {"x", "(PARAM x)"},
        {"OR + Not", "(+ (PARAM OR) (PARAM Not))"},
        {"a.b[2] + $c", "(+ (PARAM a.b[2]) (PARAM $c))"},
        {"f()", "f"},
        {"f(x)", "(f (PARAM x))"},
        {"g (1)", "(g 1)"},
        {"f(1, 2, 3)", "(f 1 2 3)"},
        {"min(x, max(1, y))", "(min (PARAM x) (max 1 (PARAM y)))"},
        {"if(x > 0, 1, -1)", "(if (> (PARAM x) 0) 1 (NEGATE 1))"},
        {"f(g(x), (y))", "(f (g (PARAM x)) (PARAM y))"},
        {".5 + 12.25", "(+ .5 12.25)"},
        {"true + false", "(+ true false)"},
        {"'text'", "'text'"},
        {"#2020-01-01#", "#2020-01-01#"},
        {" ( ( 1 ) ) ", "1"},
        {"\t1\n+\r2\f", "(+ 1 2)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CFormulaParser parser;
        // A failed ASSERT leaves the whole test, so the tree of a rejected formula is not looked
        // at and the rows after it do not run.
        ASSERT_TRUE(parser.Parse(c.text));
        EXPECT_EQ(parser.GetSyntaxErrorCount(), 0);
        EXPECT_EQ(parser.GetTree().ToStringTree(), c.tree);
    }
}

TEST(CFormulaParser, RejectsSyntaxErrors)
{
    // A prefix operator cannot follow another one directly: "--3" and "not -3" fail, while "-(-3)"
    // is valid because the parentheses make a primary. "3x" and "1e5" are fine for the lexer but
    // leave two operands side by side. In "1 OR 2" the capitals make OR a name, with the same
    // result.
    const char* const cases[] = {
        "",       "   ",       "1 +",    "* 2",      "--3",
        "-not 3", "not not 3", "not -3", "2 - - -3", "f(,)",
        "f(1,)",  "f(1 2)",    "(1",     "1)",       "()",
        "x y",    "1 2",       "3x",     "1e5",      "x not",
        "x 'a'",  "f(1)(2)",   "1 + 2,", "(1 + 2",   "if(x > 0, 1, -1",
        "1 OR 2", "2 ** 3",
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        CFormulaParser parser;
        EXPECT_FALSE(parser.Parse(text));
        EXPECT_GE(parser.GetSyntaxErrorCount(), 1);
        // No partial tree is left after a syntax error.
        EXPECT_TRUE(parser.GetTree().IsNull());
    }
}

TEST(CFormulaParser, DropsStrayCharactersWhenTheRestIsAFormula)
{
    // Each text has one character the lexer cannot use. Without it, "1 ~+ 2" reads as 1 + 2 and
    // parses. The vertical tab belongs here because it does not count as white space.
    const struct
    {
        const char* text;
        const char* tree;
    } cases[] = {
        {"1 + 2 ?", "(+ 1 2)"},
        {"1 ~+ 2", "(+ 1 2)"},
        {"x\v* 2", "(* (PARAM x) 2)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CFormulaParser parser;
        ASSERT_TRUE(parser.Parse(c.text));
        EXPECT_EQ(parser.GetLexicalErrorCount(), 1);
        EXPECT_EQ(parser.GetTree().ToStringTree(), c.tree);
    }
}

TEST(CFormulaParser, GivesNodesTheirTokenTypeTextAndChildren)
{
    CFormulaParser parser;
    // The tree is (<> (NEGATE (abs (PARAM x))) (not 2.5)); the checks below go down its left
    // branch first and then the right one.
    ASSERT_TRUE(parser.Parse("-abs(x) <> not 2.5"));
    const CFormulaNode root = parser.GetTree();
    EXPECT_EQ(root.GetType(), E::NOTEQUALS);
    EXPECT_STREQ(root.GetText(), "<>");
    ASSERT_EQ(root.GetChildCount(), 2);

    const CFormulaNode negate = root.GetChild(0);
    EXPECT_EQ(negate.GetType(), E::NEGATE);
    // The node of a sign carries the word NEGATE instead of the "-" that was typed, which tells it
    // from a subtraction.
    EXPECT_STREQ(negate.GetText(), "NEGATE");
    ASSERT_EQ(negate.GetChildCount(), 1);
    const CFormulaNode call = negate.GetChild(0);
    EXPECT_EQ(call.GetType(), E::IDENT);
    EXPECT_STREQ(call.GetText(), "abs");
    ASSERT_EQ(call.GetChildCount(), 1);
    // A parameter is a PARAM node with the name as its only child, whereas a call is the IDENT
    // itself with the arguments as children. Code that walks the tree must go one level down for a
    // parameter's name.
    const CFormulaNode param = call.GetChild(0);
    EXPECT_EQ(param.GetType(), E::PARAM);
    EXPECT_STREQ(param.GetText(), "PARAM");
    ASSERT_EQ(param.GetChildCount(), 1);
    EXPECT_EQ(param.GetChild(0).GetType(), E::IDENT);
    EXPECT_STREQ(param.GetChild(0).GetText(), "x");
    EXPECT_EQ(param.GetChild(0).GetChildCount(), 0);

    const CFormulaNode notNode = root.GetChild(1);
    EXPECT_EQ(notNode.GetType(), E::NOT);
    EXPECT_STREQ(notNode.GetText(), "not");
    ASSERT_EQ(notNode.GetChildCount(), 1);
    EXPECT_EQ(notNode.GetChild(0).GetType(), E::FLOAT);
    EXPECT_STREQ(notNode.GetChild(0).GetText(), "2.5");

    // Out of range and null nodes answer nothing rather than crash.
    EXPECT_TRUE(root.GetChild(2).IsNull());
    // A negative index is treated like one past the end.
    EXPECT_TRUE(root.GetChild(-1).IsNull());
    EXPECT_EQ(CFormulaNode().GetType(), E::INVALID);
    EXPECT_STREQ(CFormulaNode().GetText(), "");
    EXPECT_EQ(CFormulaNode().GetChildCount(), 0);
}

TEST(CFormulaParser, LiteralNodesHaveTheirTypes)
{
    // "f()" and "x" differ in the root type alone: a call without arguments is an IDENT that has
    // no children, a bare name is a PARAM.
    const struct
    {
        const char* text;
        E type;
    } cases[] = {
        {"7", E::INTEGER},    {"0.25", E::FLOAT},    {"'s'", E::STRING}, {"#d#", E::DATETIME},
        {"true", E::BOOLEAN}, {"false", E::BOOLEAN}, {"f()", E::IDENT},  {"x", E::PARAM},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CFormulaParser parser;
        ASSERT_TRUE(parser.Parse(c.text));
        EXPECT_EQ(parser.GetTree().GetType(), c.type);
    }
}

TEST(CFormulaParser, NullTextIsInvalidAndAParserCanBeReused)
{
    CFormulaParser parser;
    EXPECT_FALSE(parser.Parse(nullptr));
    EXPECT_TRUE(parser.GetTree().IsNull());

    // The failure comes first on purpose: the error count must be back at 0 after the next good
    // text, not carried over.
    ASSERT_FALSE(parser.Parse("1 +"));
    ASSERT_TRUE(parser.Parse("1 + 2"));
    EXPECT_EQ(parser.GetSyntaxErrorCount(), 0);
    EXPECT_EQ(parser.GetTree().ToStringTree(), "(+ 1 2)");

    // Release gives up the tree of the last successful parse.
    parser.Release();
    EXPECT_TRUE(parser.GetTree().IsNull());
}

TEST(CFormulaParser, CountsErrorsWithoutWritingToStandardError)
{
    // A plug-in shares the host's process and its standard error.
    const struct
    {
        // "1 + 2 ?" is valid in spite of its lexical error. "?" alone is not, since nothing is
        // left to parse once the character is dropped.
        const char* text;
        bool valid;
    } cases[] = {{"1 +", false}, {"f(1 2)", false}, {"(1", false}, {"1 + 2 ?", true}, {"?", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CFormulaParser parser;
        testing::internal::CaptureStderr();
        const bool valid = parser.Parse(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(valid, c.valid);
        // The sum is tested because a row may have errors of either kind.
        EXPECT_GE(parser.GetSyntaxErrorCount() + parser.GetLexicalErrorCount(), 1);
    }
}

TEST(CFormulaParser, RefusesParenthesesNestedDeeperThanItsLimit)
{
    using Velmor::AppEngine::Formula::CFormulaParser;
    // Wraps the inner text in count pairs of parentheses: nested(2, "x") is "((x))".
    const auto nested = [](int count, const std::string& inner) {
        return std::string(static_cast<std::size_t>(count), '(') + inner + std::string(count, ')');
    };
    CFormulaParser parser;
    // Exactly kMaxNesting levels are still accepted; the loop below starts at one more. The
    // temporary string lives until Parse has returned, so its c_str() stays valid for the call.
    EXPECT_TRUE(parser.Parse(nested(CFormulaParser::kMaxNesting, "x").c_str()));
    // Parentheses inside string literals must not count. The inner literal sits at full depth,
    // where its three opening ones would go past the limit.
    EXPECT_TRUE(parser.Parse(("')))' + " + nested(CFormulaParser::kMaxNesting, "'((('")).c_str()));
    // The last formula opens its parentheses as a call, so the limit has to hold on that path as
    // well.
    for (const std::string& formula :
         {nested(CFormulaParser::kMaxNesting + 1, "x"), nested(100000, "x"), "f" + nested(100000, "x")})
    {
        EXPECT_FALSE(parser.Parse(formula.c_str()));
        EXPECT_TRUE(parser.GetTree().IsNull());
    }
}
