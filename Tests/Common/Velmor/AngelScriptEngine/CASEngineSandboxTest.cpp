#include "ScriptTestSupport.h"

#include "Support/CTemporaryFolder.h"
#include "Velmor/ScriptLibraries/ScriptLibraries.h"

#include <filesystem>
#include <fstream>

namespace Velmor::AngelScriptEngine
{
namespace
{
// skin/ is the base folder (read), user/ the write root, outside/ neither; user/out links to outside/.
struct SSandbox : Testing::SEngine
{
    SSandbox()
    {
        for (const char* folder : {"skin", "user/sub", "outside"})
            root.MakeFolder(folder);
        std::ofstream(root / "outside/secret.txt") << "secret";
        std::ofstream(root / "skin/notes.txt") << "notes";
        std::ofstream(root / "skin/inc.as") << "int included() { return 1; }";
        std::ofstream(root / "outside/inc.as") << "int included() { return 2; }";
        std::ofstream(root / "user/old.txt") << "old";
        std::ofstream(root / "outside/old.txt") << "old";
        std::filesystem::create_directory_symlink(root / "outside", root / "user/out");
        std::filesystem::create_directory_symlink(root / "user/sub", root / "user/in");
        engine.GetPathPolicy().SetBaseFolder(root / "skin");
        engine.GetPathPolicy().AddWriteRoot(root / "user");
    }
    // $S, $U and $O stand for the three folders.
    std::string Expand(std::string text) const
    {
        for (const auto& [mark, folder] : {std::pair{"$S", "skin"}, {"$U", "user"}, {"$O", "outside"}})
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
                text.replace(at, 2, root / folder);
        return text;
    }
    Velmor::Testing::CTemporaryFolder root;
};

struct SShellSwitch
{
    explicit SShellSwitch(bool allowed) { CASEngine::SetShellCommandsAllowed(allowed); }
    ~SShellSwitch() { CASEngine::SetShellCommandsAllowed(false); }
};
} // namespace

struct SSandboxCase
{
    const char* what;
    const char* refused; // a function body answering a text; "ok" would mean it got through
    const char* allowed; // its twin inside the sandbox, answering "ok"
    const char* message; // what the refusal logs
    const char* module = "";        // declarations both bodies may call
    const char* allowedModule = nullptr; // the twin's own declarations, when they differ
    bool shellTwin = false;         // the twin runs with shell commands allowed
    const char* library = nullptr;  // a script library both bodies use
};

// Builds the declarations and runs the body; the body's answer or "<failed>"/"<not built>".
std::string RunIn(SSandbox& sandbox, const char* module, const char* body, const char* library)
{
    if (library != nullptr)
    {
        ScriptLibraries::InstallScriptLibraries();
        EXPECT_TRUE(sandbox.engine.RegisterLibrary(library));
    }
    if (*module != '\0'
        && !(sandbox.engine.AddScriptCode("main", sandbox.Expand(module).c_str(), nullptr, 0) && sandbox.engine.BuildScripts(nullptr)))
        return "<not built>";
    return sandbox.Text(sandbox.Expand(body));
}

// Each refused operation answers the add-on's failure value, does not compile or raises an
// exception, with its message, while its allowed twin succeeds.
TEST(CASEngineSandbox, RefusesWhatLeavesTheSandboxAndAllowsItsTwin)
{
    const SSandboxCase cases[] = {
        {"system", R"(return formatInt(system("true"));)", R"(return system("true") == 0 ? "ok" : "failed";)",
         "Warning: system() is disabled", "", nullptr, true},
        {"system with output", R"(string s = "kept"; int r = system("echo hi", s); return formatInt(r) + s;)",
         R"(string s; return system("echo hi", s) == 0 && s == "hi\n" ? "ok" : s;)", "Warning: system() is disabled", "", nullptr, true},
        {"read outside", R"(file f; return f.open("$O/secret.txt", "r") < 0 ? "refused" : f.readLine();)",
         R"(file f; return f.open("notes.txt", "r") >= 0 && f.readLine() == "notes" ? "ok" : "failed";)",
         "Warning: path refused to scripts: $O/secret.txt"},
        {"write outside the user folder", R"(file f; return f.open("$S/new.txt", "w") < 0 ? "refused" : "opened";)",
         R"(file f; return f.open("$U/new.txt", "w") >= 0 && f.writeString("x") == 1 ? "ok" : "failed";)",
         "Warning: path refused to scripts: $S/new.txt"},
        {"../ escape", R"(file f; return f.open("$U/../outside/new.txt", "w") < 0 ? "refused" : "opened";)",
         R"(file f; return f.open("$U/sub/../new.txt", "w") >= 0 ? "ok" : "failed";)", "path refused to scripts: $U/../outside"},
        {"link pointing out", R"(file f; return f.open("$U/out/secret.txt", "r") < 0 ? "refused" : f.readLine();)",
         R"(file f; return f.open("$U/in/new.txt", "w") >= 0 ? "ok" : "failed";)", "path refused to scripts: $U/out/secret.txt"},
        {"delete outside", R"(filesystem fs; return fs.deleteFile("$O/old.txt") < 0 ? "refused" : "deleted";)",
         R"(filesystem fs; return fs.deleteFile("$U/old.txt") >= 0 ? "ok" : "failed";)", "path refused to scripts: $O/old.txt"},
        {"move outside", R"(filesystem fs; return fs.move("$U/old.txt", "$O/moved.txt") < 0 ? "refused" : "moved";)",
         R"(filesystem fs; return fs.move("$U/old.txt", "$U/sub/moved.txt") >= 0 ? "ok" : "failed";)",
         "path refused to scripts: $O/moved.txt"},
        {"new folder outside", R"(filesystem fs; return fs.makeDir("$O/made") < 0 ? "refused" : "made";)",
         R"(filesystem fs; return fs.makeDir("$U/made") >= 0 && fs.isDir("$U/made") ? "ok" : "failed";)",
         "path refused to scripts: $O/made"},
        {"list outside", R"(filesystem fs; fs.changeCurrentPath("$O"); return fs.getFiles().length() == 0 ? "refused" : "listed";)",
         R"(filesystem fs; return fs.getFiles().find("notes.txt") >= 0 ? "ok" : "failed";)", "path refused to scripts: $O"},
        {"#include outside", R"(return "built";)", R"(return included() == 1 ? "ok" : "failed";)",
         "path refused to scripts: $S/../outside/inc.as", "#include \"../outside/inc.as\"", "#include \"inc.as\""},
        {"unsafe reference", R"(run(); return "ran";)", R"(run(); return a[0] == 0x4141414141414141 ? "ok" : "lost";)",
         "Only object types that support object handles can use &inout",
         "array<int64> a(64); void g(int64 &x) { a.resize(100000); x = 0x4141414141414141; } void run() { g(a[0]); }",
         "array<int64> a(64); void g(int64 &out x) { a.resize(100000); x = 0x4141414141414141; } void run() { g(a[0]); }"},
        {"endless loop", R"(while (true) {} return "ended";)", R"(int n = 0; for (int i = 0; i < 1000; ++i) ++n; return "ok";)",
         "Exception: script timeout in _LocalScript_("},
        {"endless loop caught", R"(while (true) { try { while (true) {} } catch {} } return "ended";)",
         R"(try { int z = 0; z = 1 / z; } catch {} return "ok";)", "Exception: script timeout"},
        {"deep recursion", R"(f(0); return "ended";)", R"(return g(200) == 200 ? "ok" : "failed";)", "Exception: Stack overflow",
         "int f(int n) { return f(n + 1) + 1; } int g(int n) { return n == 0 ? 0 : g(n - 1) + 1; }"},
        {"an array past the memory bound", R"(array<int64> a; a.resize(40000000); return "grown";)",
         R"(array<int64> a; a.resize(100000); return a.length() == 100000 ? "ok" : "failed";)", "Exception: Out of memory"},
        {"save a picture outside the user folder",
         R"(return Vm::Graphics::SaveImageFile(Vm::Graphics::CreateBitmap(2, 2), "$S/pic.png") ? "saved" : "refused";)",
         R"(return Vm::Graphics::SaveImageFile(Vm::Graphics::CreateBitmap(2, 2), "$U/sub/pic.png") ? "ok" : "failed";)",
         "Warning: path refused to scripts: $S/pic.png", "", nullptr, false, "Vm::Graphics"},
        {"nested script calls", R"(f(); return "ended";)", R"x(return exec("exec(\"h();\")") ? "ok" : "failed";)x",
         "Exception: Too many nested script calls", "void f() { exec(\"f();\"); } void h() {}"},
    };
    for (const SSandboxCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            SSandbox sandbox;
            // The time budget's clock: every reading is a second later, so no test waits.
            auto now = std::chrono::steady_clock::now();
            sandbox.engine.SetClock([&now] { return now += std::chrono::seconds(1); });
            sandbox.engine.SetTimeBudget(std::chrono::seconds(100));
            EXPECT_NE(RunIn(sandbox, c.module, c.refused, c.library), "ok");
            EXPECT_TRUE(sandbox.log.Has(sandbox.Expand(c.message))) << sandbox.log.All();
        }
        {
            SSandbox twin;
            SShellSwitch shell(c.shellTwin);
            EXPECT_EQ(RunIn(twin, c.allowedModule != nullptr ? c.allowedModule : c.module, c.allowed, c.library), "ok") << twin.log.All();
        }
    }
}

// The bound holds for all arrays together, and their memory is given back when they go.
TEST(CASEngineSandbox, ScriptArraysTogetherStayWithinTheMemoryBound)
{
    const std::size_t before = CASEngine::GetArrayMemoryInUse();
    struct SLimit
    {
        SLimit() : previous(CASEngine::GetArrayMemoryLimit()) { CASEngine::SetArrayMemoryLimit(CASEngine::GetArrayMemoryInUse() + (1u << 20)); }
        ~SLimit() { CASEngine::SetArrayMemoryLimit(previous); }
        std::size_t previous;
    } limit;
    {
        SSandbox sandbox;
        ASSERT_TRUE(sandbox.engine.AddScriptCode("all", "array<array<int8>> all;", nullptr, 0));
        ASSERT_TRUE(sandbox.engine.BuildScripts(nullptr));
        EXPECT_FALSE(sandbox.Run("for (int i = 0; i < 100; ++i) all.insertLast(array<int8>(65536));"));
        EXPECT_TRUE(sandbox.log.Has("Exception: Out of memory")) << sandbox.log.All();
        EXPECT_EQ(sandbox.Text("return all.length() >= 8 && all.length() < 16 ? \"bounded\" : formatInt(all.length());"), "bounded");
        EXPECT_GT(CASEngine::GetArrayMemoryInUse(), before + 8 * 65536);
        EXPECT_LE(CASEngine::GetArrayMemoryInUse(), CASEngine::GetArrayMemoryLimit());
    }
    EXPECT_EQ(CASEngine::GetArrayMemoryInUse(), before);
}

// Bitmaps are bounded one by one; together they count against their engine's memory budget, and
// what a bitmap held is given back when it goes.
TEST(CASEngineSandbox, BitmapsTogetherStayWithinTheEngineBudget)
{
    SSandbox sandbox;
    ScriptLibraries::InstallScriptLibraries();
    ASSERT_TRUE(sandbox.engine.RegisterLibrary("Vm::Graphics"));
    sandbox.engine.SetBudgets(8u << 20, CASEngine::kDefaultReferenceBudget);
    ASSERT_TRUE(sandbox.engine.AddScriptCode("kept", "array<Vm::Graphics::Bitmap@> kept;", nullptr, 0));
    ASSERT_TRUE(sandbox.engine.BuildScripts(nullptr));
    EXPECT_FALSE(sandbox.Run("for (int i = 0; i < 16; ++i) kept.insertLast(Vm::Graphics::CreateBitmap(512, 512));"));
    EXPECT_TRUE(sandbox.log.Has("Exception: Out of memory")) << sandbox.log.All();
    EXPECT_EQ(sandbox.Text("return kept.length() >= 5 && kept.length() < 8 ? \"bounded\" : formatUInt(kept.length());"), "bounded");
    EXPECT_TRUE(sandbox.Run("kept.resize(0); for (int i = 0; i < 5; ++i) kept.insertLast(Vm::Graphics::CreateBitmap(512, 512));"))
        << sandbox.log.All();
}

// A dictionary's keys are held like strings: past the engine's budget a new key raises "Out of
// memory" and is not stored, and whichever way keys go, their memory is given back, so the same
// work fits again and again.
TEST(CASEngineSandbox, DictionaryKeysCountAgainstTheEngineBudgetUntilTheyGo)
{
    struct SWay
    {
        const char* what;
        const char* removal; // after 25 keys of 64 KiB were set in "d"
    };
    const SWay ways[] = {
        {"deleted one by one", "for (int i = 0; i < 25; ++i) d.delete(formatInt(i) + k);"},
        {"deleted all at once", "d.deleteAll();"},
        {"replaced by an empty dictionary", "dictionary empty; d = empty;"},
        {"with their dictionary", "@d = dictionary();"},
        {"with a dictionary only the collector frees", "d.set(\"self\", @d); @d = dictionary();"},
    };
    for (const SWay& way : ways)
    {
        SCOPED_TRACE(way.what);
        Testing::SEngine sandbox;
        sandbox.engine.SetBudgets(4u << 20, CASEngine::kDefaultReferenceBudget);
        ASSERT_TRUE(sandbox.engine.AddScriptCode("main", "dictionary@ d = dictionary(); string k;", nullptr, 0));
        ASSERT_TRUE(sandbox.engine.BuildScripts(nullptr));
        ASSERT_TRUE(sandbox.Run("k.resize(65536);"));
        const std::size_t before = sandbox.engine.GetLedger().GetBytes();
        // 6.4 MiB of keys in all, 1.6 MiB at a time.
        for (int round = 0; round < 4; ++round)
        {
            ASSERT_TRUE(sandbox.Run("for (int i = 0; i < 25; ++i) d.set(formatInt(i) + k, i);")) << sandbox.log.All();
            EXPECT_GT(sandbox.engine.GetLedger().GetBytes(), before + 25 * 65536);
            ASSERT_TRUE(sandbox.Run(way.removal)) << sandbox.log.All();
            sandbox.engine.GarbageCollectFull();
            EXPECT_LT(sandbox.engine.GetLedger().GetBytes(), before + 65536) << "round " << round;
        }
        EXPECT_FALSE(sandbox.log.Has("Exception")) << sandbox.log.All();
        // All at once they do not fit: the key that would pass the budget is refused.
        EXPECT_FALSE(sandbox.Run("for (int i = 0; i < 100; ++i) d.set(formatInt(i) + k, i);"));
        EXPECT_TRUE(sandbox.log.Has("Exception: Out of memory")) << sandbox.log.All();
        EXPECT_EQ(sandbox.Text("return d.getSize() > 25 && d.getSize() < 64 ? \"bounded\" : formatUInt(d.getSize());"),
                  "bounded");
        EXPECT_LE(sandbox.engine.GetLedger().GetBytes(), sandbox.engine.GetLedger().GetByteBudget());
    }
}

// Keys come in through every road that stores one: set, an index, a list and an assignment.
TEST(CASEngineSandbox, EveryRoadThatStoresADictionaryKeyIsCounted)
{
    struct SRoad
    {
        const char* what;
        const char* store; // stores a key of "k" (1 MiB) in "d"
    };
    const SRoad roads[] = {
        {"set with a handle", "d.set(k, @d);"},
        {"set with a number", "d.set(k, 1.5);"},
        {"set with an integer", "d.set(k, 1);"},
        {"an index", "d[k] = 1;"},
        {"a list", "@d = {{k, 1}};"},
        {"an assignment", "dictionary other = {{k, 1}}; d = other;"},
    };
    for (const SRoad& road : roads)
    {
        SCOPED_TRACE(road.what);
        Testing::SEngine sandbox;
        ASSERT_TRUE(sandbox.engine.AddScriptCode("main", "dictionary@ d = dictionary(); string k;", nullptr, 0));
        ASSERT_TRUE(sandbox.engine.BuildScripts(nullptr));
        ASSERT_TRUE(sandbox.Run("k.resize(1 << 20);"));
        const std::size_t before = sandbox.engine.GetLedger().GetBytes();
        ASSERT_TRUE(sandbox.Run(road.store)) << sandbox.log.All();
        EXPECT_GE(sandbox.engine.GetLedger().GetBytes(), before + (1u << 20));
        // The same key again holds no more.
        const std::size_t once = sandbox.engine.GetLedger().GetBytes();
        ASSERT_TRUE(sandbox.Run("d[k] = 2;")) << sandbox.log.All();
        EXPECT_LT(sandbox.engine.GetLedger().GetBytes(), once + 4096);
    }
}

// The dictionary scripts see is still the add-on's: values of every kind, a list, the keys; the
// add-on's own registration is out of their reach.
TEST(CASEngineSandbox, ScriptDictionariesKeepTheirBehaviourAndTheUncountedOneIsHidden)
{
    Testing::SEngine sandbox;
    EXPECT_EQ(sandbox.Text("dictionary d = {{\"one\", 1}, {\"text\", \"x\"}}; d[\"half\"] = 0.5; d.set(\"big\", int64(1) << 40);"
                           " array<string>@ keys = d.getKeys(); keys.sortAsc(); string t = string(d[\"text\"]);"
                           " int64 big = 0; d.get(\"big\", big); dictionary copy = d; copy.delete(\"one\");"
                           " return join(keys, \",\") + \" \" + t + \" \" + formatInt(int64(double(d[\"half\"]) * 10)) + \" \""
                           " + formatInt(big) + \" \" + formatInt(int64(d[\"one\"])) + \" \" + formatUInt(copy.getSize())"
                           " + (d.exists(\"one\") ? \" kept\" : \" lost\");"),
              "big,half,one,text x 5 1099511627776 1 3 kept");
    sandbox.log.messages.clear();
    EXPECT_EQ(sandbox.Text("VelmorHiddenDictionary::dictionary d; return \"reached\";"), "<failed>");
    EXPECT_TRUE(sandbox.log.Has("Error")) << sandbox.log.All();
}

TEST(CASEngineSandbox, RefusedShellCommandsAnswerMinusOneAndWarnOncePerEngine)
{
    SSandbox sandbox;
    EXPECT_EQ(sandbox.Text(R"(string s = "kept"; int a = system("echo hi"); int b = system("echo hi", s); return formatInt(a) + formatInt(b);)"),
              "-1-1");
    std::size_t warnings = 0;
    for (const auto& message : sandbox.log.messages)
        warnings += message.type == 1 ? 1 : 0;
    EXPECT_EQ(warnings, 1u) << sandbox.log.All();

    SShellSwitch shell(true);
    EXPECT_EQ(sandbox.Text(R"(string s; return formatInt(system("", s)) + s;)"), "-1"); // nothing handed to the pipe
}
} // namespace Velmor::AngelScriptEngine

// ---- Files reached under the check: script sources, listings and swaps after the check ----

namespace Velmor::AngelScriptEngine
{

/** Adding a script file checks it against the policy and widens nothing: a file outside is
    refused with its path, and what lies beside it stays unreadable. */
TEST(CASEngineSandbox, AScriptFileOutsideIsRefusedAndMakesNothingReadable)
{
    SSandbox sandbox;
    EXPECT_FALSE(sandbox.engine.AddScriptFile(sandbox.Expand("$O/inc.as").c_str(), nullptr));
    EXPECT_TRUE(sandbox.log.Has(sandbox.Expand("Warning: path refused to scripts: $O/inc.as"))) << sandbox.log.All();
    EXPECT_EQ(
        sandbox.Text(sandbox.Expand(R"(file f; return f.open("$O/secret.txt", "r") < 0 ? "refused" : f.readLine();)")),
        "refused");

    SSandbox twin;
    ASSERT_TRUE(twin.engine.AddScriptFile(twin.Expand("$S/inc.as").c_str(), nullptr)) << twin.log.All();
    ASSERT_TRUE(twin.engine.BuildScripts(nullptr)) << twin.log.All();
    EXPECT_EQ(twin.Text("return included() == 1 ? \"ok\" : \"failed\";"), "ok");
}

/** A script that asks again and again (a canvas asks on every draw) has each refused path logged
    once per engine, with the path. */
TEST(CASEngineSandbox, EachRefusedPathIsLoggedOncePerEngine)
{
    SSandbox sandbox;
    const std::string body = sandbox.Expand(R"(int opened = 0; for (int i = 0; i < 3; ++i) {
        file f; if (f.open("$O/secret.txt", "r") >= 0) ++opened; if (f.open("$O/old.txt", "r") >= 0) ++opened; }
        return formatInt(opened);)");
    EXPECT_EQ(sandbox.Text(body), "0");
    EXPECT_EQ(sandbox.Text(body), "0");
    for (const char* path : {"$O/secret.txt", "$O/old.txt"})
    {
        std::size_t count = 0;
        for (const auto& message : sandbox.log.messages)
            count += message.text == sandbox.Expand(std::string("Warning: path refused to scripts: ") + path) ? 1 : 0;
        EXPECT_EQ(count, 1u) << path << "\n" << sandbox.log.All();
    }
}

/** A listing leaves out the links that lead out of the sandbox and keeps those that stay in. */
TEST(CASEngineSandbox, AListingLeavesOutLinksThatLeave)
{
    SSandbox sandbox;
    std::ofstream(sandbox.root / "user/sub/kept.txt") << "x";
    std::filesystem::create_symlink(sandbox.root / "outside/secret.txt", sandbox.root / "user/leak.txt");
    std::filesystem::create_symlink(sandbox.root / "user/sub/kept.txt", sandbox.root / "user/near.txt");
    EXPECT_EQ(sandbox.Text(sandbox.Expand(R"(filesystem fs; fs.changeCurrentPath("$U");
        array<string> files = fs.getFiles(); files.sortAsc(); array<string> dirs = fs.getDirs(); dirs.sortAsc();
        string all; for (uint i = 0; i < files.length(); ++i) all += files[i] + " ";
        for (uint i = 0; i < dirs.length(); ++i) all += dirs[i] + "/ ";
        return all;)")),
              "near.txt old.txt in/ sub/ ");
}

/** Another process swaps a checked folder for a link out of the sandbox between the check and the
    open (the policy's allow hook runs right there): reads, writes, new folders and moves then meet
    the link and fail, and nothing outside is read or written; without the swap they succeed. */
TEST(CASEngineSandbox, AFolderSwappedForALinkAfterTheCheckIsNotFollowed)
{
    const struct
    {
        const char* what;
        const char* body; // answers "ok" when the operation went through
    } cases[] = {
        {"read", R"(file f; return f.open("$U/sub/mine.txt", "r") >= 0 && f.readLine() == "mine" ? "ok" : "failed";)"},
        {"write", R"(file f; return f.open("$U/sub/new.txt", "w") >= 0 ? "ok" : "failed";)"},
        {"new folder", R"(filesystem fs; return fs.makeDir("$U/sub/made") >= 0 ? "ok" : "failed";)"},
        {"move in", R"(filesystem fs; return fs.move("$U/old.txt", "$U/sub/moved.txt") >= 0 ? "ok" : "failed";)"},
        {"copy in", R"(filesystem fs; return fs.copyFile("$U/old.txt", "$U/sub/copy.txt") >= 0 ? "ok" : "failed";)"},
        {"size", R"(filesystem fs; return fs.getSize("$U/sub/mine.txt") == 4 ? "ok" : "failed";)"},
        {"save a picture",
         R"(return Vm::Graphics::SaveImageFile(Vm::Graphics::CreateBitmap(2, 2), "$U/sub/new.png") ? "ok" : "failed";)"},
        {"load a picture", R"(return Vm::Graphics::LoadImageFile("$U/sub/pic.png") !is null ? "ok" : "failed";)"},
    };
    ScriptLibraries::InstallScriptLibraries();
    for (const auto& c : cases)
        for (const bool swap : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (swap ? ", swapped" : ", as checked"));
            SSandbox sandbox;
            const auto& root = sandbox.root;
            std::ofstream(root / "user/sub/mine.txt") << "mine";
            std::ofstream(root / "outside/mine.txt") << "secret";
            ASSERT_TRUE(sandbox.engine.RegisterLibrary("Vm::Graphics"));
            for (const char* folder : {"user/sub", "outside"})
                ASSERT_EQ(sandbox.Text("return Vm::Graphics::SaveImageFile(Vm::Graphics::CreateBitmap(2, 2), \"" +
                                       (root / folder) + "/pic.png\") ? \"saved\" : \"no\";"),
                          folder == std::string("outside") ? "no" : "saved");
            std::filesystem::copy_file(root / "user/sub/pic.png", root / "outside/pic.png");
            bool swapped = false;
            if (swap)
                sandbox.engine.GetPathPolicy().SetAllowHook(
                    [&](const std::string& resolved, CScriptPathPolicy::EAccess) {
                        if (swapped || resolved.find("/user/sub") == std::string::npos)
                            return;
                        swapped = true;
                        std::filesystem::rename(root / "user/sub", root / "user/was");
                        std::filesystem::create_directory_symlink(root / "outside", root / "user/sub");
                    });
            const std::string answer = sandbox.Text(sandbox.Expand(c.body));
            EXPECT_EQ(answer == "ok", !swap) << answer << sandbox.log.All();
            for (const char* made : {"new.txt", "made", "moved.txt", "copy.txt", "new.png"})
                EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root / "outside") / made)) << made;
        }
}

} // namespace Velmor::AngelScriptEngine
