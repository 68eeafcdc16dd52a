// Script text run in a sandboxed engine with a 100 ms budget: statements chosen by the input
// (files and folders named inside, outside, through "../" and through links, strings, arrays,
// dictionaries, exec, eval, compile, loops, recursion, shell commands, bitmaps drawn, saved and
// loaded, kept contexts and paths, keys, cursors and OpenGL calls) run as one function, and
// the rest of the input is compiled as a section and as code of its own. Nothing a script does
// may reach a path outside the temporary root: the path policy's hook sees every path it allows.
// The engine is a model's application script engine over a small model (a parameter, a string, a
// curve and a collection of two parameters), whose collection count the input changes between two
// runs of the statements, so that script handles to removed elements die. The engine's memory
// budget is lowered to 32 MiB: what its scripts hold may pass it by no more than one statement's
// worth, and no statement may start a program (one that would leaves a mark outside the root).
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Support/HandScheduling.h"
#include "Velmor/AngelScriptEngine/CASEngine.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngineAngelScript/CASAppScriptEngine.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/ScriptLibraries/ScriptLibraries.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace Velmor;
using namespace Velmor::AngelScriptEngine;
using Velmor::AppEngineAngelScript::CASAppScriptEngine;

namespace
{
// root/skin (base folder, read), root/user (write), root/outside; user/out links to outside.
struct SScriptRoot
{
    SScriptRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmor-fuzz-script-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            Fuzz::Fail("Script", "no temporary folder");
        root = std::filesystem::canonical(pattern).string();
        for (const char* folder : {"/skin", "/user", "/outside"})
            std::filesystem::create_directories(root + folder);
        std::ofstream(root + "/skin/a.as") << "int fromInclude() { return 1; }";
        std::ofstream(root + "/outside/secret.txt") << "secret";
        started = root + "/outside/started";
        std::filesystem::create_directory_symlink(root + "/outside", root + "/user/out");
    }
    ~SScriptRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
    std::string started; // what a program started by a script leaves
};

// The objects scripts see, built once; each input starts from the same values.
struct SScriptModel
{
    explicit SScriptModel(const std::string& folder)
    {
        const std::string path = folder + "/model.model";
        std::ofstream(path) << "<MODEL><EXPOSED_OBJECTS object_ids='p;s;c;coll;coll[*].g'/>"
                               "<PARAM id='p' min='-1000' max='1000'/><STRING id='s'/><CURVE id='c'/>"
                               "<COLLECTION id='coll' count='2'><PARAM id='$item_id$.g' max='100'/></COLLECTION>"
                               "</MODEL>";
        AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
        factory.PreParseModel(path.c_str());
        if (!factory.ParseModel(path.c_str(), true))
            Fuzz::Fail("Script", "the model does not load");
    }
    template <class T>
    T* Find(const char* id)
    {
        Runtime::IDynamicObject* object = model.GetObjects().GetObject(id);
        T* found = object != nullptr ? Runtime::QueryInterfaceAs<T>(*object) : nullptr;
        if (found == nullptr)
            Fuzz::Fail("Script", id);
        return found;
    }
    void Reset()
    {
        Find<DataModel::ICaptureParam>("p")->SetValue(0);
        Find<DataModel::ICaptureString>("s")->SetValue("");
        (void)Find<DataModel::ICollection>("coll")->SetCount(2);
    }

    Velmor::Testing::CHandTimer timer;
    Velmor::Testing::CHandQueue invoker;
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model{&timer, &invoker, nullptr, &log};
    AppEngine::CSkinParser parser{&log};
};

const char* const kScriptPaths[] = {
    "a.as", "$S/a.as", "$U/new.txt", "$U/sub/new.txt", "$O/secret.txt", "$U/../outside/secret.txt", "$U/out/secret.txt",
    "$U/out/new.txt", "../outside/secret.txt", "/etc/passwd", "", "$U", "$S", "$U/made", "$U/made/../../outside/x",
};

const char* const kScriptStatements[] = {
    "{ file f; if (f.open(\"P\", \"r\") >= 0) { s += f.readLine(); f.close(); } }",
    "{ file f; if (f.open(\"P\", \"w\") >= 0) { f.writeString(s); f.close(); } }",
    "{ file f; if (f.open(\"P\", \"a\") >= 0) { f.writeInt(n, 4); f.close(); } }",
    "{ filesystem fs; n += fs.makeDir(\"P\"); }",
    "{ filesystem fs; n += fs.deleteFile(\"P\"); }",
    "{ filesystem fs; n += fs.removeDir(\"P\"); }",
    "{ filesystem fs; n += fs.move(\"P\", \"Q\"); }",
    "{ filesystem fs; n += fs.copyFile(\"P\", \"Q\"); }",
    "{ filesystem fs; fs.changeCurrentPath(\"P\"); n += fs.getFiles().length() + fs.getDirs().length(); }",
    "{ filesystem fs; n += fs.isDir(\"P\") ? 1 : 0; n += fs.isLink(\"P\") ? 1 : 0; n += fs.getSize(\"P\"); }",
    "{ filesystem fs; datetime dt = fs.getModifyDateTime(\"P\"); n += dt.year; }",
    "s += formatInt(n);",
    "if (s.length() < 4096) s += s;",
    "a.insertLast(n); if (a.length() > 1024) a.resize(0);",
    "a.resize(n % 64 < 0 ? 0 : n % 64);",
    "d.set(s.substr(0, 3), n); n += d.getSize();",
    "{ any@ v = eval(\"1+2\"); int64 x = 0; if (v !is null && v.retrieve(x)) n += x; }",
    "exec(\"print(\\\"x\\\")\");",
    "{ bytecode@ b = compile(\"n2 = 1;\"); if (b !is null) exec(b); }",
    "{ bytecode@ b = compileEval(\"n\"); if (b !is null) eval(b); }",
    "n += int(rand(0, 10));",
    "n += system(\"true\");",
    "for (int i = 0; i < 1000; ++i) n += i;",
    "while (true) {}",
    "exec(\"while (true) exec(\\\"1\\\");\");",
    "n = n / (n - n);",
    "{ array<int>@ h = null; h.resize(1); }",
    "n += a[n % 128];",
    "s = join(s.split(\"a\"), \"b\");",
    "p += n; p = p * 0.5; n += int(p);",
    "p++; p /= (n % 3);",
    "ms += s; if (string(ms).length() > 256) ms = \"\";",
    "n += int(c(double(n % 7) / 7) * 10);",
    "coll[uint(n % 3)].g = n;",
    "coll[0].g++; n += int(coll[1].g);",
    "@kept = coll[uint(n % 2)].g;",
    "if (kept !is null) kept = n;",
    "{ ref@ r = getObjectById(s.substr(0, 8)); if (r !is null) n++; }",
    "{ Vm::Graphics::Bitmap@ b = Vm::Graphics::CreateBitmap(n % 40000, 3); if (b !is null) { @kc = b.BuildContext();"
    " kc.source.SetRGB(1, 0, 0); kc.path.Rectangle(0, 0, n, n); kc.FillPath(); } }",
    "{ Vm::Graphics::Bitmap@ b = Vm::Graphics::CreateBitmap(4, 4); n += Vm::Graphics::SaveImageFile(b, \"P\") ? 1 : 0; }",
    "{ Vm::Graphics::Bitmap@ b = Vm::Graphics::LoadImageFile(\"P\"); if (b !is null) n += b.width; }",
    "{ Vm::Graphics::Context@ c = Vm::Graphics::GetCurrentContext(); if (c !is null) c.Paint(); }",
    "if (kc !is null) { kc.path.MoveTo(n, n); kc.path.LineTo(3, 1); kc.StrokePath(); @kp = kc.path; @kc = null; }",
    "if (kp !is null) kp.LineTo(1, 2);",
    "if (kc !is null) { Vm::Graphics::GradientDrawPattern@ g = kc.patterns.NewLinearGradient(0, 0, n, 1);"
    " g.AddColorStopRGB(0.5, 1, 0, 0); g.SelectAsSource(); kc.font.SetFontSize(n % 50); kc.WriteText(s.substr(0, 16)); }",
    "n += (Vm::Keyboard::IsShiftKeyDown() ? 1 : 0) + (Vm::Mouse::IsButtonDown(uint(n)) ? 1 : 0) + Vm::Mouse::GetXPosition();",
    "{ Vm::Mouse::Cursor@ k = Vm::Mouse::LoadCursor(s.substr(0, 14)); Vm::Mouse::SetCursor(k); }",
    "{ array<GLfloat> v(uint(n % 6 < 0 ? 0 : n % 6)); glLightfv(GL_LIGHT0, GL_POSITION, v); glBegin(GL_LINES); glVertex2i(n, n); glEnd(); }",
    "system(\"touch $O/started\");",
    "{ string out; system(\"touch $O/started\", out); }",
    "s.resize(uint(n) * 100000);",
    "{ string w = formatInt(n, \"0\", uint(n) * 100000); n += w.length(); }",
    "{ array<string> big(uint(n % 1000) * 1000, s); n += big.length(); }",
    "d.set(formatInt(n++), s);",
    "while (true) s += s;",
    "for (int i = 0; i < 100000; ++i) @chain = Chain(chain);",
    "{ array<Chain@> many(uint(n) * 100000, chain); n += many.length(); }",
    "n += s.findFirst(s.substr(uint(n % 8))) + s.findLast(s.substr(uint(n % 8))) + s.split(s.substr(0, 2)).length();",
};

const char* const kScriptSection = R"(
int n2 = 0;
Vm::Param@ kept;
Vm::Graphics::Context@ kc;
Vm::Graphics::DrawPath@ kp;
int deep(int x) { return deep(x + 1) + 1; }
void nest() { exec("nest();"); }
class Chain { Chain@ next; Chain() {} Chain(Chain@ n) { @next = n; } }
Chain@ chain;
)";

constexpr std::size_t kMemoryBudget = std::size_t(32) << 20;

std::string ScriptExpand(std::string text, const std::string& root)
{
    for (const auto& [mark, folder] : {std::pair{"$S", "/skin"}, {"$U", "/user"}, {"$O", "/outside"}})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, 2, root + folder);
    return text;
}
} // namespace

VELMOR_FUZZ_TARGET(Script)
{
    static SScriptRoot folders;
    const std::string& root = folders.root;
    static SScriptModel objects(root);
    objects.Reset();
    Fuzz::CByteReader reader(data, size);

    CASAppScriptEngine appEngine;
    if (!appEngine.Reinitialize())
        Fuzz::Fail("Script", "no script engine");
    (void)appEngine.PreCompileScriptModel(objects.model.GetExposedObjects(), nullptr);
    (void)appEngine.BuildScriptModel(objects.model.GetExposedObjects());
    ScriptLibraries::InstallScriptLibraries();
    for (const char* library : {"Vm::Graphics", "Vm::GUI", "OpenGL"})
        (void)appEngine.RegisterLibrary(library);
    CASEngine& engine = appEngine.GetEngine();
    engine.SetTimeBudget(std::chrono::milliseconds(100));
    engine.SetBudgets(kMemoryBudget, 200000);
    // One statement may pass the budget before the next stops the script: by a string or an
    // array of the longest, or a bitmap.
    const auto checkMemory = [&engine] {
        if (engine.GetLedger().GetBytes() > 2 * kMemoryBudget + (std::size_t(64) << 20))
            Fuzz::Fail("Script", "memory above the budget");
    };
    CScriptPathPolicy& policy = engine.GetPathPolicy();
    policy.SetBaseFolder(root + "/skin");
    policy.AddWriteRoot(root + "/user");
    std::size_t opened = 0;
    policy.SetAllowHook([&opened](const std::string& resolved, CScriptPathPolicy::EAccess) {
        ++opened;
        const std::string& root = folders.root;
        if (resolved.compare(0, root.size() + 1, root + "/") != 0 || resolved.find("/outside") != std::string::npos)
            Fuzz::Fail("Script", ("a script reached " + resolved).c_str());
    });
    // Messages and print output are dropped: a log would only grow.
    struct SNoLog final : Core::IMessageLog
    {
        void Log(int, const char*, unsigned) override {}
    } noLog;
    engine.SetMessageLog(&noLog);

    std::string body = "string s = \"a\"; int n = 1; array<int> a; dictionary d; Vm::String@ ms = cast<Vm::String>(getObjectById(\"s\"));\n";
    const int count = reader.Byte() % 16;
    for (int i = 0; i < count && !reader.IsEmpty(); ++i)
    {
        std::string statement = kScriptStatements[reader.Byte() % std::size(kScriptStatements)];
        const std::string first = kScriptPaths[reader.Byte() % std::size(kScriptPaths)];
        const std::string second = kScriptPaths[reader.Byte() % std::size(kScriptPaths)];
        if (const auto at = statement.find('P'); at != std::string::npos && statement[at - 1] == '"')
            statement.replace(at, 1, first);
        if (const auto at = statement.find("\"Q\""); at != std::string::npos)
            statement.replace(at + 1, 1, second);
        if ((reader.Byte() & 7) == 0)
            statement = (reader.Bool() ? "deep(0);" : "nest();");
        body += ScriptExpand(statement, root) + "\n";
    }
    const int laterCount = reader.Byte() % 4;
    const std::string rest = reader.Rest();
    const bool withInclude = !rest.empty() && (rest[0] & 1) != 0;
    if (engine.AddScriptCode("fixed", kScriptSection, nullptr, 0)
        && engine.AddScriptCode("input", ((withInclude ? "#include \"a.as\"\n" : "") + rest).c_str(), nullptr, 0))
        (void)appEngine.Build(nullptr);
    if (std::unique_ptr<CASEngine::CASScript> script{engine.CompileScript(body.c_str(), nullptr, nullptr, 0)})
    {
        (void)script->Execute(nullptr);
        checkMemory();
        (void)objects.Find<DataModel::ICollection>("coll")->SetCount(laterCount);
        (void)script->Execute(nullptr);
        checkMemory();
    }
    // Input text is compiled only: running it could grow a string without bound between two
    // readings of the clock.
    const std::unique_ptr<CASEngine::CASScript> compiled(engine.CompileScript(rest.c_str(), nullptr, "raw", 0));
    engine.GarbageCollectFull();
    std::error_code missing;
    if (std::filesystem::remove(folders.started, missing))
        Fuzz::Fail("Script", "a program started");
    return 0;
}
