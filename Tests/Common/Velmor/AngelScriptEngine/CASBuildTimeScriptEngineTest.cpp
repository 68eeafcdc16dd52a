/*
 * Checks that script file access is granted per parse. One engine runs two Initialize to Shutdown
 * cycles with a different script folder in each, and the second must not reach what the first
 * could read.
 */
#include "ScriptTestSupport.h"

#include "Support/CTemporaryFolder.h"
#include "Velmor/AngelScriptEngine/CASBuildTimeScriptEngine.h"

#include <fstream>

namespace Velmor::AngelScriptEngine
{

// One parse per Initialize: the markup file's folder is readable during its parse only, and a
// script file named outside it is refused rather than made readable.
TEST(CASBuildTimeScriptEngine, ScriptsOfAParseReadOnlyTheFoldersOfThatParse)
{
    Velmor::Testing::CTemporaryFolder root;
    root.MakeFolder("first");
    root.MakeFolder("second");
    root.MakeFolder("user");
    std::ofstream(root / "first/value.txt") << "from file";
    // A file that cannot be opened makes the script return a text, so a refusal shows up as a
    // value and not as a failed evaluation.
    std::ofstream(root / "first/build.as") << "string Read(const string &in path) { file f; return f.open(path, \"r\") >= 0 ? f.readLine() : \"refused\"; }";
    std::ofstream(root / "second/build.as") << "string Read(const string &in path) { file f; return f.open(path, \"r\") >= 0 ? f.readLine() : \"refused\"; }";
    CASBuildTimeScriptEngine parserEngine({}, root / "user");
    Testing::CCollectingLog log;

    // Tells a clean failure from one that left a text behind. On success the caller owns the text
    // and frees it with delete[].
    const auto evaluate = [&](const std::string& code) {
        char* text = nullptr;
        if (!parserEngine.EvaluateString(code.c_str(), &text, &log))
            return std::string(text == nullptr ? "<failed>" : "<failed with text>");
        std::string value(text);
        delete[] text;
        return value;
    };

    parserEngine.Initialize(&log);
    parserEngine.SetScriptFolder((root / "first").c_str());
    ASSERT_TRUE(parserEngine.AddScriptFile((root / "first/build.as").c_str(), &log)) << log.All();
    ASSERT_TRUE(parserEngine.BuildScripts(&log)) << log.All();
    EXPECT_EQ(evaluate("return Read(\"value.txt\");"), "from file");
    EXPECT_EQ(evaluate("return 1;"), "<failed>"); // a VARIABLE script must return its text
    parserEngine.Shutdown();

    parserEngine.Initialize(&log);
    parserEngine.SetScriptFolder((root / "second").c_str());
    // This very file was accepted in the first parse, so the refusal comes from the changed
    // folder.
    EXPECT_FALSE(parserEngine.AddScriptFile((root / "first/build.as").c_str(), &log));
    EXPECT_TRUE(log.Has("path refused to scripts: " + (root / "first/build.as"))) << log.All();
    ASSERT_TRUE(parserEngine.AddScriptFile((root / "second/build.as").c_str(), &log)) << log.All();
    ASSERT_TRUE(parserEngine.BuildScripts(&log)) << log.All();
    // The full path names a file that exists and was read earlier, which rules out a missing file
    // as the cause.
    EXPECT_EQ(evaluate("return Read(\"" + (root / "first/value.txt") + "\");"), "refused");
    EXPECT_TRUE(log.Has("path refused to scripts")) << log.All();
    parserEngine.Shutdown();
}

} // namespace Velmor::AngelScriptEngine
