/*
 * Covers the actions that copy, paste, save and load a single object of a model. Copy and paste
 * meet in the process-wide clipboard, where the type name decides what a paste accepts; save and
 * load meet in an exported file that records kind and applicative type. Much of the rest concerns
 * which paths an action may read or write, given the user's data folder, the root folders and the
 * source of the path. A refused path is written to the log, while a file that cannot be read or
 * written shows a box.
 */
#include "GUIActionsFixture.h"
#include "Support/CTemporaryFolder.h"
#include "Support/HostileFiles.h"
#include "Velmor/Views/GUIActions/CObjectTransfer.h"
#include "Velmor/Views/GUIActions/GUIActionSupport.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/Math/CConstantFunction.h"

#include <filesystem>
#include <map>
#include <fstream>

namespace Velmor::AppEngine::GUIActions
{
namespace
{

namespace fs = std::filesystem;
using DataModel::ICaptureCurve;
using DataModel::ICaptureParam;
using DataModel::ICaptureString;

// Points the user's data folder at the fixture's temporary folder. That setting is global, so the
// destructor resets it, and tests that need a narrower folder set their own after construction.
class ObjectActionsTest : public Testing::CGUIActionTest
{
protected:
    // Files the tests save lie in the user's data folder unless a test says otherwise.
    ObjectActionsTest() { SetUserDataFolder(mFolder.Path().c_str()); }
    ~ObjectActionsTest() override { SetUserDataFolder(nullptr); }

    // Two objects of each kind with different defaults for the parameters and strings, so that a
    // value that arrived can be told from one that was there already.
    static constexpr const char* kObjects =
        "<PARAM id='p' max='9' default='1'/><PARAM id='q' max='9' default='2'/>"
        "<STRING id='s' default='one'/><STRING id='t' default='two'/><CURVE id='c'/><CURVE id='d'/>";

    std::vector<std::string> ClipboardTypes()
    {
        std::vector<std::string> types;
        auto iterator = System::CClipboard::GetInstance().CreateTypesIterator();
        for (iterator->First(); !iterator->IsDone(); iterator->Next())
            types.emplace_back(iterator->GetValue());
        return types;
    }
    // A file that cannot be opened reads as an empty string, so a missing file makes a search in
    // the result fail and raises no error of its own.
    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

/** Copy then paste through the object clipboard's framing: each kind comes back into another
    object of its kind, under the applicative type it was copied with. */
TEST_F(ObjectActionsTest, CopyThenPasteMovesParametersStringsAndCurvesThroughTheClipboard)
{
    struct CCase
    {
        const char* from;
        const char* to;
        std::function<void(ObjectActionsTest&)> set;
        std::function<void(ObjectActionsTest&)> check;
    };
    // Each row sets the source to a value that the target does not have by default. The curve is
    // constant, so evaluating it at any point, here 0.3, gives 0.7.
    const std::vector<CCase> cases = {
        {"p", "q", [](ObjectActionsTest& t) { t.Find<ICaptureParam>("p")->SetValue(7); },
         [](ObjectActionsTest& t) { EXPECT_EQ(t.Value("q"), 7); }},
        {"s", "t", [](ObjectActionsTest& t) { t.Find<ICaptureString>("s")->SetValue("copied"); },
         [](ObjectActionsTest& t) { EXPECT_EQ(t.Text("t"), "copied"); }},
        {"c", "d", [](ObjectActionsTest& t) { t.Find<ICaptureCurve>("c")->SetValue(Math::CConstantFunction(0.7)); },
         [](ObjectActionsTest& t) { EXPECT_DOUBLE_EQ(t.Find<ICaptureCurve>("d")->GetValue().Evaluate(0.3), 0.7); }},
    };
    for (const CCase& test : cases)
    {
        // Clears the model but not the clipboard: the copy of the next row has to replace what the
        // last one left, or more than one type would be listed below.
        model.Clear();
        ASSERT_TRUE(Load(std::string(kObjects) + "<ACTION type='CopyObject' id='copy' applicative_type='gain' object_id='" +
                         test.from + "'/><ACTION type='PasteObject' id='paste' applicative_type='gain' object_id='" +
                         test.to + "'/>"))
            << Log();
        test.set(*this);
        Run("copy");
        // The paste action follows the clipboard on its timer: enabled once there is something to take.
        timer.Tick(timer.Only());
        // The expected type name holds the applicative type in brackets and the kind id of the
        // source object, so the same applicative type gives each kind its own entry.
        const std::string kind = GetObjectKindId(model.GetObjects().GetObject(test.from));
        EXPECT_EQ(ClipboardTypes(), std::vector<std::string>{"_TarnwickAudio_-[gain]-" + std::string(kObjectDataTypePrefix) + kind})
            << test.from;
        Run("paste");
        test.check(*this);
        // Read after both actions, so neither the copy nor the paste may have shown an error.
        EXPECT_EQ(Boxes(), "") << test.from;
    }
}

TEST_F(ObjectActionsTest, TextCopiesAParameterAsItsInfoWritesItAndPastesWhatItReads)
{
    ASSERT_TRUE(Load(std::string(kObjects) +
                     "<ACTION type='CopyObject' id='copy' applicative_type='system::text' object_id='p'/>"
                     "<ACTION type='PasteObject' id='paste' applicative_type='system::text' object_id='q'/>"
                     "<ACTION type='PasteObject' id='other' applicative_type='gain' object_id='q'/>"))
        << Log();
    // Differs from the default 2 of q, so that the paste below has something to change.
    Find<ICaptureParam>("p")->SetValue(4);
    Run("copy");
    // Two paste actions have a timer each, so there is no single command to ask for. The loop runs
    // over a copy of the map, so a tick that changed the timers could not disturb it.
    for (const auto& [command, period] : std::map<Core::ICommand*, int>(timer.timers))
        timer.Tick(command);
    std::string text;
    // Shows that the parameter went out as plain text that any reader of clipboard text can take;
    // the text also explains a failure below.
    ASSERT_TRUE(GUI::GetClipboardText(System::CClipboard::GetInstance(), text));
    Run("paste");
    EXPECT_EQ(Value("q"), 4) << text;
    // Text is not an object of another applicative type: the action disables itself, and when run
    // all the same (the clipboard changed since its last tick) it refuses, the value as it was.
    EXPECT_EQ(Value("other.enabled"), 0);
    // Overrides what the tick decided, since the paste has to run to reach its own check of the
    // clipboard.
    Find<ICaptureParam>("other.enabled")->SetValue(1);
    Run("other");
    EXPECT_EQ(Value("q"), 4);
    EXPECT_EQ(Boxes(), "Paste Error: Could not paste data from clipboard.");
    // Text the parameter cannot read leaves it as it was.
    GUI::SetClipboardText(System::CClipboard::GetInstance(), "not a number");
    Run("paste");
    EXPECT_EQ(Value("q"), 4);
}

TEST_F(ObjectActionsTest, PasteEnablesItselfWhenTheClipboardHoldsWhatItTakes)
{
    ASSERT_TRUE(Load(std::string(kObjects) + "<ACTION type='CopyObject' id='copy' applicative_type='a' object_id='p'/>"
                                              "<ACTION type='PasteObject' id='paste' applicative_type='a' object_id='q'/>"))
        << Log();
    auto& enabled = *Find<ICaptureParam>("paste.enabled");
    // The fixture empties the clipboard before each test, so there is nothing to paste at the
    // start.
    EXPECT_EQ(enabled.GetValue(), 0);
    Core::ICommand* refresh = timer.Only();
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(timer.PeriodOf(refresh), 500);
    // Copying alone does not enable the paste; the next tick of its timer has to notice the
    // change.
    Run("copy");
    timer.Tick(refresh);
    EXPECT_EQ(enabled.GetValue(), 1);
    // Without a change of the clipboard a tick leaves the parameter alone.
    enabled.SetValue(0);
    timer.Tick(refresh);
    EXPECT_EQ(enabled.GetValue(), 0);
    // Destroys the actions. The paste has to take its command off the timer, which would otherwise
    // call into an object that is gone. The reference and the command pointer above are dead from
    // here on.
    model.Clear();
    EXPECT_EQ(timer.Only(), nullptr);
}

TEST_F(ObjectActionsTest, SavedFilesLoadBackOnlyIntoTheirKindAndApplicativeType)
{
    const std::string file = mFolder / "curve.xml";
    // Four actions share one file: it is saved as A, then loaded as B, with no applicative type,
    // and into an object of another kind.
    ASSERT_TRUE(Load(std::string(kObjects) + "<ACTION type='SaveObject' id='save' applicative_type='A' object_id='c' file_path='" + file +
                     "'/><ACTION type='LoadObject' id='asB' applicative_type='B' object_id='d' file_path='" + file +
                     "'/><ACTION type='LoadObject' id='any' object_id='d' file_path='" + file +
                     "'/><ACTION type='LoadObject' id='intoString' object_id='s' file_path='" + file + "'/>"))
        << Log();
    Find<ICaptureCurve>("c")->SetValue(Math::CConstantFunction(0.25));
    Run("save");
    EXPECT_NE(Slurp(file).find("<Export"), std::string::npos) << Slurp(file);
    // Kind and content fit here; the applicative type alone, B against A, makes the load fail. The
    // curve d keeps its initial value of 0.
    Run("asB");
    EXPECT_EQ(Boxes(), "Load File Error: Could not load data from file.");
    EXPECT_DOUBLE_EQ(Find<ICaptureCurve>("d")->GetValue().Evaluate(0), 0.0);
    // This action names no applicative type, so it is the kind, a curve for a string, that stops
    // it.
    Run("intoString");
    EXPECT_EQ(Text("s"), "one");
    // Without an applicative type the load accepts a file saved under any, as long as the kind
    // matches.
    Run("any");
    EXPECT_DOUBLE_EQ(Find<ICaptureCurve>("d")->GetValue().Evaluate(0), 0.25);
}

TEST_F(ObjectActionsTest, AFileThatDoesNotReadLeavesTheObjectAsItWas)
{
    const std::string file = mFolder / "p.xml";
    ASSERT_TRUE(Load(std::string(kObjects) + "<ACTION type='LoadObject' id='load' object_id='p' file_path='" + file + "'/>"))
        << Log();
    // An element without content, one whose data type is "{0}", text that is not XML, and an empty
    // file.
    for (const char* text : {"<Export applicative_type=\"\"/>", "<Export data_type=\"{0}\" content=\"1\"/>", "not xml", ""})
    {
        // Neither the default 1 nor the content "1" of the second text, so both a reset and a
        // wrongly accepted value would show.
        Find<ICaptureParam>("p")->SetValue(6);
        AppEngine::Testing::WriteFile(file, text);
        Run("load");
        EXPECT_EQ(Value("p"), 6) << text;
    }
}

/** Files and pasted texts come from outside: past the bound they are refused whole. */
TEST_F(ObjectActionsTest, FilesAndPastedTextsPastTheBoundAreRefused)
{
    const std::string file = mFolder / "big.xml";
    ASSERT_TRUE(Load(std::string(kObjects) + "<ACTION type='LoadObject' id='load' object_id='s' file_path='" + file +
                     "'/><ACTION type='PasteObject' id='paste' applicative_type='system::text' object_id='s'/>"))
        << Log();
    // One byte over the bound. The pasted text has exactly this length; the file is longer still
    // by the element around it.
    const std::string big(static_cast<std::size_t>(kMaxImportBytes) + 1, 'x');
    AppEngine::Testing::WriteFile(file, "<Export content=\"" + big + "\"/>");
    Run("load");
    EXPECT_EQ(Text("s"), "one");
    GUI::SetClipboardText(System::CClipboard::GetInstance(), big.c_str());
    timer.Tick(timer.Only());
    // Enabled by hand, so that the run reaches the paste's own refusal whatever the tick decided.
    Find<ICaptureParam>("paste.enabled")->SetValue(1);
    Run("paste");
    EXPECT_EQ(Text("s"), "one");
    // One box for each refusal, in the order of the runs: the user is told, and nothing is cut
    // down to fit.
    EXPECT_EQ(Boxes(), "Load File Error: Could not load data from file. | Paste Error: Could not paste data from clipboard.");
}

/** Whatever names the path, a skin reads only its own folder, the bundle's data folder and the
    user's data folder: a planted file elsewhere is never read, through a link neither. */
TEST_F(ObjectActionsTest, LoadObjectReadsOnlyUnderTheReadRoots)
{
    // A second temporary folder, which is neither the model's own folder nor the user's data
    // folder.
    const Velmor::Testing::CTemporaryFolder elsewhere;
    const fs::path data = mFolder / "user";
    fs::create_directories(data);
    // Narrows the data folder from the whole fixture folder to user, so that own.xml beside it can
    // be read only because it lies in the skin's own folder.
    SetUserDataFolder(data.c_str());
    ASSERT_TRUE(Load(std::string(kObjects) + "<ACTION type='SaveObject' id='save' object_id='p' file_path='" +
                     (data / "export.xml").string() + "'/>"))
        << Log();
    // The exported value 7 differs from the default 2 of q, so q alone tells whether a file was
    // read.
    Find<ICaptureParam>("p")->SetValue(7);
    Run("save");
    const std::string exported = Slurp((data / "export.xml").string());
    ASSERT_NE(exported.find("<Export"), std::string::npos);
    // A complete export that would load from a permitted place, so a refusal can only be due to
    // where it lies.
    AppEngine::Testing::WriteFile(elsewhere / "secret.xml", exported);
    AppEngine::Testing::WriteFile((mFolder / "own.xml"), exported);
    // The link itself lies in the data folder and its target outside, so comparing the path
    // without resolving links would let it through.
    fs::create_symlink(elsewhere / "secret.xml", data / "leak.xml");
    // The third path climbs two levels from user, which leaves the fixture folder, and goes down
    // again by the name of the other temporary folder.
    const struct
    {
        std::string path;
        bool read;
    } cases[] = {
        {elsewhere / "secret.xml", false},
        {(data / "leak.xml").string(), false},
        {(data / "../../" / fs::path(elsewhere.Path()).filename() / "secret.xml").string(), false},
        {(data / "export.xml").string(), true}, // the user's data folder
        {(mFolder / "own.xml"), true}, // the skin's own folder
    };
    for (const auto& test : cases)
        for (const bool fromString : {false, true})
        {
            SCOPED_TRACE(test.path + (fromString ? " from a string" : ""));
            model.Clear();
            // Without this a refusal logged for an earlier path would satisfy the search for the
            // current one.
            log.Clear();
            const std::string action = fromString ? "file_path_string_id='path'" : "file_path='" + test.path + "'";
            // The root folders name elsewhere as well: the skin's own attribute cannot add to the
            // folders it may read.
            ASSERT_TRUE(Load(std::string(kObjects) + "<STRING id='path'/><ACTION type='LoadObject' id='load' object_id='q' " +
                             action + " root_path='" + mFolder.Path() + ";" + elsewhere.Path() + "'/>"))
                << Log();
            Find<ICaptureString>("path")->SetValue(test.path.c_str());
            Run("load");
            EXPECT_EQ(Value("q"), test.read ? 7 : 2);
            if (!test.read)
                EXPECT_NE(Log().find("Refused file path"), std::string::npos) << Log();
        }
}

/** An exported object's file as a downloaded skin can carry it: refused at once, the object as
    it was, beside its twin, which loads. */
TEST_F(ObjectActionsTest, AHostileObjectFileLeavesTheObjectAsItWas)
{
    // The load takes its path from a string, so one action can read each hostile file and the twin
    // in turn without loading the model again.
    ASSERT_TRUE(Load(std::string(kObjects) + "<ACTION type='SaveObject' id='save' object_id='p' file_path='" +
                     (mFolder / "twin.xml") + "'/><STRING id='path'/><ACTION type='LoadObject' id='load' object_id='q' "
                     "file_path_string_id='path'/>"))
        << Log();
    Find<ICaptureParam>("p")->SetValue(7);
    Run("save");
    // The hostile files are made from this valid export, whose unchanged twin shows that the
    // object and the path handling work.
    const std::string exported = Slurp(mFolder / "twin.xml");
    int index = 0;
    for (const Velmor::Testing::EHostileFile kind : Velmor::Testing::kHostileFiles)
    {
        SCOPED_TRACE(Velmor::Testing::HostileFileName(kind));
        const std::string hostile = mFolder / ("hostile" + std::to_string(index++) + ".xml");
        ASSERT_TRUE(Velmor::Testing::MakeHostileFile(kind, hostile, exported));
        // The twin loaded at the end of the round before left 7 here, so the start value has to be
        // restored.
        Find<ICaptureParam>("q")->SetValue(2);
        Find<ICaptureString>("path")->SetValue(hostile.c_str());
        // The 20 seconds only bound the run; the expectations that matter are below: under one
        // second and under 1 << 20 bytes, which is 1,048,576.
        const Velmor::Testing::SBoundedRun refused = Velmor::Testing::RunOnThreadWithin(
            std::chrono::seconds(20), [&] { Run("load"); return static_cast<int>(Value("q")); }, "a hostile object file");
        EXPECT_EQ(refused.result, 2);
        EXPECT_LT(refused.seconds, 1.0);
        EXPECT_LT(refused.allocatedBytes, std::int64_t(1) << 20);
        // Loading the twin right after shows that the refusal left the action and the object
        // usable.
        Find<ICaptureString>("path")->SetValue((mFolder / "twin.xml").c_str());
        Run("load");
        EXPECT_EQ(Value("q"), 7);
    }
}

TEST_F(ObjectActionsTest, AFailedSaveShowsTheSaveError)
{
    // The path lies inside the user's data folder and is therefore permitted; its parent folder is
    // missing, so the write itself fails and a box is shown instead of a log line.
    ASSERT_TRUE(Load(std::string(kObjects) + "<ACTION type='SaveObject' id='save' object_id='p' file_path='" +
                     (mFolder / "missing/p.xml") + "'/>"))
        << Log();
    Run("save");
    EXPECT_EQ(Boxes(), "Save File Error: Could not save data to file.");
}

/** A path from a string is restored data: it is used only inside the root folders, ".." and
    links resolved. */
TEST_F(ObjectActionsTest, PathsFromStringsStayInsideTheRootFolders)
{
    const fs::path root = mFolder / "root";
    // Lies inside the user's data folder, which is the whole fixture folder here. The refusals
    // below show that root folders, once given, are the limit for a path from a string.
    const fs::path outside = mFolder / "outside";
    fs::create_directories(root / "sub");
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, root / "link");
    struct CCase
    {
        std::string path;
        fs::path written; // empty: refused
    };
    // link/e.xml reads as if it were below root but resolves to outside/e.xml, and
    // root/sub/../../outside/f.xml climbs out of root by its second "..". An absolute path is
    // accepted when it ends up inside.
    const std::vector<CCase> cases = {
        {"sub/a.xml", root / "sub/a.xml"},
        {(root / "b.xml").string(), root / "b.xml"},
        {"../outside/c.xml", {}},
        {(outside / "d.xml").string(), {}},
        {"link/e.xml", {}},
        {(root / "sub/../../outside/f.xml").string(), {}},
    };
    for (const CCase& test : cases)
    {
        model.Clear();
        log.Clear();
        ASSERT_TRUE(Load(std::string(kObjects) + "<STRING id='path'/><ACTION type='SaveObject' id='save' object_id='p' "
                         "file_path_string_id='path' root_path='" + root.string() +
                         "'/><ACTION type='LoadObject' id='load' object_id='q' file_path_string_id='path' root_path='" +
                         root.string() + "'/>"))
            << Log();
        Find<ICaptureString>("path")->SetValue(test.path.c_str());
        // The target q has the default 2, so 5 proves that the save and the load reached the same
        // file.
        Find<ICaptureParam>("p")->SetValue(5);
        Run("save");
        Run("load");
        if (test.written.empty())
        {
            // Nothing may ever be written to this folder, so the check holds across rows without
            // emptying it.
            EXPECT_TRUE(fs::is_empty(outside)) << test.path;
            EXPECT_NE(Log().find("Refused file path"), std::string::npos) << test.path;
            // The load of the same path is refused as well, so q keeps its default.
            EXPECT_EQ(Value("q"), 2) << test.path;
        }
        else
        {
            EXPECT_TRUE(fs::exists(test.written)) << test.path;
            EXPECT_EQ(Value("q"), 5) << test.path;
        }
        EXPECT_EQ(Boxes(), "") << test.path << ": a refusal is logged, not shown";
    }
}

/** A skin is outside input too: the path in its own attributes writes only inside the user's
    data folder, ".." and links resolved, and a refusal names the path. */
TEST_F(ObjectActionsTest, ASkinsOwnPathWritesOnlyInTheUsersDataFolder)
{
    const fs::path data = mFolder / "user/data";
    const fs::path home = mFolder / "home";
    fs::create_directories(data / "sub");
    fs::create_directories(home);
    fs::create_directory_symlink(home, data / "out");
    // Takes the place of the wider folder set by the fixture, which would have contained home as
    // well.
    SetUserDataFolder(data.c_str());
    struct CCase
    {
        std::string attributes;
        fs::path written; // empty: refused
    };
    // The first three paths leave the data folder by "..", directly and through a link. The fourth
    // names home as its root folder, which does not widen the permission. The fifth resolves to
    // data/kept.txt, still inside, and the last joins a relative name to a root folder within the
    // data folder.
    const std::vector<CCase> cases = {
        {"file_path='" + (data / "../../home/victim.txt").string() + "'", {}},
        {"file_path='" + (home / "victim.txt").string() + "'", {}},
        {"file_path='" + (data / "out/victim.txt").string() + "'", {}},
        {"file_path='victim.txt' root_path='" + home.string() + "'", {}},
        {"file_path='" + (data / "sub/../kept.txt").string() + "'", data / "kept.txt"},
        {"file_path='kept.txt' root_path='" + (data / "sub").string() + "'", data / "sub/kept.txt"},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.attributes);
        model.Clear();
        log.Clear();
        ASSERT_TRUE(
            Load(std::string(kObjects) + "<ACTION type='SaveObject' id='save' object_id='s' " + test.attributes + "/>"))
            << Log();
        // A distinctive text, so that finding it in the written file proves that this object was
        // saved there.
        Find<ICaptureString>("s")->SetValue("ssh-ed25519 AAAA kept");
        Run("save");
        // Checked for the accepted rows too: no row may leave anything in home.
        EXPECT_TRUE(fs::is_empty(home));
        if (test.written.empty())
            EXPECT_NE(Log().find("Refused file path"), std::string::npos) << Log();
        else
            EXPECT_NE(Slurp(test.written.string()).find("ssh-ed25519 AAAA kept"), std::string::npos);
        // A refusal is only logged, and an accepted save succeeds, so neither outcome shows a box.
        EXPECT_EQ(Boxes(), "");
    }
}

TEST_F(ObjectActionsTest, WithoutRootFoldersAStringPathStaysInTheUsersDataFolder)
{
    const fs::path data = mFolder / "data";
    fs::create_directories(data);
    SetUserDataFolder(data.c_str());
    // No root_path is given, so the user's data folder is the only limit left for the path in the
    // string.
    ASSERT_TRUE(Load(std::string(kObjects) +
                     "<STRING id='path'/><ACTION type='SaveObject' id='save' object_id='p' file_path_string_id='path'/>"))
        << Log();
    Find<ICaptureString>("path")->SetValue((data / "in.xml").c_str());
    Run("save");
    // Directly beside the data folder, in a folder that exists, so a missing file means that the
    // path was refused and not that the write failed.
    Find<ICaptureString>("path")->SetValue((mFolder / "out.xml").c_str());
    Run("save");
    SetUserDataFolder(nullptr);
    EXPECT_TRUE(fs::exists(data / "in.xml"));
    EXPECT_FALSE(fs::exists(mFolder / "out.xml"));
}

} // namespace
} // namespace Velmor::AppEngine::GUIActions
