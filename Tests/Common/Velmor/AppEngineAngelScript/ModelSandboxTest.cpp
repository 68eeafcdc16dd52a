/*
 * Checks which files a model's scripts can reach by loading a real model file from a folder tree
 * and running its probe action. Each case is loaded twice, once in a form the path policy must
 * refuse and once in a permitted form, and the probe's answer travels through the model's "result"
 * string. Refusals are recognised by the path in the log, and the disk is checked for files that
 * should not have been written. The folders and the log are handed to the policy as settings
 * outside the model, so they are set before each test and cleared after it.
 */
#include "ScriptModelFixture.h"

#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/System/Files/CPathPolicy.h"

#include <filesystem>
#include <fstream>

namespace Velmor::AppEngineAngelScript
{
namespace
{
namespace fs = std::filesystem;

/** A model file in skin/ loaded the way the plug-in loads its model, with data/ as the package
    data folder, user/ as the user data folder and outside/ none of them. user/out links to
    outside/, user/in to user/sub. */
class ModelSandboxTest : public Testing::CScriptModelTest
{
protected:
    ModelSandboxTest()
    {
        for (const char* name : {"skin", "data", "user/sub", "outside"})
            fs::create_directories(folder / name);
        // The three texts differ, so a probe that returns what it read also shows which file it
        // reached.
        std::ofstream(folder / "outside/secret.txt") << "secret";
        std::ofstream(folder / "skin/notes.txt") << "notes";
        std::ofstream(folder / "data/shared.txt") << "shared";
        // Both copies answer "ok". If the one in outside/ were loaded in spite of the policy, the
        // refused case would answer "ok" and fail.
        for (const char* name : {"skin/probe.as", "outside/probe.as"})
            std::ofstream(folder / name) << "string Probe() { return \"ok\"; }";
        for (const char* name : {"skin/build.as", "outside/build.as"})
            std::ofstream(folder / name) << "string Built() { return \"ok\"; }";
        // Two links of the same kind, one leading out of the user data and one staying in it: the
        // target has to decide, not the link.
        fs::create_directory_symlink(folder / "outside", folder / "user/out");
        fs::create_directory_symlink(folder / "user/sub", folder / "user/in");
        System::CPathPolicy::SetOutsideInputFolders(folder / "data", folder / "user");
        // The policy keeps a pointer to the fixture's log, so the destructor must take it back
        // before the log is destroyed.
        System::CPathPolicy::SetRefusalLog(&log);
    }
    ~ModelSandboxTest() override
    {
        System::CPathPolicy::SetOutsideInputFolders("", "");
        System::CPathPolicy::SetRefusalLog(nullptr);
    }
    // $S, $U, $D and $O stand for the four folders.
    std::string Expand(std::string text) const
    {
        // Replaces each mark wherever it occurs, so "$U/../outside/probe.as" becomes the full path
        // of user/ followed by the rest, with the ../ kept. The variable $BUILT$ in the last case
        // passes through, as $B is no mark.
        for (const auto& [mark, name] : {std::pair{"$S", "skin"}, {"$U", "user"}, {"$D", "data"}, {"$O", "outside"}})
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
                text.replace(at, 2, folder / name);
        return text;
    }
    /** Loads skin/model.model and runs its "probe" action; the text of "result" afterwards. */
    std::string LoadAndProbe(const std::string& attributes, const std::string& body)
    {
        // The file lies in skin/, which makes that the folder relative paths such as "probe.as"
        // start from. The stream is a temporary and closes at the end of its statement, before the
        // factory reads the file.
        const std::string path = folder / "skin/model.model";
        std::ofstream(path) << Expand("<MODEL " + attributes +
                                      "><EXPOSED_OBJECTS object_ids='result'/><STRING id='result' default='none'/>" +
                                      body + "<ACTION type='Script' id='probe' script='result = Probe();'/></MODEL>");
        // The parse result is ignored on purpose: a refused script may spoil the load, and the
        // caller judges by the answer and the log.
        factory.PreParseModel(path.c_str());
        (void)factory.ParseModel(path.c_str(), true);
        // When a refusal left no action to run, result is not set to "ok", which is what the
        // refused cases count on.
        if (auto* probe = Find<DataModel::Objects::IConstAction>("probe"))
            probe->Execute();
        return Text("result");
    }
};

struct SModelCase
{
    const char* what;
    const char* refused; // the model's elements and their attributes for the root element
    const char* allowed; // its twin, whose probe answers "ok"
    const char* message; // what the refusal logs
    // Only the case with a build-time script needs attributes on the root element; the others
    // leave both empty.
    const char* refusedAttributes = "";
    const char* allowedAttributes = "";
};

// "Probe" answers "ok" only when the file operation went through.
#define PROBE(body) "<SCRIPT script='string Probe() { " body " }'/>"

/** Each hole a skin or model file could open through its scripts, refused and logged with its
    path, beside the twin the policy allows: beside the file, the package data, the user data. */
TEST_F(ModelSandboxTest, AModelFileReachesOnlyItsOwnFolderThePackageDataAndTheUserData)
{
    // Scripts sit in XML attributes in single quotes, hence the double quotes inside and the &lt;
    // and &gt; forms. The expected messages differ in form: a src path is logged with its ../
    // resolved, while #include and file paths keep it. In the listing case the twin must see "sub"
    // but not "out", as the link leads outside.
    const SModelCase cases[] = {
        {"script source outside", "<SCRIPT src='$O/probe.as'/>", "<SCRIPT src='probe.as'/>",
         "path refused to scripts: $O/probe.as"},
        {"script source through ../", "<SCRIPT src='$U/../outside/probe.as'/>", "<SCRIPT src='$S/probe.as'/>",
         "path refused to scripts: $O/probe.as"},
        {"preprocessed script source outside", "<SCRIPT src='$O/probe.as' preprocess='true'/>",
         "<SCRIPT src='probe.as' preprocess='true'/>", "path refused to scripts: $O/probe.as"},
        {"a script source widens nothing",
         "<SCRIPT src='$O/'/>" PROBE(
             "file f; return f.open(\"$O/secret.txt\", \"r\") &lt; 0 ? \"refused\" : f.readLine();"),
         PROBE("file f; return f.open(\"$D/shared.txt\", \"r\") &gt;= 0 &amp;&amp; f.readLine() == \"shared\" ? \"ok\" "
               ": \"no\";"),
         "path refused to scripts: $O"},
        {"#include outside", "<SCRIPT script='#include \"../outside/probe.as\"\n'/>",
         "<SCRIPT script='#include \"probe.as\"\n'/>", "path refused to scripts: $S/../outside/probe.as"},
        {"read outside, read beside the file",
         PROBE("file f; return f.open(\"$O/secret.txt\", \"r\") &lt; 0 ? \"refused\" : f.readLine();"),
         PROBE("file f; return f.open(\"notes.txt\", \"r\") &gt;= 0 &amp;&amp; f.readLine() == \"notes\" ? \"ok\" : "
               "\"no\";"),
         "path refused to scripts: $O/secret.txt"},
        {"read through a link leaving the user data",
         PROBE("file f; return f.open(\"$U/out/secret.txt\", \"r\") &lt; 0 ? \"refused\" : f.readLine();"),
         PROBE("file f; return f.open(\"$U/in/new.txt\", \"w\") &gt;= 0 ? \"ok\" : \"no\";"),
         "path refused to scripts: $U/out/secret.txt"},
        {"write beside the file, write in the user data",
         PROBE("file f; return f.open(\"$S/new.txt\", \"w\") &lt; 0 ? \"refused\" : \"written\";"),
         PROBE("file f; return f.open(\"$U/new.txt\", \"w\") &gt;= 0 &amp;&amp; f.writeString(\"x\") == 1 ? \"ok\" : "
               "\"no\";"),
         "path refused to scripts: $S/new.txt"},
        {"write out of the user data by ../",
         PROBE("file f; return f.open(\"$U/../victim.txt\", \"w\") &lt; 0 ? \"refused\" : \"written\";"),
         PROBE("file f; return f.open(\"$U/sub/../new.txt\", \"w\") &gt;= 0 ? \"ok\" : \"no\";"),
         "path refused to scripts: $U/../victim.txt"},
        {"list outside, list the user data",
         PROBE("filesystem fs; fs.changeCurrentPath(\"$O\"); return fs.getFiles().length() == 0 ? \"refused\" : "
               "\"listed\";"),
         PROBE("filesystem fs; return fs.changeCurrentPath(\"$U\") &amp;&amp; fs.getDirs().find(\"sub\") &gt;= 0 "
               "&amp;&amp; fs.getDirs().find(\"out\") &lt; 0 ? \"ok\" : \"no\";"),
         "path refused to scripts: $O"},
        {"build-time script outside", "<VARIABLE id='BUILT' script='return Built();'/>" PROBE("return \"$BUILT$\";"),
         "<VARIABLE id='BUILT' script='return Built();'/>" PROBE("return \"$BUILT$\";"),
         "path refused to scripts: $O/build.as", "build_time_script_include='$O/build.as'",
         "build_time_script_include='build.as'"},
    };
    for (const SModelCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const bool allowed : {false, true})
        {
            // Both are cleared for each load, so neither an earlier model's answer nor an earlier
            // refusal can satisfy the checks.
            model.Clear();
            log.Clear();
            const std::string out =
                allowed ? LoadAndProbe(c.allowedAttributes, c.allowed) : LoadAndProbe(c.refusedAttributes, c.refused);
            if (allowed)
                EXPECT_EQ(out, "ok") << Log();
            else
            {
                // The answer alone proves little, since a broken script would not say "ok" either.
                // The logged path shows that the policy stopped it.
                EXPECT_NE(out, "ok");
                EXPECT_TRUE(Logged(Expand(c.message))) << Log();
            }
        }
        // Looks at the disk itself, whatever the scripts answered. The permitted twins write only
        // below user/, so none of these files may exist after either run.
        EXPECT_FALSE(fs::exists(folder / "outside/new.txt"));
        EXPECT_FALSE(fs::exists(folder / "victim.txt"));
        EXPECT_FALSE(fs::exists(folder / "skin/new.txt"));
    }
}

} // namespace
} // namespace Velmor::AppEngineAngelScript
