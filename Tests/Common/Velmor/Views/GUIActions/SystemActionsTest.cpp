/*
 * Runs the system actions of a skin from their markup to their effect: a test loads elements
 * through the fixture, runs an action by its id, then looks at the result parameter, the log and
 * the programs that would have started. Tally actions stand in for whatever a message box
 * triggers, writing their ids into a vector owned by the fixture. The launcher recorder replaces
 * two global hooks while it lives, so it has to exist before an action that opens something runs.
 * The message box blocks inside its own loop, so steps meant to happen while it is up are posted
 * before it is run.
 */
#include "GUIActionsFixture.h"
#include "Velmor/AppEngine/CustomActions/ICustomAction.h"
#include "Velmor/Views/Dialogs/CMessageBoxWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/SystemServices.h"
#include "Velmor/System/Files/OpenWithApplication.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace Velmor::AppEngine::GUIActions
{
namespace
{

/** Counts its runs in the test's tally under its "name". */
class CTallyAction final : public CBaseCustomAction
{
public:
    CTallyAction(std::vector<std::string>& tally, std::string name) : mTally(tally), mName(std::move(name)) {}
    void Execute() override { mTally.push_back(mName); }
    bool ConnectToModel(IAppModelConnect&) override { return true; }
    void DisconnectFromModel() override {}

private:
    // Belongs to the fixture and is touched only in Execute, so the action may be destroyed after
    // the vector but must not run after it.
    std::vector<std::string>& mTally;
    std::string mName;
};

class CTallyFactory final : public CBaseCustomActionFactory
{
public:
    explicit CTallyFactory(std::vector<std::string>& tally) : mTally(tally) {}
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override
    {
        // The "id" attribute serves as the name, so an element with id='yes' adds "yes" to the
        // tally each time it runs.
        return new CTallyAction(mTally, ReadText(attributes, "id"));
    }

private:
    std::vector<std::string>& mTally;
};

/** Records the programs both openers would start. */
class CRecordingLaunchers final : public System::IApplicationLauncher, public GUI::Private::IProgramLauncher
{
public:
    // Each setter hands back the launcher it replaces, kept for the destructor. Recorders that
    // overlap must therefore be destroyed in reverse order, or a dead one would be put back.
    CRecordingLaunchers()
        : mPreviousSystem(System::SetApplicationLauncher(this)), mPreviousGUI(GUI::Private::SetProgramLauncher(this))
    {
    }
    ~CRecordingLaunchers() override
    {
        // Without this the global hooks would still point at this object once it is gone, and the
        // next launch would call into it.
        System::SetApplicationLauncher(mPreviousSystem);
        GUI::Private::SetProgramLauncher(mPreviousGUI);
    }
    int Run(const std::vector<std::string>& arguments) override
    {
        std::string line;
        for (const auto& argument : arguments)
            line += (line.empty() ? "" : " ") + ("[" + argument + "]");
        runs.push_back(line);
        return 0;
    }
    std::vector<std::string> runs;

private:
    System::IApplicationLauncher* mPreviousSystem;
    GUI::Private::IProgramLauncher* mPreviousGUI;
};

class SystemActionsTest : public Testing::CGUIActionTest
{
protected:
    // Members are initialised before the constructor's body runs, so the factory binds to a live
    // tally even though the vector is declared below.
    SystemActionsTest() { factory.RegisterModelActionFactory("Tally", new CTallyFactory(tally), true); }
    std::vector<std::string> tally;
};

/** Runs a step inside the loop the drawn box runs itself. */
void PostStep(GUI::Private::CGUIRunLoop& loop, std::function<void()> step)
{
    struct CItem final : GUI::Private::CRunLoopItem
    {
        explicit CItem(std::function<void()> step) : step(std::move(step)) {}
        void Run() override { step(); }
        std::function<void()> step;
    };
    // The loop owns the item and runs it after this function has returned, so whatever a step
    // captures by reference must still exist when the loop gets to it.
    loop.Post(std::make_unique<CItem>(std::move(step)));
}

/** The box's answer, the close button standing for a box closed otherwise: a timeout is driven
    by the display's clock through the drawn box's timer. */
TEST_F(SystemActionsTest, MessageBoxWritesTheChosenButtonAndRunsItsAction)
{
    // Built on the backend's own clock, so advancing that clock by hand is what makes the box's
    // timer due, without real waiting.
    GUI::Private::CGUIRunLoop loop(&backend.GetClock());
    // Boxes not scripted are the toolkit's drawn box, as on a display without boxes of its own.
    GUI::Dialogs::CMessageBoxWindowPresenter drawn;
    backend.SetMessageBoxAnswerer([&](const GUI::SBackendMessageBox& box) { return drawn.Show(backend, box); });
    const std::string buttons = "button0='Yes' button1='No' button0_action_id='yes' button1_action_id='no' ";
    struct CCase
    {
        const char* name;
        std::string attributes;
        int scripted;            // an answer, or -2: let the timeout pass
        double result;
        std::vector<std::string> ran;
        int shownButtons;
    };
    // The result is the index of the answering button, and that button's action runs: closing by
    // timeout with close_button='button1' gives 1 and "no". With no close button, or a name that
    // matches none, the result is -1 and no action runs. The case without button0 shows no buttons
    // at all, and its answer 0 runs nothing although button1 has an action.
    const std::vector<CCase> cases = {
        {"a timeout answers the close button", buttons + "close_button='button1' timeout='5'", -2, 1, {"no"}, 2},
        {"a timeout without a close button", buttons + "timeout='5'", -2, -1, {}, 2},
        {"the first button chosen", buttons + "close_button='button1'", 0, 0, {"yes"}, 2},
        {"button1 without button0 makes a box of no buttons", "button1='No' button1_action_id='no'", 0, 0, {}, 0},
        {"an unknown close button and style keep their defaults", buttons + "close_button='other' style='loud'", -1, -1,
         {}, 2},
    };
    for (const CCase& test : cases)
    {
        // Model and tally are shared by the cases, so both are emptied before the same ids are
        // loaded again.
        model.Clear();
        tally.clear();
        ASSERT_TRUE(Load("<PARAM id='result' min='-1' max='3' default='-2'/><ACTION type='Tally' id='yes'/>"
                         "<ACTION type='Tally' id='no'/><ACTION type='DisplayMessageBox' id='box' title='Quit?' "
                         "message='Unsaved changes.' result_param_id='result' " +
                         test.attributes + "/>"))
            << test.name << Log();
        // Answers from -1 up are scripted; -2 sends the box to the drawn presenter. Either has to
        // be set up before Run("box"), which returns only once the box is answered.
        if (test.scripted >= -1)
            backend.ScriptMessageBoxAnswer(test.scripted);
        else
            PostStep(loop, [&] {
                // One millisecond short the box is still up; then its timer closes it.
                backend.GetManualClock().Advance(4999);
                // Posted from within the first step, so the loop has a turn between the two
                // advances and could fire a timer that was due too early. 4999 + 1 makes the 5000
                // ms of timeout='5'.
                PostStep(loop, [&] {
                    EXPECT_EQ(backend.GetWindowCount(), 1) << test.name;
                    backend.GetManualClock().Advance(1);
                });
            });
        // The backend's list of shown boxes grows over the cases, so the check is for one more
        // than before.
        const std::size_t shown = backend.GetShownMessageBoxes().size();
        Run("box");
        ASSERT_EQ(backend.GetShownMessageBoxes().size(), shown + 1) << test.name;
        const auto& box = backend.GetShownMessageBoxes().back();
        EXPECT_EQ(box.title, "Quit?");
        EXPECT_EQ(box.text, "Unsaved changes.");
        EXPECT_EQ(static_cast<int>(box.buttons.size()), test.shownButtons) << test.name;
        EXPECT_EQ(Value("result"), test.result) << test.name;
        EXPECT_EQ(tally, test.ran) << test.name;
        EXPECT_EQ(backend.GetWindowCount(), 0) << test.name;
    }
    // The answerer refers to the local presenter, while the backend belongs to the fixture, so it
    // is taken out before the presenter is destroyed.
    backend.SetMessageBoxAnswerer({});
}

/** A skin opens only http, https and mailto addresses, through the desktop's opener: it never
    names the program (an "application" is refused, even beside a good address), and a file, a
    folder or another scheme is refused; each refusal is logged once with its target. */
TEST_F(SystemActionsTest, OpenUrlOpensOnlyWebAndMailAddressesWithTheDesktopsOpener)
{
    // The file really exists, so its refusal cannot come from a missing target.
    const std::string file = mFolder / "payload.sh";
    AppEngine::Testing::WriteFile(file, "#!/bin/sh\n");
    struct CCase
    {
        std::string attributes;
        std::string url; // the string's value
        std::vector<std::string> runs;
    };
    const std::vector<CCase> cases = {
        {"", "https://a.example/x y", {"[xdg-open] [https://a.example/x y]"}},
        {"", "HTTP://a.example", {"[xdg-open] [HTTP://a.example]"}},
        {"", "mailto:someone@a.example", {"[xdg-open] [mailto:someone@a.example]"}},
        {"application='/bin/sh'", file, {}},
        {"application='/bin/sh'", "https://a.example", {}},
        {"application='Finder'", "/home/u/file.txt", {}},
        {"application_string_id='app'", "https://a.example", {"[xdg-open] [https://a.example]"}},
        {"", file, {}},
        {"", "file://" + file, {}},
        {"", "javascript:alert(1)", {}},
        {"", "https://", {}},
        {"", "https://a.example\n-e", {}},
        {"", "-e", {}},
        {"root_path='" + mFolder.Path() + "'", "payload.sh", {}},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.attributes + " " + test.url);
        model.Clear();
        log.Clear();
        ASSERT_TRUE(Load("<STRING id='url'/><STRING id='app' default='sh'/><ACTION type='OpenUrl' id='open' "
                         "url_string_id='url' " +
                         test.attributes + "/>"))
            << Log();
        // Set on the object and not in the markup, so a line break in the address reaches the
        // action without passing through attribute parsing.
        Find<DataModel::ICaptureString>("url")->SetValue(test.url.c_str());
        CRecordingLaunchers launchers;
        Run("open");
        Run("open");
        // The action runs twice: a good address is opened both times, so its one expected line is
        // doubled, while a refused one must still give a single warning.
        const std::vector<std::string> twice =
            test.runs.empty() ? test.runs : std::vector<std::string>{test.runs[0], test.runs[0]};
        EXPECT_EQ(launchers.runs, twice);
        const std::string log = Log();
        const std::size_t refusal = log.find("Warning: OpenUrl refused");
        // Exactly one of the two must happen, a launch or a warning, so an address cannot be
        // dropped silently.
        EXPECT_EQ(refusal != std::string::npos, test.runs.empty()) << log;
        if (refusal != std::string::npos)
        {
            EXPECT_NE(log.find("'" + test.url + "'"), std::string::npos) << log;
            EXPECT_EQ(log.find("Warning: OpenUrl refused", refusal + 1), std::string::npos) << log; // once
        }
    }
}

/** A local folder is never handed to the opener by a skin. */
TEST_F(SystemActionsTest, OpenDirectoryIsRefusedWithAWarning)
{
    const std::string file = mFolder / "a.txt";
    AppEngine::Testing::WriteFile(file, "x");
    ASSERT_TRUE(Load("<STRING id='url'/><ACTION type='OpenDirectory' id='open' url_string_id='url'/>")) << Log();
    CRecordingLaunchers launchers;
    Find<DataModel::ICaptureString>("url")->SetValue(file.c_str());
    Run("open");
    Find<DataModel::ICaptureString>("url")->SetValue(mFolder.Path().c_str());
    Run("open");
    EXPECT_TRUE(launchers.runs.empty());
    // The warning is looked up for the file, the first target; the folder is covered by the empty
    // list of launches.
    EXPECT_NE(Log().find("Warning: OpenDirectory refused: a skin opens only http, https and mailto addresses: '" +
                         file + "'"),
              std::string::npos)
        << Log();
}

} // namespace
} // namespace Velmor::AppEngine::GUIActions
