/*
 * Runs ReplaceThisToken with a live script engine over short fragments: the standalone token
 * changes, while longer identifiers, string literals (even an unterminated one) and comments stay
 * as they are.
 */
#include "ScriptTestSupport.h"

#include "Velmor/AngelScriptEngine/ScriptText.h"

namespace Velmor::AngelScriptEngine
{

TEST(ScriptText, ReplacesOnlyTheTokenThis)
{
    Testing::SEngine e;
    const struct
    {
        const char* code;
        const char* expected;
    } cases[] = {
        {"this.value = 1", "my.gain.value = 1"},
        {"thisValue = this.value; mythis = 2; this_x = 3;", "thisValue = my.gain.value; mythis = 2; this_x = 3;"},
        {"print(\"this\"); print('this');", "print(\"this\"); print('this');"},
        {"// this\nthis.x /* this */", "// this\nmy.gain.x /* this */"},
        {"f(this)+this", "f(my.gain)+my.gain"},
        {"\"unterminated this", "\"unterminated this"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ReplaceThisToken(*e.engine.GetScriptEngine(), c.code, "my.gain"), c.expected);
    }
    // An empty replacement means no replacement; inserting it would leave ".x", which has no
    // object before the dot.
    EXPECT_EQ(ReplaceThisToken(*e.engine.GetScriptEngine(), "this.x", ""), "this.x");
}

} // namespace Velmor::AngelScriptEngine
