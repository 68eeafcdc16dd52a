/*
 * Checks the skin parser by parsing small markup strings and files and comparing handler events,
 * returned values and log text with exact expected strings. CEventRecorder registers for tag
 * names, and its onBegin and onEnd callbacks call parser services in the middle of a parse, where
 * the variables, templates and repeat indexes of that point are in force. Recorded content and
 * stored state are passed from one parser to a second one, to show what travels with them. Path
 * lookups run without a parse, against files in a temporary folder. The last test plugs in a
 * script engine that logs its calls, so their order can be compared too.
 */
#include "ParserTestSupport.h"
#include "Support/CTemporaryFolder.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Parsing/CSkinParserToXmlString.h"
#include "Velmor/AppEngine/Scripts/IBuildTimeScriptEngine.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplate.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplateInstance.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velmor::AppEngine
{
namespace
{
using Testing::CEventRecorder;
using Testing::FormatLog;
using Testing::WriteFile;

// A handler that records the content of "COLLECT" and keeps it.
struct SCollector
{
    // The callbacks capture this, so a collector has to stay at its address for as long as the
    // parser may call them.
    explicit SCollector(CSkinParser& parser) : mParser(parser)
    {
        recorder.Handle(parser, {"COLLECT"});
        recorder.onBegin = [this](const std::string& name, const Containers::IConstNamedAttributes&) {
            // Recording starts inside the begin callback, so the children of COLLECT go into the
            // recording instead of to their handlers. The address of marker goes along and is
            // expected back at the end.
            if (name == "COLLECT")
                mParser.BeginContentRecording(&marker);
        };
        recorder.onEnd = [this](const std::string& name) {
            if (name != "COLLECT")
                return;
            // The end call yields two things: the recorded template, which the caller owns and
            // content keeps beyond the parse, and through the out parameter the same attributes
            // pointer that was given at the beginning.
            Containers::CNamedAttributes* handedBack = nullptr;
            content.reset(mParser.EndContentRecording(&handedBack));
            EXPECT_EQ(handedBack, &marker);
        };
    }
    CSkinParser& mParser;
    CEventRecorder recorder;
    Containers::CNamedAttributes marker;
    std::unique_ptr<IParsedTemplate> content;
};

// Plays the content once into the given parser, with index bound to the parameter i. Placeholders
// $i$ left open by the recording are filled from it.
std::string Replay(IParsedTemplate& content, CSkinParser& into, const char* index)
{
    Containers::CNamedAttributes parameters;
    parameters.SetValue("i", index);
    std::unique_ptr<IParsedTemplateInstance> instance(content.CreateInstance(parameters, &into));
    EXPECT_TRUE(instance->Play());
    return "";
}

TEST(SkinParserServices, RecordedContentIsExpandedButItsDirectivesWait)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    SCollector collector(parser);
    // E and R have a recorder of their own, apart from COLLECT, so an E that slipped out of the
    // recording would show up in its event list.
    CEventRecorder handled;
    handled.Handle(parser, {"E", "R"});
    // At recording time $v$ is known and becomes outer, and T is expanded to E t='x'. $i$ is
    // unknown and stays as text, and the VARIABLE is stored rather than run, so $w$ stays open
    // too.
    ASSERT_TRUE(parser.ParseString("<R><VARIABLE id='v' value='outer'/><TEMPLATE id='T'><E t='$p$'/></TEMPLATE>"
                                   "<COLLECT><E v='$v$' i='$i$'/><T p='x'/><VARIABLE id='w' value='$i$'/>"
                                   "<E w='$w$'/></COLLECT><E/></R>"));
    // Nothing inside COLLECT was handled; the template use was replayed into the recording.
    EXPECT_EQ(handled.Joined(), "R() E() /E /R");
    ASSERT_TRUE(collector.content);

    // Replayed into another parser, in a parse of its own: the VARIABLE runs now, per item.
    CSkinParser other(&log);
    CEventRecorder replayed;
    replayed.Handle(other, {"E", "ITEMS"});
    replayed.onBegin = [&](const std::string& name, const Containers::IConstNamedAttributes&) {
        if (name == "ITEMS")
            for (const char* index : {"0", "1"})
                Replay(*collector.content, other, index);
    };
    ASSERT_TRUE(other.ParseString("<ITEMS/>"));
    // For index 0 the replay sets w to 0 before the last E reads it, for index 1 to 1. The value
    // outer comes from the first parser, as this one has no variable v.
    EXPECT_EQ(replayed.Joined(),
              "ITEMS() E(i=0 v=outer) /E E(t=x) /E E(w=0) /E E(i=1 v=outer) /E E(t=x) /E E(w=1) /E /ITEMS");
    // Both replays happen within one parse, so the second definition of w meets the first. That
    // gives one warning for two items.
    EXPECT_EQ(FormatLog(log), "W:w variable already in use. New definition will overwrite previous one.");
    // Without a recording, the end hands back nothing.
    Containers::CNamedAttributes* none = &collector.marker;
    // The pointer starts out non-null on purpose: only then does the null check show that the call
    // clears it.
    EXPECT_EQ(parser.EndContentRecording(&none), nullptr);
    EXPECT_EQ(none, nullptr);
}

TEST(SkinParserServices, PublicStateCarriesTheSelectedItems)
{
    Velmor::Testing::CTemporaryFolder folder;
    // T declares the default dp for p, so a use without p yields E t='dp', with the children of
    // the use in place of TEMPLATE_INNER_CONTENT.
    WriteFile(folder / "main.xml", "<R><VARIABLE id='v' value='1'/><DEFINE><D base_type='E' d='1'/></DEFINE>"
                                   "<TEMPLATE id='T' p='dp'><E t='$p$'><TEMPLATE_INNER_CONTENT/></E></TEMPLATE>"
                                   "<SAVE/></R>");
    WriteFile(folder / "inc.xml", "<E inc='yes'/>");
    // The flags are bits: 1 lets the second parser find the include file, 2 carries variables, 4
    // templates and 8 defined elements. 15 selects all four.
    const struct
    {
        int flags;
        const char* events;
        bool stateComplete;
    } cases[] = {
        {1, "E(inc=yes) /E /X", true},
        {2, "X(v=1) /X", true},
        {4, "E(t=dp) F() /F /E /X", true},
        {8, "E(base_type=E d=1) /E /X", true},
        {15, "X(v=1) E(inc=yes) /E E(t=dp) F() /F /E E(base_type=E d=1) /E /X", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        CoreUtilities::CMemMessageLog log;
        CSkinParser first(&log);
        Serialization::CMemDataObject stored;
        CEventRecorder saver;
        saver.Handle(first, {"SAVE", "R"});
        // Runs at the start of R and again at SAVE. Only at SAVE have the variable, the define and
        // the template been read, so SAVE must stay behind them in main.xml.
        saver.onBegin = [&](const std::string&, const Containers::IConstNamedAttributes&) {
            std::unique_ptr<CSkinParser::CPublicState> state(first.CreatePublicState(c.flags));
            EXPECT_TRUE(state->SerializeTo(stored));
        };
        ASSERT_TRUE(first.ParseFile((folder / "main.xml").c_str()));

        CSkinParser second(&log);
        CEventRecorder handled;
        handled.Handle(second, {"E", "X", "F"});
        // The state is restored before parsing. This parser is never told the folder, so inc.xml
        // can be found only through what the state brings.
        std::unique_ptr<CSkinParser::CPublicState> state(second.CreatePublicState(c.flags));
        EXPECT_EQ(state->DeSerializeFrom(stored), c.stateComplete);
        std::string xml = "<X";
        // The markup uses only the items selected by the flags. Flags 4, for example, give
        // <X><T><F/></T></X>.
        if ((c.flags & 2) != 0)
            xml += " v='$v$'";
        xml += ">";
        if ((c.flags & 1) != 0)
            xml += "<INCLUDE file='inc.xml'/>";
        if ((c.flags & 4) != 0)
            xml += "<T><F/></T>";
        if ((c.flags & 8) != 0)
            xml += "<D/>";
        xml += "</X>";
        second.ParseString(xml.c_str());
        std::string events = handled.Joined();
        // Without the variable X has no attributes, and the table leaves its begin event out. For
        // flags 1, "X() E(inc=yes) /E /X" is cut to "E(inc=yes) /E /X".
        if ((c.flags & 2) == 0)
            events = events.substr(std::string("X() ").size());
        EXPECT_EQ(events, c.events);
        // The system variables are set again by the second parse.
        EXPECT_EQ(FormatLog(log), "");
        // A state of other flags misses items.
        std::unique_ptr<CSkinParser::CPublicState> wider(second.CreatePublicState(15));
        EXPECT_EQ(wider->DeSerializeFrom(stored), c.flags == 15);
    }
}

TEST(SkinParserServices, XmlStringWritesThePreprocessedMarkup)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParserToXmlString parser(&log);
    CEventRecorder handled;
    handled.Handle(parser, {"H"});
    // H is the one element with a handler. The others either direct the parser, such as VARIABLE
    // and TEMPLATE, or belong in the output.
    ASSERT_TRUE(parser.ParseString("<svg><VARIABLE id='c' value='red'/><DEFINE><dot base_type='circle'/>"
                                   "</DEFINE><TEMPLATE id='T'><g fill='$c$'><TEMPLATE_INNER_CONTENT/></g></TEMPLATE>"
                                   "<T><dot/></T><H/><text q='a \"b\" &lt;c&gt; &amp; d'>ignored</text></svg>"));
    // The dot is written under its base type but keeps the base_type attribute. H goes to its
    // handler and leaves no markup, and the text between tags is dropped. Attribute values are
    // escaped anew for double quotes, so a plain " turns into &quot;.
    EXPECT_EQ(parser.GetOutput(), "<svg>\n<g fill=\"red\">\n<circle base_type=\"circle\">\n</circle>\n</g>\n"
                                  "<text q=\"a &quot;b&quot; &lt;c&gt; &amp; d\">\n</text>\n</svg>\n");
    EXPECT_EQ(handled.Joined(), "H() /H");
}

TEST(SkinParserServices, NumbersAndExpandedTexts)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CEventRecorder handled;
    handled.Handle(parser, {"N", "S"});
    std::vector<std::string> results;
    handled.onBegin = [&](const std::string& name, const Containers::IConstNamedAttributes& attributes) {
        if (name == "N")
        {
            // Starting at -1 shows whether the call wrote anything. A missing or empty attribute
            // counts as success and leaves the -1, so callers can preset a default.
            double value = -1;
            const bool read = parser.GetNumberAttribute(attributes, "v", &value);
            results.push_back((read ? "ok " : "failed ") + std::to_string(value));
        }
        else
        {
            // The call allocates the expanded text as an array, and the caller releases it with
            // delete[].
            char* text = nullptr;
            // A fixed text, as a script body that the attributes never held.
            parser.ExpandText("$a$.$index$.$x$.$b$", &text);
            results.push_back(text);
            delete[] text;
        }
    };
    // A number that fails is the handler's to report: the parse itself goes on and succeeds.
    ASSERT_TRUE(parser.ParseString(
        "<R><N v='2.5'/><N v='1/4'/><N/><N v=''/>\n<N v='2,5'/><VARIABLE id='x' value='var'/>"
        "<TEMPLATE id='T' a='ta'><REPEAT count='2'><S/></REPEAT></TEMPLATE>"
        "<TEMPLATE id='U' b='ub'><T a='outer'/></TEMPLATE><U/><S/></R>"));
    // U passes a='outer', which replaces the default ta, and REPEAT supplies index 0 and 1. Inside
    // T the parameter b of U is not visible, so $b$ stays as written. The last S stands outside
    // any template, where only the variable x resolves.
    EXPECT_EQ(results, (std::vector<std::string>{"ok 2.500000", "ok 0.250000", "ok -1.000000", "ok -1.000000",
                                                 "failed -1.000000", "outer.0.var.$b$", "outer.1.var.$b$",
                                                 "$a$.$index$.var.$b$"}));
    EXPECT_EQ(FormatLog(log), "I:Skipping 'R': unknown tag | E:Line 2:'2,5' is an invalid formula.");
}

TEST(SkinParserServices, PathLookups)
{
    Velmor::Testing::CTemporaryFolder folder;
    const std::string root = folder.Path() + "/";
    for (const char* file : {"knob.png", "knob_b.png", "knob_mask.png", "knob_a_mask.png"})
        WriteFile(folder / file, "x");
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    parser.SetRootFilePath(root.c_str());
    Containers::CNamedAttributes attributes;
    attributes.SetValue("image", "knob.png");
    attributes.SetValue("image_c", "sub/../direct.png");
    attributes.SetValue("mask", "/abs/m.png");
    // Takes over the returned buffer and frees it, and turns a null result into the word null so
    // that failures compare as text.
    const auto text = [](char* path) {
        const std::string result = path != nullptr ? path : "null";
        delete[] path;
        return result;
    };
    // The first entry names the attribute, the rest are suffixes to add to it.
    const char* stateA[] = {"image", "_a"};
    const char* stateAB[] = {"image", "_a", "_b"};
    const char* stateB[] = {"image", "_b"};
    const char* stateC[] = {"image", "_c"};
    const char* stateX[] = {"image", "_x"};
    const char* suffix[] = {"_mask"};
    // There is no image_hover attribute, so the last argument is put before the extension:
    // knob.png becomes knob_hover.png. That file was never created, so this call does not look at
    // the disk.
    EXPECT_EQ(text(parser.GetSuffixedPathAttribute(attributes, "image", "_hover", "_hover")), root + "knob_hover.png");
    // Here the attribute image_c exists and wins over the suffixed file name. Its path is
    // normalised, so sub/../ disappears.
    EXPECT_EQ(text(parser.GetSuffixedPathAttribute(attributes, "image", "_c", "_hover")), root + "direct.png");
    // Without a file suffix there is nothing to fall back on.
    EXPECT_EQ(text(parser.GetSuffixedPathAttribute(attributes, "image", "_hover", nullptr)), "null");
    EXPECT_EQ(text(parser.GetSuffixedPathAttribute(attributes, "mask", nullptr, nullptr)), "/abs/m.png");
    EXPECT_EQ(text(parser.FindPathAttribute(attributes, stateC, 2)), root + "direct.png");
    EXPECT_EQ(text(parser.FindStatePathAttribute(attributes, stateC, 2)), root + "direct.png");
    EXPECT_EQ(text(parser.FindStatePathAttribute(attributes, stateB, 2)), root + "knob_b.png");
    // There is no knob_a_b.png, and the result is the plain image, although knob_b.png exists for
    // one of the two states.
    EXPECT_EQ(text(parser.FindStatePathAttribute(attributes, stateAB, 3)), root + "knob.png");
    EXPECT_EQ(text(parser.FindStatePathAttribute(attributes, stateX, 2)), root + "knob.png");
    // The mask is found for state _a even though knob_a.png itself does not exist. State _x has no
    // mask of its own and gets knob_mask.png.
    EXPECT_EQ(text(parser.FindSuffixedStatePathAttribute(attributes, stateA, 2, suffix, 1)), root + "knob_a_mask.png");
    EXPECT_EQ(text(parser.FindSuffixedStatePathAttribute(attributes, stateX, 2, suffix, 1)), root + "knob_mask.png");
    EXPECT_EQ(text(parser.FindSuffixedStatePathAttribute(attributes, stateX, 2, nullptr, 0)), "null");
    std::remove((folder / "knob.png").c_str());
    // Answers are kept for the parser's life.
    EXPECT_EQ(text(parser.FindStatePathAttribute(attributes, stateX, 2)), root + "knob.png");
    CSkinParser fresh(&log);
    fresh.SetRootFilePath(root.c_str());
    // A parser with no kept answers looks at the disk, where knob.png is now gone.
    EXPECT_EQ(text(fresh.FindStatePathAttribute(attributes, stateX, 2)), "null");
    EXPECT_EQ(FormatLog(log), "");
}
} // namespace
} // namespace Velmor::AppEngine

namespace Velmor::AppEngine
{
namespace
{
// An engine that writes down its calls; "fail" as an expression fails.
class CScriptEngineProbe final : public IBuildTimeScriptEngine
{
public:
    void Initialize(Core::IMessageLog*) override { calls += "init "; }
    void Shutdown() override { calls += "shutdown"; }
    bool AddScriptFile(const char* path, Core::IMessageLog*) override
    {
        calls += "add:" + std::string(path) + " ";
        return true;
    }
    bool BuildScripts(Core::IMessageLog*) override
    {
        calls += "build ";
        return true;
    }
    bool EvaluateString(const char* expression, char** result, Core::IMessageLog* log) override
    {
        calls += "eval:" + std::string(expression) + " ";
        if (std::string(expression) == "fail")
        {
            log->Log(0, "script failed", 0);
            *result = nullptr;
            return false;
        }
        *result = Core::NewCharBuffer(std::string("<") + expression + ">");
        // Wrapping the expression in angle brackets makes a script result recognisable in the
        // attributes later.
        return true;
    }
    std::string calls;
};

TEST(SkinParserServices, BuildTimeScriptsGoToTheEngine)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CScriptEngineProbe engine;
    parser.SetBuildTimeScriptEngine(&engine);
    parser.SetRootElementName("R");
    parser.SetRootFilePath("/skins");
    CEventRecorder handled;
    handled.Handle(parser, {"E"});
    // The parse returns false because one script failed, yet it runs to the end and E is still
    // handled.
    EXPECT_FALSE(parser.ParseString("<R build_time_script_include='s.as'><VARIABLE id='a' script='1+1' formula='3'/>"
                                    "<VARIABLE id='b' value='kept'/><VARIABLE id='b' script='fail' override='1'/>"
                                    "<E a='$a$' b='$b$'/></R>"));
    // The include is added and built before the first evaluation, and the engine is shut down
    // before ParseString returns.
    EXPECT_EQ(engine.calls, "init add:/skins/s.as build eval:1+1 eval:fail shutdown");
    // For a the script result wins over formula='3'. For b the failed script leaves the earlier
    // value, despite override='1'.
    EXPECT_EQ(handled.Joined(), "E(a=<1+1> b=kept) /E");
    EXPECT_EQ(FormatLog(log), "I:Skipping 'R': unknown tag | E:script failed");
}
} // namespace
} // namespace Velmor::AppEngine
