// Markup is outside input, and a host waits while a model file is read: no file may crash or hang
// the reader, and nothing it reads may reach outside the files it names.

#include "ParserTestSupport.h"
#include "Support/HostileFiles.h"
#include "Support/CTemporaryFolder.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Velmor::AppEngine
{
namespace
{
using Testing::CEventRecorder;
using Testing::FormatLog;
using Testing::WriteFile;

// One temporary folder, log, parser and recorder per case, so neither files, messages nor parser
// state pass from one case to the next. A test sets limits on the parser first, calls ParseMain,
// then compares the result, the recorded events and the log.
struct SFaultFixture
{
    SFaultFixture()
    {
        recorder.Handle(parser, {"R", "E", "F", "I"});
        // The target for the external entity test: if its content were ever brought in, an E with
        // v=other would show up among the events.
        WriteFile(folder / "other.xml", "<E v='other'/>");
    }
    // Overwrites main.xml on each call, so a test can parse several markups in turn with the same
    // parser.
    bool ParseMain(const std::string& xml)
    {
        WriteFile(folder / "main.xml", xml);
        return parser.ParseFile((folder / "main.xml").c_str());
    }
    // The folder's path is replaced by a tilde, which lets the tests compare whole messages
    // although the folder differs from run to run.
    std::string Messages() const { return Testing::WithFolderAsTilde(FormatLog(log), folder.Path()); }

    Velmor::Testing::CTemporaryFolder folder;
    // Declared before the parser, which is given its address: members are destroyed in reverse
    // order, so the log outlives the parser.
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    CEventRecorder recorder;
};

TEST(SkinParserFaults, IncludeLoopsAreRefusedWithFileAndLine)
{
    {
        SFaultFixture f;
        EXPECT_FALSE(f.ParseMain("<R>\n<INCLUDE file='main.xml'/><E/></R>"));
        EXPECT_EQ(f.recorder.Joined(), "R() E() /E /R");
        EXPECT_EQ(f.Messages(), "E:'~/main.xml' is already being read: the INCLUDE at line 2 of '~/main.xml' would "
                                "read it again and is refused");
    }
    {
        SFaultFixture f;
        WriteFile(f.folder / "b.xml", "<I><INCLUDE file='main.xml'/></I>");
        EXPECT_FALSE(f.ParseMain("<R><INCLUDE file='b.xml'/><E/></R>"));
        EXPECT_EQ(f.recorder.Joined(), "R() I() /I E() /E /R");
        EXPECT_EQ(f.Messages(), "E:'~/main.xml' is already being read: the INCLUDE at line 1 of '~/b.xml' would read "
                                "it again and is refused");
    }
    {
        // A chain of distinct files is bounded too.
        SFaultFixture f;
        CSkinParser::CLimits limits;
        limits.maxIncludeDepth = 3;
        f.parser.SetLimits(limits);
        for (int i = 1; i < 5; ++i)
            WriteFile(f.folder / ("f" + std::to_string(i) + ".xml"),
                      "<I><INCLUDE file='f" + std::to_string(i + 1) + ".xml'/></I>");
        // The end of the chain holds an E, which would appear in the events if the depth limit let
        // the reader get this far.
        WriteFile(f.folder / "f5.xml", "<E/>");
        EXPECT_FALSE(f.ParseMain("<R><INCLUDE file='f1.xml'/></R>"));
        EXPECT_EQ(f.recorder.Joined(), "R() I() I() /I /I /R");
        EXPECT_EQ(f.Messages(), "E:'~/f3.xml': the INCLUDE at line 1 of '~/f2.xml' is nested more than 3 levels deep "
                                "and is refused");
    }
    {
        // A "content" text that includes itself through a variable.
        SFaultFixture f;
        // With its entities decoded, v holds an INCLUDE whose content is $v$ again. No file is
        // read twice here, so the check for a file already being read cannot catch the loop and
        // only the depth limit ends it.
        EXPECT_FALSE(f.ParseMain("<R><VARIABLE id='v' value='&lt;INCLUDE content=\"$v$\"/&gt;'/>"
                                 "<INCLUDE content='$v$'/><E/></R>"));
        EXPECT_EQ(f.recorder.Joined(), "R() E() /E /R");
        EXPECT_EQ(f.Messages(), "E:Line 1 of '~/main.xml': the INCLUDE of content is nested more than 24 levels deep "
                                "and is refused");
    }
}

TEST(SkinParserFaults, DefinitionLoopsAreBounded)
{
    SFaultFixture f;
    // A2 leads to B2, C2 and back to A2 without ever reaching a handled element. Only the A2
    // element itself is dropped: the E inside it and the F after it are still handled.
    EXPECT_FALSE(f.ParseMain("<R><DEFINE><A2 base_type='B2'/><B2 base_type='C2'/><C2 base_type='A2'/></DEFINE>"
                             "<A2><E/></A2><F/></R>"));
    EXPECT_EQ(f.recorder.Joined(), "R() E() /E F() /F /R");
    EXPECT_EQ(f.Messages(), "E:A2: its definition leads through more than 32 definitions (base_type loops back); the "
                            "element is not handled");
}

// Forty variables, each holding "$v$$v$" of the previous one.
std::string DoublingVariables(const char* name, int count)
{
    // A seed of 16 bytes, so variable number i holds 16 * 2^i bytes once substituted: number 1
    // holds 32 and number 18 holds 4194304.
    std::string xml = std::string("<VARIABLE id='") + name + "0' value='0123456789abcdef'/>";
    for (int i = 1; i <= count; ++i)
    {
        // For the name "v" and i = 1 this is $v0$, so each definition refers only to the one just
        // before it and can be substituted as soon as it is read.
        const std::string previous = "$" + std::string(name) + std::to_string(i - 1) + "$";
        xml += "<VARIABLE id='" + std::string(name) + std::to_string(i) + "' value='" + previous + previous + "'/>";
    }
    return xml;
}

TEST(SkinParserFaults, ExpansionIsBounded)
{
    // Little markup that expands enormously. The nested REPEATs ask for 1000 * 1000 * 1000
    // elements, and the empty REPEAT shows that iterations count against the element limit even
    // when they produce nothing. Variable v18 reaches exactly 4194304 bytes, which is allowed, and
    // v19 would double that. In the last case w17 holds 2097152 bytes, within the bound, but three
    // copies of the parameter make 6291456.
    const struct
    {
        const char* name;
        std::string xml;
        const char* message;
    } cases[] = {
        {"a template that uses itself twice", "<TEMPLATE id='T'><E/><T/><T/></TEMPLATE><T/>",
         "E:Recursion detected: 'T has been recursively instantiated more than 128 times."},
        {"nested REPEATs",
         "<REPEAT count='1000'><REPEAT count='1000'><REPEAT count='1000'><F/></REPEAT></REPEAT></REPEAT>",
         "E:The markup expands to more than 100000 elements; the parse stops"},
        {"an empty REPEAT of two thousand million iterations", "<REPEAT count='2147483647'></REPEAT>",
         "E:The markup expands to more than 100000 elements; the parse stops"},
        {"variables that double", DoublingVariables("v", 40),
         "E:Line 1: 'VARIABLE': the value of 'value' grows beyond 4194304 bytes when its variables are substituted; "
         "the parse stops"},
        {"a parameter that doubles",
         DoublingVariables("w", 17) + "<TEMPLATE id='T'><E v='$p$$p$$p$'/></TEMPLATE><T p='$w17$'/>",
         "E:'T': a parameter substitution grows a value beyond 4194304 bytes; the parse stops"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SFaultFixture f;
        CSkinParser::CLimits limits;
        limits.maxElements = 100000;
        f.parser.SetLimits(limits);
        // A limit that failed would run for hours or exhaust memory: the test's time-out catches it.
        EXPECT_FALSE(f.ParseMain("<R>" + c.xml + "<E/></R>"));
        // Warnings may come first; the parse stops with the one error.
        const std::string messages = f.Messages();
        EXPECT_EQ(f.log.GetMessageCount(0), 1);
        // Must hold before the subtraction below: the sizes are unsigned, so a log shorter than
        // the expected message would wrap around and make substr throw.
        ASSERT_GE(messages.size(), std::string(c.message).size());
        EXPECT_EQ(messages.substr(messages.size() - std::string(c.message).size()), c.message);
        // The parse ended as usual: the parser reads the next file cleanly.
        f.log.Clear();
        // The recorder keeps adding to its events, so those of the stopped parse have to go before
        // the second one is compared.
        f.recorder.events.clear();
        // The doubling case defined v1 in the stopped parse. Here $v1$ must stay as written, which
        // shows that variables do not carry over, and the element count must start again from
        // zero.
        EXPECT_TRUE(f.ParseMain("<R><E v='$v1$'/></R>"));
        EXPECT_EQ(f.recorder.Joined(), "R() E(v=$v1$) /E /R");
        EXPECT_EQ(f.Messages(), "");
    }
}

std::string Repeated(const std::string& text, int count)
{
    std::string repeated;
    for (int i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

// Unlike Repeated, which puts copies side by side, this puts them inside one another: depth 2
// gives two start tags followed by two end tags.
std::string Nested(const char* name, int depth)
{
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += std::string("<") + name + ">";
    for (int i = 0; i < depth; ++i)
        xml += std::string("</") + name + ">";
    return xml;
}

// The first limit stops the reader: nothing after it is read, so what follows (here a tag left
// open, which the reader would report when it reached it) adds no message.
TEST(SkinParserFaults, TheParseStopsAtTheFirstLimit)
{
    const struct
    {
        const char* name;
        std::string xml;
        std::string events;
        const char* message;
    } cases[] = {
        {"nesting", "<R>" + Nested("F", 250) + "<E></R>", "R()" + Repeated(" F()", 199),
         "E:Line 1: 'F': elements are nested more than 200 levels deep; the parse stops"},
        {"nesting in an included file", "<R><INCLUDE file='deep.xml'/><E></R>", "R() I()" + Repeated(" F()", 197),
         "E:Line 1: 'F': elements are nested more than 200 levels deep; the parse stops"},
        {"recursion", "<R><TEMPLATE id='T'><T/><T/></TEMPLATE><E/><T/><E></R>", "R() E() /E",
         "E:Recursion detected: 'T has been recursively instantiated more than 128 times."},
        {"a long attribute", "<R><E/><E v='" + std::string(5000, 'x') + "'/><E></R>", "R() E() /E",
         "E:Line 1: 'E': the value of 'v' is longer than 4096 bytes; the parse stops"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SFaultFixture f;
        CSkinParser::CLimits limits;
        limits.maxAttributeBytes = 4096;
        f.parser.SetLimits(limits);
        // Written for each case, though only the included file case refers to it.
        WriteFile(f.folder / "deep.xml", "<I>" + Nested("F", 250) + "</I>");
        EXPECT_FALSE(f.ParseMain(c.xml));
        EXPECT_EQ(f.recorder.Joined(), c.events);
        // The whole log is compared, not just its end as in the expansion test, so a second
        // message from the unclosed E would fail the case.
        EXPECT_EQ(f.Messages(), c.message);
    }
}

// A file, a "content" text and one attribute value each have a bound that the reader checks
// before it copies them.
TEST(SkinParserFaults, FilesAndAttributesAreBounded)
{
    const std::string e100(100, 'e');
    // Fifty characters of two bytes each: exactly 100 bytes. With one more letter the value has 51
    // characters but 101 bytes, so it is refused only if bytes are counted.
    const std::string accent50 = [] {
        std::string text;
        for (int i = 0; i < 50; ++i)
            text += "\xC3\xA9";
        return text;
    }();
    // The bounds are inclusive: 100 bytes pass and 101 do not. The character reference stands for
    // three bytes, so 98 + 3 = 101. The long file holds 3 + 300 + 4 = 307 bytes. In the last case
    // v holds 4 + 90 = 94 bytes, within the attribute bound, and four copies make 376. That
    // substituted text is measured against the file bound, not the attribute bound.
    const struct
    {
        const char* name;
        std::string xml;
        bool result;
        std::string events;
        const char* message;
    } cases[] = {
        {"a value as long as allowed", "<R><E v='" + e100 + "'/></R>", true, "R() E(v=" + e100 + ") /E /R", ""},
        {"a value one byte longer", "<R><E v='" + e100 + "e'/></R>", false, "R()",
         "E:Line 1: 'E': the value of 'v' is longer than 100 bytes; the parse stops"},
        {"a value counted in UTF-8 bytes", "<R><E v='" + accent50 + "e'/></R>", false, "R()",
         "E:Line 1: 'E': the value of 'v' is longer than 100 bytes; the parse stops"},
        {"a character reference counts as its UTF-8 bytes", "<R><E v='" + std::string(98, 'e') + "&#x20AC;'/></R>",
         false, "R()", "E:Line 1: 'E': the value of 'v' is longer than 100 bytes; the parse stops"},
        {"a file too long", "<R>" + std::string(300, ' ') + "</R>", false, "",
         "E:'~/main.xml' holds 307 bytes, more than the 300 a markup file may hold; the parse stops"},
        {"an included text too long",
         "<R><E/><VARIABLE id='v' value='&lt;E/&gt;" + std::string(90, ' ') + "'/><INCLUDE content='$v$$v$$v$$v$'/><F/></R>",
         false, "R() E() /E",
         "E:A markup text holds 376 bytes, more than the 300 a markup file may hold; the parse stops"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SFaultFixture f;
        CSkinParser::CLimits limits;
        limits.maxAttributeBytes = 100;
        limits.maxFileBytes = 300;
        f.parser.SetLimits(limits);
        EXPECT_EQ(f.ParseMain(c.xml), c.result);
        EXPECT_EQ(f.recorder.Joined(), c.events);
        EXPECT_EQ(f.Messages(), c.message);
    }
    // The default bound on a file is far below what would exhaust memory: such a file is not read.
    SFaultFixture f;
    const std::int64_t size = CSkinParser::CLimits().maxFileBytes + 1;
    WriteFile(f.folder / "main.xml", "<R>");
    // Lengthens the file to one byte past the default bound without writing the bytes, so the test
    // needs no buffer of that size.
    ASSERT_EQ(truncate((f.folder / "main.xml").c_str(), static_cast<off_t>(size)), 0);
    EXPECT_FALSE(f.parser.ParseFile((f.folder / "main.xml").c_str()));
    // The file does begin with a start tag for R. That no event is recorded shows the size was
    // checked before any markup was handed on.
    EXPECT_EQ(f.recorder.Joined(), "");
    EXPECT_EQ(f.Messages(), "E:'~/main.xml' holds " + std::to_string(size) + " bytes, more than the " +
                                std::to_string(size - 1) + " a markup file may hold; the parse stops");
}

// The reader holds a start tag, a comment or a text whole, several times over: it reads only so
// far without handing something on, whatever the file's size. It reads in pieces of some tens of
// kilobytes, so the limit here is a few of those.
TEST(SkinParserFaults, MarkupWithoutElementsIsBounded)
{
    const std::string value(50000, 'v');
    // 400 elements of 1009 bytes each, 403600 in all. That is over four times the limit set below,
    // yet it must pass, since each element starts the count again.
    const std::string elements = Repeated("<E v='" + std::string(1000, 'e') + "'/>", 400);
    // In the refused cases one tag, comment or text holds about 200000 bytes, twice the limit. The
    // last case has as much text, but an E after every 50000 bytes keeps each stretch below it.
    const struct
    {
        const char* name;
        std::string xml;
        bool result;
    } cases[] = {
        {"many elements", "<R>" + elements + "</R>", true},
        {"a start tag of many attributes", "<R><F a='" + value + "' b='" + value + "' c='" + value + "' d='" + value +
                                               "'/>" + elements + "</R>",
         false},
        {"a comment", "<R><!--" + Repeated(value, 4) + "-->" + elements + "</R>", false},
        {"a long text", "<R>" + Repeated(value, 4) + elements + "</R>", false},
        {"texts between elements", "<R>" + Repeated(value + "<E/>", 4) + elements + "</R>", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SFaultFixture f;
        CSkinParser::CLimits limits;
        limits.maxMarkupBytes = 100000;
        f.parser.SetLimits(limits);
        EXPECT_EQ(f.ParseMain(c.xml), c.result);
        if (c.result)
        {
            // R gives two events and each of the 400 elements two more, 802 in all. The case with
            // texts between elements adds four further E elements, hence a lower bound and not an
            // exact count.
            EXPECT_GE(f.recorder.events.size(), 2u + 2 * 400);
            EXPECT_EQ(f.Messages(), "");
        }
        else
        {
            // The oversized piece comes straight after R, so neither the F with its four
            // attributes nor any of the 400 elements may be handed on.
            EXPECT_EQ(f.recorder.Joined(), "R()");
            EXPECT_EQ(f.Messages(), "E:Line 1: more than 100000 bytes of markup without an element; the parse stops");
        }
    }
}

TEST(SkinParserFaults, EntitiesAndDocumentTypesReachNothingOutside)
{
    // Each entity from b to f holds ten of the one before, so f stands for 1000000 characters and
    // takes 111111 expansions, starting from a few hundred bytes. A document type that names an
    // outside DTD is no error in itself: the parse succeeds without it.
    const struct
    {
        const char* name;
        std::string xml;
        bool result;
        const char* events;
    } cases[] = {
        {"an external entity brings in no other file",
         "<!DOCTYPE R [<!ENTITY ext SYSTEM 'other.xml'>]><R>&ext;<E/></R>", false, "R()"},
        {"an external DTD named by URL is not fetched",
         "<!DOCTYPE R SYSTEM 'http://127.0.0.1:9/none.dtd'><R><E/></R>", true, "R() E() /E /R"},
        {"nested internal entities stop at the expansion limit",
         "<!DOCTYPE R [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
         "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>"
         "<!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'><!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'>]>"
         "<R><E v='&f;'/></R>",
         false, "R()"},
        {"predefined entities and character references still work", "<R><E v='&amp;&lt;&#65;&#x42;&quot;'/></R>",
         true, "R() E(v=&<AB\") /E /R"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SFaultFixture f;
        // A fetch or a runaway expansion would hang here: the test's time-out catches that, not a
        // clock, since ten thousand expansions take a minute in a sanitizer build on a busy machine.
        EXPECT_EQ(f.ParseMain(c.xml), c.result) << f.Messages();
        EXPECT_EQ(f.recorder.Joined(), c.events);
        if (!c.result)
        {
            // Searching backwards from position 0 can match only at the very start, so this tests
            // the prefix. It also shows that the XML reader itself refused the markup, as the
            // parser's own limits word their messages differently.
            EXPECT_EQ(f.Messages().rfind("E:Fatal error line 1: ", 0), 0u) << f.Messages();
        }
    }
}

// The deepest markup the default limits let through, on the stack some hosts give their threads.
TEST(SkinParserFaults, DefaultLimitsFitASmallThreadStack)
{
    // Carries the markup into the thread and the outcome back. The result starts as true, so a job
    // that never ran would fail the check for false.
    struct SJob
    {
        std::string xml;
        bool result = true;
        std::string messages;
    };
    // Sixty open F elements around the use of T, so the template's replay starts deep inside
    // elements that the two REPEATs are themselves replaying.
    std::string nested;
    for (int i = 0; i < 60; ++i)
        nested += "<F>";
    nested += "<T/>";
    for (int i = 0; i < 60; ++i)
        nested += "</F>";
    SJob jobs[2];
    // A template whose replay recurses through nested elements until the nesting limit stops it.
    jobs[0].xml = "<R><TEMPLATE id='T'><E><F><T/></F></E></TEMPLATE><REPEAT count='2'><REPEAT count='2'>" + nested +
                  "</REPEAT></REPEAT></R>";
    // Readers inside readers, as deep as includes may go.
    jobs[1].xml = "<R><VARIABLE id='v' value='&lt;F&gt;&lt;INCLUDE content=\"$v$\"/&gt;&lt;/F&gt;'/>"
                  "<INCLUDE content='$v$'/></R>";
    // Captures nothing, because pthread_create takes a plain function pointer; the job comes in
    // through the argument. The parser keeps its default limits, and the log is formatted into the
    // job before it goes out of scope with the thread.
    const auto run = [](void* argument) -> void* {
        SJob& work = *static_cast<SJob*>(argument);
        CoreUtilities::CMemMessageLog log;
        CSkinParser parser(&log);
        CEventRecorder recorder;
        recorder.Handle(parser, {"R", "E", "F"});
        work.result = parser.ParseString(work.xml.c_str());
        work.messages = FormatLog(log);
        return nullptr;
    };
    for (SJob& job : jobs)
    {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        // 512 KiB for the whole parse. If the default limits allowed more recursion than this
        // holds, the overflow would bring down the test process instead of failing one check.
        pthread_attr_setstacksize(&attributes, 512 * 1024);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
        // The job's result and messages may be read only after the join, when the thread has
        // finished writing them.
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        EXPECT_FALSE(job.result);
    }
    EXPECT_EQ(jobs[0].messages, "E:Line 1: 'T': elements are nested more than 200 levels deep; the parse stops");
    // The name between the quotes is empty because the markup came from ParseString and not from a
    // file.
    EXPECT_EQ(jobs[1].messages, "E:Line 1 of '': the INCLUDE of content is nested more than 24 levels deep and is "
                                "refused");
}

TEST(SkinParserFaults, OnlyRegularFilesAreIncluded)
{
    SFaultFixture f;
    // Opening a pipe for reading waits until somebody opens it for writing, and nobody does here.
    // The reader has to find out what kind of file it is without such an open, or this test would
    // hang.
    ASSERT_EQ(mkfifo((f.folder / "pipe").c_str(), 0600), 0);
    f.folder.MakeFolder("folder");
    EXPECT_FALSE(f.parser.FileExists((f.folder / "pipe").c_str()));
    EXPECT_FALSE(f.parser.FileExists((f.folder / "folder").c_str()));
    // Reading this device never reaches an end, so no bound on the file's length could be taken
    // from it beforehand.
    EXPECT_FALSE(f.parser.FileExists("/dev/zero"));
    // Four includes but three messages: the last one repeats the pipe with ignore_missing, which
    // silences the error. E after them shows that the parse goes on.
    EXPECT_FALSE(f.ParseMain("<R><INCLUDE file='pipe'/><INCLUDE_ONCE file='folder'/><INCLUDE file='/dev/zero'/>"
                             "<INCLUDE file='pipe' ignore_missing='true'/><E/></R>"));
    EXPECT_EQ(f.recorder.Joined(), "R() E() /E /R");
    EXPECT_EQ(f.Messages(), "E:~/pipe: file does not exist | E:~/folder: file does not exist | E:/dev/zero: file does "
                            "not exist");
}

// Each file a downloaded skin can carry in a few bytes, as the skin itself and as an include,
// beside its twin holding the same markup: refused at once, having read nothing of it.
TEST(SkinParserFaults, AHostileSkinOrIncludeIsRefusedAtOnceBesideItsTwin)
{
    const std::string markup = "<I><E/></I>";
    for (const Velmor::Testing::EHostileFile kind : Velmor::Testing::kHostileFiles)
        for (const bool asInclude : {true, false})
        {
            SCOPED_TRACE(std::string(Velmor::Testing::HostileFileName(kind)) + (asInclude ? " included" : " as the skin"));
            SFaultFixture f;
            const std::string hostile = f.folder / "hostile.xml";
            ASSERT_TRUE(Velmor::Testing::MakeHostileFile(kind, hostile, markup));
            WriteFile(f.folder / "twin.xml", markup);
            // Returns a number because the bounded run hands back a numeric result. The events are
            // cleared on each call, so the hostile file and its twin are compared separately.
            const auto parse = [&](const std::string& name) {
                f.recorder.events.clear();
                const bool ok = asInclude ? f.ParseMain("<R><INCLUDE file='" + name + "'/><E/></R>")
                                          : f.parser.ParseFile((f.folder / name).c_str());
                return ok ? 1 : 0;
            };
            // The parse runs on a thread of its own with 20 seconds to finish, so a reader that
            // blocks on the file is noticed. The run also reports the time and the memory used,
            // which are checked below.
            const Velmor::Testing::SBoundedRun refused =
                Velmor::Testing::RunOnThreadWithin(std::chrono::seconds(20), [&] { return parse("hostile.xml"); }, "a hostile skin");
            EXPECT_EQ(refused.result, 0) << f.Messages();
            // An include past the markup bound stops the parse; one that is no file is skipped.
            const bool sparse = kind == Velmor::Testing::EHostileFile::Sparse2GiB ||
                                kind == Velmor::Testing::EHostileFile::Sparse8GiB;
            // As the skin itself, a refused file gives no events. As an include, a sparse file
            // stops the parse with R still open, while the other kinds are skipped and the E after
            // them is handled.
            EXPECT_EQ(f.recorder.Joined(), !asInclude ? "" : sparse ? "R()" : "R() E() /E /R") << f.Messages();
            EXPECT_LT(refused.seconds, 1.0);
            // The bound is 4 MiB, far below the size of the sparse files, so reading one into
            // memory before refusing it would fail here.
            EXPECT_LT(refused.allocatedBytes, std::int64_t(4) << 20);
            // The same markup in an ordinary file must parse, so the refusal above was due to the
            // kind of file and not to its content or folder.
            EXPECT_EQ(parse("twin.xml"), 1) << f.Messages();
            EXPECT_EQ(f.recorder.Joined(), asInclude ? "R() I() E() /E /I E() /E /R" : "I() E() /E /I") << f.Messages();
        }
}

TEST(SkinParserFaults, NumbersAreRangeChecked)
{
    // Values must fit a signed 32-bit integer. 100000*100000 is 10000000000, so the result of a
    // formula is checked as well as a plain number. The lowest value, -2147483648, is accepted
    // and, being negative, repeats nothing.
    const struct
    {
        const char* attributes;
        const char* messages;
    } cases[] = {
        {"count='0/0'", "E:Line 1:'0/0' is an invalid formula."},
        {"count='3000000000'", "E:Line 1:'3000000000' is an invalid formula."},
        {"count='100000*100000'", "E:Line 1:'100000*100000' is an invalid formula."},
        {"count='1' start='-100000*100000'", "E:Line 1:'-100000*100000' is an invalid formula."},
        {"count='-2147483648'", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        SFaultFixture f;
        // The parse must succeed exactly when the case expects no message.
        EXPECT_EQ(f.ParseMain(std::string("<R><REPEAT ") + c.attributes + "><E/></REPEAT></R>"),
                  std::string(c.messages).empty());
        EXPECT_EQ(f.Messages(), c.messages);
        // A bad start still leaves the count of 1 in force, so E is handled once. With a bad or
        // negative count there is no iteration at all.
        EXPECT_EQ(f.recorder.Joined(), std::string(c.attributes).find("start") != std::string::npos ? "R() E() /E /R"
                                                                                                     : "R() /R");
    }
}

#ifdef VELMOR_TEST_LOCPATH
// Switches the process to German, as a host might, and back.
class CDecimalCommaProcess
{
public:
    CDecimalCommaProcess()
    {
        // Has to come before the switch to German, since the C library looks up LOCPATH when it
        // loads a locale.
        setenv("LOCPATH", VELMOR_TEST_LOCPATH, 1);
        const char* current = std::setlocale(LC_ALL, nullptr);
        // Copied at once, because the next setlocale call may overwrite the string that the
        // pointer refers to.
        mPrevious = current != nullptr ? current : "C";
        mActive = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CDecimalCommaProcess()
    {
        std::setlocale(LC_ALL, mPrevious.c_str());
        unsetenv("LOCPATH");
    }
    bool IsActive() const { return mActive; }

private:
    std::string mPrevious;
    bool mActive = false;
};

TEST(SkinParserFaults, ParsingLeavesTheProcessLocaleAlone)
{
    // Comes before the fixture, so the parser is already created under the German locale, as it
    // would be in such a host.
    CDecimalCommaProcess german;
    if (!german.IsActive())
        GTEST_SKIP() << "no de_DE locale";
    SFaultFixture f;
    double number = 0;
    std::string localeInside;
    std::string printedInside;
    // Runs in the middle of the parse, on the parsing thread, which makes it the place to see what
    // a handler sees.
    f.recorder.onBegin = [&](const std::string& name, const Containers::IConstNamedAttributes& attributes) {
        if (name != "E")
            return;
        EXPECT_TRUE(f.parser.GetNumberAttribute(attributes, "n", &number));
        // The process locale must still be German here, while the snprintf below prints a point:
        // the setting for numbers applies to the parsing thread alone.
        localeInside = std::setlocale(LC_ALL, nullptr);
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 0.5);
        printedInside = text;
    };
    EXPECT_TRUE(f.ParseMain("<R><VARIABLE id='v' formula='1/4'/><E n='0.5' v='$v$'/></R>"));
    EXPECT_EQ(number, 0.5);
    EXPECT_EQ(localeInside, "de_DE.UTF-8");
    EXPECT_EQ(printedInside, "0.5"); // the parsing thread reads and writes numbers classically
    // Event 0 is R, so this is the E. The formula 1/4 must become 0.25 with a point, although the
    // process writes a decimal comma.
    EXPECT_EQ(f.recorder.events.at(1), "E(n=0.5 v=0.25)");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "de_DE.UTF-8");
    char after[16];
    // Once the parse has returned, the same thread must write the comma again, so the parser has
    // to undo its setting and not just confine it to the thread.
    std::snprintf(after, sizeof after, "%.1f", 0.5);
    EXPECT_STREQ(after, "0,5");
}
#endif
} // namespace
} // namespace Velmor::AppEngine
