/*
 * Feeds small XML skins to CSkinParser, from strings or from files in a temporary folder, and
 * compares the events its element handlers record, the parse result and the text of the message
 * log. In the event text an element opens as "E(v=1)", with its attributes in name order, and ends
 * as "/E". Most tests are tables whose rows each get a fresh fixture, so variables, templates and
 * messages of one row cannot reach the next. Directives such as VARIABLE or INCLUDE leave no event
 * of their own; they show through the elements they affect or bring in.
 */
#include "Common/Velmor/AppEngine/ParserTestSupport.h"
#include "Support/CTemporaryFolder.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Velmor::AppEngine
{
namespace
{
using Testing::CEventRecorder;
using Testing::FormatLog;
using Testing::WriteFile;

// The order of the members matters: the parser is given the address of the log, so the log is
// declared first, which builds it before the parser and destroys it after.
struct SParserFixture
{
    // Names outside this list are logged as "unknown tag" and skipped, unless a definition or a
    // template of the test gives them a meaning.
    SParserFixture() { recorder.Handle(parser, {"R", "E", "F", "A", "B", "C", "I"}); }
    bool Parse(const std::string& xml) { return parser.ParseString(xml.c_str()); }

    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    CEventRecorder recorder;
};

TEST(SkinParser, DollarReferencesFollowTheDelimiterRules)
{
    // A resolved reference gives up both delimiters, yet its closing one may also open the next
    // name: "$a$b$" gives "12". An unknown name stays as text and its closing delimiter can still
    // open a reference: in "x$c$a$y" the "$c" is kept, then "$a$" becomes 1, which gives "x$c1y".
    const struct
    {
        const char* value;
        const char* expected;
    } cases[] = {
        {"$a$$b$", "12"},  {"$a$-$b$", "1-2"}, {"5$", "5$"},      {"$c$", "$c$"},   {"$$", "$$"},
        {"$", "$"},        {"$a$$", "1$"},     {"$$a$", "$1"},    {"$a$b$", "12"},  {"x$c$a$y", "x$c1y"},
        {"$$$", "$$$"},    {"no refs", "no refs"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        SParserFixture f;
        // A variable with an empty name exists here, and the rows "$$" and "$$$" still expect
        // their text unchanged, so two delimiters side by side are no reference.
        f.parser.SetVariable("", "never");
        ASSERT_TRUE(f.Parse(std::string("<R><VARIABLE id=\"a\" value=\"1\"/><VARIABLE id=\"b\" value=\"2\"/>"
                                        "<E v=\"") +
                            c.value + "\"/></R>"));
        // Event 0 is "R()" and the two VARIABLE elements record nothing, so E is event 1. If E is
        // missing, at() throws instead of reading past the end.
        EXPECT_EQ(f.recorder.events.at(1), std::string("E(v=") + c.expected + ")");
    }
}

// One parse of a small set of files. Paths are relative to the temporary folder, and the expected
// events and messages write that folder as "~".
struct SFileCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> files; // "main.xml" is parsed
    const char* events;
    bool result;
    const char* messages;
};

void RunFileCases(const std::vector<SFileCase>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A folder for each row keeps the files apart; otherwise an a.xml left by one row could
        // satisfy an include of another.
        Velmor::Testing::CTemporaryFolder folder;
        // Made before the files are written, since some rows put files such as "sub/b.xml" into
        // it.
        folder.MakeFolder("sub");
        for (const auto& [path, text] : c.files)
            WriteFile(folder / path, text);
        SParserFixture f;
        EXPECT_EQ(f.parser.ParseFile((folder / "main.xml").c_str()), c.result);
        // The folder's path is not known when the table is written, so it is replaced by "~"
        // before the comparison, here and in the messages.
        EXPECT_EQ(Testing::WithFolderAsTilde(f.recorder.Joined(), folder.Path()), c.events);
        EXPECT_EQ(Testing::WithFolderAsTilde(FormatLog(f.log), folder.Path()), c.messages);
    }
}

TEST(SkinParser, IncludeDirectives)
{
    // A plain relative path starts at the folder of main.xml, so sub/b.xml asking for "a.xml" gets
    // the root one, and needs $_DIR_$ to reach its neighbour. INCLUDE_ONCE treats "a.xml" and
    // "./a.xml" as one file. In the last row the broken a.xml stops before F is closed, but the
    // parser goes on with the E after the include, and the parse as a whole still returns false.
    RunFileCases({
        {"relative to the root file, not to the including file",
         {{"main.xml", "<R><INCLUDE file='sub/b.xml'/></R>"},
          {"sub/b.xml", "<I><INCLUDE file='a.xml'/></I>"},
          {"a.xml", "<E v='root'/>"},
          {"sub/a.xml", "<E v='sub'/>"}},
         "R() I() E(v=root) /E /I /R",
         true,
         ""},
        {"$_DIR_$ names the including file's folder",
         {{"main.xml", "<R><INCLUDE file='sub/b.xml'/><E f='$_FILE_$'/></R>"},
          {"sub/b.xml", "<I d='$_DIR_$'><INCLUDE file='$_DIR_$a.xml'/></I>"},
          {"a.xml", "<E v='root'/>"},
          {"sub/a.xml", "<E v='sub'/>"}},
         "R() I(d=~/sub/) E(v=sub) /E /I E(f=~/main.xml) /E /R",
         true,
         ""},
        {"INCLUDE_ONCE twice reads once; INCLUDE then reads again",
         {{"main.xml", "<R><INCLUDE_ONCE file='a.xml'/><INCLUDE_ONCE file='./a.xml'/><INCLUDE file='a.xml'/></R>"},
          {"a.xml", "<E/>"}},
         "R() E() /E E() /E /R",
         true,
         ""},
        {"ignore_missing true skips a missing file",
         {{"main.xml", "<R><INCLUDE file='none.xml' ignore_missing='true'/><E/></R>"}},
         "R() E() /E /R",
         true,
         ""},
        {"ignore_missing 1 does not",
         {{"main.xml", "<R><INCLUDE_ONCE file='none.xml' ignore_missing='1'/></R>"}},
         "R() /R",
         false,
         "E:~/none.xml: file does not exist"},
        {"content is parsed in place, file ignored",
         {{"main.xml", "<R><INCLUDE content='&lt;E v=\"c\" f=\"$_FILE_$\"/&gt;' file='none.xml'/></R>"}},
         "R() E(f=~/main.xml v=c) /E /R",
         true,
         ""},
        {"an included file's errors fail the parse",
         {{"main.xml", "<R><INCLUDE file='a.xml'/><E/></R>"}, {"a.xml", "<E><F></E>"}},
         "R() E() F() E() /E /R",
         false,
         "E:Fatal error line 1: expected end of tag 'F' (a.xml)"},
    });
}

TEST(SkinParser, VariableDirectives)
{
    // A formula's result is written with up to 20 decimals and no trailing zeros, so 1/3 shows the
    // digits of the nearest double, and whole numbers have no decimal point. 100000*100000 gives
    // 10000000000, more than 32 bits can hold. A formula wins over a value, and a variable with
    // neither is defined as empty text.
    const struct
    {
        const char* attributes;
        const char* expected;
    } cases[] = {
        {"formula='1+1'", "2"},
        {"formula='1/3'", "0.33333333333333331483"},
        {"formula='0.1'", "0.10000000000000000555"},
        {"formula='-4'", "-4"},
        {"formula='100000*100000'", "10000000000"},
        {"formula='2*3' value='x'", "6"},
        {"value='$a$ and $b$'", "1 and 2"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        SParserFixture f;
        // The variable a changes after v is defined and before v is used. The row that expects "1
        // and 2" therefore shows that references in a value are replaced at the definition, not at
        // the use.
        ASSERT_TRUE(f.Parse(std::string("<R><VARIABLE id='a' value='1'/><VARIABLE id='b' value='2'/>"
                                        "<VARIABLE id='v' ") +
                            c.attributes + "/><VARIABLE id='a' value='changed' override='true'/><E v='$v$'/></R>"));
        EXPECT_EQ(f.recorder.events.at(1), std::string("E(v=") + c.expected + ")");
        // The second definition of a stays silent because of override='true'; with
        // override='false' a redefinition logs a warning, as FailureMessages shows.
        EXPECT_EQ(FormatLog(f.log), "");
    }
}

TEST(SkinParser, RepeatDirective)
{
    // The count is a formula cut down to a whole number: 2.9 gives two rounds, while -1 or no
    // count gives none. An index_list keeps its empty items, so "a;;b" runs three times. With
    // index_name='i' the name $index$ is no longer set and stays as text. The index passes
    // 2147483647 without wrapping to a negative number.
    const struct
    {
        const char* attributes;
        const char* body;
        const char* expected;
    } cases[] = {
        {"count='3' start='1'", "<E i='$index$'/>", "E(i=1) E(i=2) E(i=3)"},
        {"count='2+1'", "<E i='$index$'/>", "E(i=0) E(i=1) E(i=2)"},
        {"count='2.9'", "<E i='$index$'/>", "E(i=0) E(i=1)"},
        {"count='-1'", "<E/>", ""},
        {"", "<E/>", ""},
        {"index_list='a;;b'", "<E i='$index$'/>", "E(i=a) E(i=) E(i=b)"},
        {"count='2' index_name='i'", "<E i='$i$' j='$index$'/>", "E(i=0 j=$index$) E(i=1 j=$index$)"},
        // The outer replay replaced $index$ in the nested body before the nested REPEAT recorded it.
        {"count='2'", "<REPEAT count='2' start='$index$'><E i='$index$'/></REPEAT>", "E(i=0) E(i=0) E(i=1) E(i=1)"},
        {"count='2' start='2147483647'", "<E i='$index$'/>", "E(i=2147483647) E(i=2147483648)"},
        {"count='2'", "<LOCAL_VARIABLE id='l' value='$index$'/><E l='$l$'/>", "E(l=0) E(l=1)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + c.body);
        SParserFixture f;
        f.recorder.Handle(f.parser, {}); // keeps R and E
        ASSERT_TRUE(f.Parse(std::string("<R><REPEAT ") + c.attributes + ">" + c.body + "</REPEAT><F l='$l$'/></R>"));
        std::string events;
        // Keeps the opening events of E; closing events start with "/", and R and F are dropped,
        // so the expected text lists just the rounds of the loop.
        for (const auto& event : f.recorder.events)
            if (event[0] == 'E')
                events += (events.empty() ? "" : " ") + event;
        EXPECT_EQ(events, c.expected);
        // A LOCAL_VARIABLE of the body is gone once its iteration ended.
        EXPECT_EQ(f.recorder.events.at(f.recorder.events.size() - 3), "F(l=$l$)");
    }
}

TEST(SkinParser, LocalVariableUnderTheRootLastsUntilTheRootEnds)
{
    // The variable l ends with the A that holds it, while k, set directly under R, is still there
    // in B and in the last E. The variable m is an ordinary one with value 3; the LOCAL_VARIABLE
    // of the same name overwrites it with 4, and that value remains after A has ended.
    SParserFixture f;
    ASSERT_TRUE(f.Parse("<R><A><LOCAL_VARIABLE id='l' value='1'/><E l='$l$'/></A><E l='$l$'/>"
                        "<LOCAL_VARIABLE id='k' value='2'/><B><E k='$k$'/></B><VARIABLE id='m' value='3'/>"
                        "<A><LOCAL_VARIABLE id='m' value='4'/></A><E m='$m$' k='$k$'/></R>"));
    EXPECT_EQ(f.recorder.Joined(), "R() A() E(l=1) /E /A E(l=$l$) /E B() E(k=2) /E /B A() /A E(k=2 m=4) /E /R");
}

TEST(SkinParser, DefinitionsAndTemplates)
{
    // In the first row C2 builds on B2, which builds on E: x=1 comes from B2, while y=2 and z=2
    // come from C2, the nearer definition. In the second row $a$ is known when D is defined and is
    // fixed as 1, whereas $b$ is still unknown, stays as text and becomes 3 at the use. Template
    // defaults work alike: T has n='2' and loops twice, and a use with n='1' loops once.
    const struct
    {
        const char* name;
        const char* xml;
        const char* events;
    } cases[] = {
        {"chained defaults, the nearer definition winning",
         "<DEFINE><B2 base_type='E' x='1' y='1'/><C2 base_type='B2' y='2' z='2'/></DEFINE><C2/><C2 x='9' "
         "base_type='own'/>",
         "E(base_type=B2 x=1 y=2 z=2) /E E(base_type=own x=9 y=2 z=2) /E"},
        {"defaults substituted at the definition and at the use",
         "<VARIABLE id='a' value='1'/><DEFINE><D base_type='E' x='$a$' y='$b$'/></DEFINE>"
         "<VARIABLE id='a' value='2' override='1'/><VARIABLE id='b' value='3'/><D/>",
         "E(base_type=E x=1 y=3) /E"},
        {"children of a DEFINE child are definitions too; UNDEFINE removes",
         "<DEFINE><D base_type='E'><G base_type='F'/></D></DEFINE><G/><UNDEFINE><G/><NEVER/></UNDEFINE><G/><D/>",
         "F(base_type=F) /F E(base_type=E) /E"},
        {"template parameters and defaults",
         "<TEMPLATE id='T' width='10'><E w='$width$' o='$other$'/></TEMPLATE><T width='20'/><T other='x'/>",
         "E(o=$other$ w=20) /E E(o=x w=10) /E"},
        {"a template without marker replays before the children",
         "<TEMPLATE id='T'><A/></TEMPLATE><T><C/></T>", "A() /A C() /C"},
        {"the marker between A and B takes the children",
         "<TEMPLATE id='T'><A/><TEMPLATE_INNER_CONTENT><F/></TEMPLATE_INNER_CONTENT><B/></TEMPLATE><T><C/></T>",
         "A() /A C() /C B() /B"},
        {"a marker inside A wraps the children",
         "<TEMPLATE id='W'><A><TEMPLATE_INNER_CONTENT/></A></TEMPLATE><W><C/></W>", "A() C() /C /A"},
        {"a parameter wins over a variable inside the template only",
         "<VARIABLE id='p' value='var'/><TEMPLATE id='T'><E v='$p$'/></TEMPLATE><T p='param'><F v='$p$'/></T>",
         "E(v=param) /E F(v=var) /F"},
        {"REPEAT and VARIABLE inside a template run at each use",
         "<TEMPLATE id='T' n='2'><VARIABLE id='last' value='$n$' override='1'/><REPEAT count='$n$'>"
         "<E i='$index$' n='$last$'/></REPEAT></TEMPLATE><T/><T n='1'/>",
         "E(i=0 n=2) /E E(i=1 n=2) /E E(i=0 n=1) /E"},
        {"a template defined inside a template is defined when it is replayed",
         "<TEMPLATE id='O'><TEMPLATE id='N'><E/></TEMPLATE></TEMPLATE><N/><O/><N/>", "E() /E"},
        {"templates are defined once; directives inside a recorded template wait",
         "<TEMPLATE id='T'><E v='1'/></TEMPLATE><TEMPLATE id='T'><E v='2'/></TEMPLATE><T/>", "E(v=1) /E"},
        {"a defined element may stand for a template",
         "<TEMPLATE id='T'><E v='$v$'/></TEMPLATE><DEFINE><D base_type='T' v='d'/></DEFINE><D/>",
         "E(v=d) /E"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SParserFixture f;
        // The result is not checked because it is not the same for all rows: defining T twice
        // makes the parse fail, although the first definition is kept and replayed.
        f.Parse(std::string("<R>") + c.xml + "</R>");
        std::string events = f.recorder.Joined();
        // The wrapping "R() " and " /R" take 7 characters, so 8 is the least that leaves an event
        // between them. Without this stop, a shorter text would make the subtraction below wrap or
        // substr throw.
        ASSERT_GE(events.size(), 8u);
        EXPECT_EQ(events.substr(4, events.size() - 7), c.events); // without "R() " and " /R"
    }
}

TEST(SkinParser, SelfInstantiatingTemplateStopsAfter128Levels)
{
    // T contains itself, so each level records "E()" and "/E" before it opens the next. With the
    // opening of R that makes 1 + 2 * 128 = 257 events.
    SParserFixture f;
    EXPECT_FALSE(f.Parse("<R><TEMPLATE id='T'><E/><T/></TEMPLATE><T/></R>"));
    // The parse stops there: the root's end is not read.
    EXPECT_EQ(f.recorder.events.size(), 1u + 2u * 128u);
    // The error is logged once, not again by each of the enclosing levels as the parse gives up.
    EXPECT_EQ(f.log.GetMessageCount(0), 1);
    EXPECT_EQ(FormatLog(f.log), "E:Recursion detected: 'T has been recursively instantiated more than 128 times.");
}

TEST(SkinParser, RootRule)
{
    Velmor::Testing::CTemporaryFolder folder;
    WriteFile(folder / "a.xml", "<R><E/></R>");
    // A wrong root or a second R makes the parse return false but does not stop it. The offending
    // element gets no event, while its children are still handled: E is seen inside X and inside
    // the R of the included a.xml.
    const struct
    {
        const char* xml;
        const char* events;
        const char* messages;
    } cases[] = {
        {"<X><E/></X>", "E() /E", "E:Invalid file: root element must be 'R'"},
        {"<R><INCLUDE file='a.xml'/></R>", "R() E() /E /R", "E:Invalid file: 'R' is reserved for root element"},
        {"<R><R/><E/></R>", "R() E() /E /R", "E:Invalid file: 'R' is reserved for root element"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        SParserFixture f;
        // The fixture names no root element, so the rule has to be switched on for each parser
        // before it parses.
        f.parser.SetRootElementName("R");
        // Text parsed from a string has no file of its own, so includes are looked up from this
        // path. It ends in a slash here and has none in FailureMessages; both forms work.
        f.parser.SetRootFilePath((folder.Path() + "/").c_str());
        EXPECT_FALSE(f.Parse(c.xml));
        EXPECT_EQ(f.recorder.Joined(), c.events);
        EXPECT_EQ(FormatLog(f.log), c.messages);
    }
}

TEST(SkinParser, HandlerResultsAndRepeatedParses)
{
    SParserFixture f;
    // A handler that returns false makes the whole parse false, but the remaining elements are
    // still visited. The same parser then succeeds, so an earlier failure does not stick.
    f.recorder.result = false;
    EXPECT_FALSE(f.Parse("<R><E/><F/></R>"));
    EXPECT_EQ(f.recorder.Joined(), "R() E() /E F() /F /R");
    f.recorder.result = true;
    f.recorder.events.clear();
    EXPECT_TRUE(f.Parse("<R><E/><Unknown><F/></Unknown></R>"));
    EXPECT_EQ(f.recorder.Joined(), "R() E() /E F() /F /R");
    // The log was not cleared after the first parse, so this also shows that a handler's false
    // result logs nothing by itself. Unknown is skipped, but its child F is still handled.
    EXPECT_EQ(FormatLog(f.log), "I:Skipping 'Unknown': unknown tag");
    // The same text twice gives the same answer and the same messages.
    const std::string xml = "<R><TEMPLATE id='T'/><DEFINE><D base_type='E'/></DEFINE><VARIABLE id='v'/><T/><D/>"
                            "<Unknown/></R>";
    f.log.Clear();
    EXPECT_TRUE(f.Parse(xml));
    const std::string first = FormatLog(f.log);
    // T, D and v were all defined by the parse above. If they outlived it, the second parse would
    // log them as already defined and fail on T.
    f.log.Clear();
    EXPECT_TRUE(f.Parse(xml));
    EXPECT_EQ(FormatLog(f.log), first);
    EXPECT_EQ(first, "I:Skipping 'Unknown': unknown tag");
}

TEST(SkinParser, FailureMessages)
{
    Velmor::Testing::CTemporaryFolder folder;
    const std::string missing = folder / "missing.xml";
    // The prefix "E:" does not decide the result: a definition without base_type logs an error,
    // yet the parse returns true. That failed redefinition also removes the earlier D, so its use
    // is then an unknown tag. The parentheses at the end of the XML errors hold the file name,
    // which is empty for a string. FormatLog joins several messages with " | ".
    const struct
    {
        const char* xml;
        bool result;
        // A std::string rather than a pointer, because some rows build their text from the
        // temporary folder's path and the row has to own it.
        std::string messages;
    } cases[] = {
        {"<R><E></R>", false, "E:Fatal error line 1: expected end of tag 'E' ()"},
        {"", false, "E:Fatal error line 1: invalid document structure ()"},
        {"not xml", false, "E:Fatal error line 1: invalid document structure ()"},
        {"<R><INCLUDE file='missing.xml'/></R>", false, "E:" + missing + ": file does not exist"},
        {"<R><DEFINE><VARIABLE base_type='E'/></DEFINE></R>", false,
         "E:VARIABLE: you cannot redefine reserved elements. Please choose another name for your definition"},
        {"<R><DEFINE><D base_type='E'/><D base_type='F'/></DEFINE></R>", true,
         "W:D: this element has already been defined. The new definition overrides the previous one."},
        {"<R><DEFINE><D base_type='E'/><D/></DEFINE><D/></R>", true,
         "E:D: invalid definition, the mandatory 'base_type' attribute is not defined | W:D: this element has already "
         "been defined. The new definition overrides the previous one. | I:Skipping 'D': unknown tag"},
        {"<R><DEFINE><D base_type='D'/></DEFINE></R>", true,
         "E:D: base_type cannot be the same as the defined element name."},
        {"<R><TEMPLATE><E/></TEMPLATE><E/></R>", false, "E:id attribute missing in template definition."},
        {"<R><TEMPLATE id='T'/><TEMPLATE id='T'><E/></TEMPLATE><T/></R>", false, "E:'T': template already defined."},
        {"<R><TEMPLATE id='T'><TEMPLATE_INNER_CONTENT/><TEMPLATE_INNER_CONTENT/></TEMPLATE><T/></R>", true,
         "W:TEMPLATE_INNER_CONTENT: cannot be used multiple times within a TEMPLATE | I:Skipping "
         "'TEMPLATE_INNER_CONTENT': unknown tag"},
        {"<R><VARIABLE value='1'/><LOCAL_VARIABLE id=''/></R>", false,
         "E:mandatory id for VARIABLE attribute empty or missing | E:mandatory id for VARIABLE attribute empty or "
         "missing"},
        {"<R><VARIABLE id='v'/><VARIABLE id='v' override='false'/></R>", true,
         "W:v variable already in use. New definition will overwrite previous one."},
        {"<R><VARIABLE id='v' formula='1+'/></R>", false, "E:v:'1+' is an invalid formula."},
        {"<R>\n<REPEAT count='abc'><E/></REPEAT></R>", false, "E:Line 2:'abc' is an invalid formula."},
        {"<R><REPEAT start='1+' count='1'><E/></REPEAT></R>", false, "E:Line 1:'1+' is an invalid formula."},
        {"<R><REPEAT index_list='a' count='3'><E/></REPEAT></R>", true,
         "W:REPEAT: index_list attribute overrides count attribute"},
        {"<R><X/></R>", true, "I:Skipping 'X': unknown tag"},
        {"<!DOCTYPE R [<!ATTLIST R a CDATA #IMPLIED><!ATTLIST R a CDATA #IMPLIED>]><R/>", true,
         "W:1: attribute 'a' has already been declared for element 'R' ()"},
        {"<R build_time_script_include='s.as'/>", false,
         "E:build_time_script_include: scripts are not available, '" + (folder / "s.as") + "' is not loaded"},
        {"<R><VARIABLE id='s' script='1+1'/></R>", false,
         "E:s: scripts are not available, the VARIABLE's script is not run"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        SParserFixture f;
        f.parser.SetRootElementName("R");
        // Makes "missing.xml" and "s.as" resolve into the temporary folder, which is what the
        // expected messages spell out.
        f.parser.SetRootFilePath(folder.Path().c_str());
        EXPECT_EQ(f.Parse(c.xml), c.result);
        EXPECT_EQ(FormatLog(f.log), c.messages);
    }
}
} // namespace
} // namespace Velmor::AppEngine
