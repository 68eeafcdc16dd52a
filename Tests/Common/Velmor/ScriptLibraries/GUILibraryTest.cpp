/*
 * Runs short scripts against the GUI library and checks what its keyboard, mouse and cursor
 * functions read and set. The script functions go through one current input state, which
 * SetScriptInputState replaces while returning the earlier one. Two tests install a fake made of
 * plain values; the last one installs a state on top of a headless backend and sends it input
 * events. A test that installs a state has to put the earlier one back before its own is
 * destroyed.
 */
#include "ScriptLibraryTestSupport.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"

#include <set>
#include <vector>

namespace Velmor::ScriptLibraries
{
namespace
{

/** Input state set by the test, and the cursors scripts set. */
class CFakeInputState final : public IScriptInputState
{
public:
    // Construction installs the fake and destruction puts the earlier state back, so nested fakes
    // must end in reverse order of creation, as locals do.
    CFakeInputState() : mPrevious(SetScriptInputState(this)) {}
    ~CFakeInputState() override { SetScriptInputState(mPrevious); }

    bool IsModifierKeyDown(int modifier) override { return keys.count(modifier) != 0; }
    bool IsMouseButtonDown(unsigned index) override { return buttons.count(index) != 0; }
    void GetMouseScreenPosition(int& px, int& py) override
    {
        px = x;
        py = y;
    }
    void SetNativeCursor(GUI::NativeCursor cursor) override { cursors.push_back(cursor); }

    std::set<int> keys;
    std::set<unsigned> buttons;
    int x = 0, y = 0;
    std::vector<GUI::NativeCursor> cursors;

private:
    IScriptInputState* mPrevious;
};

} // namespace

TEST(GUILibrary, ScriptsReadTheLiveKeysButtonsAndPointer)
{
    Testing::SLibraryEngine gui("Vm::GUI");
    CFakeInputState input;
    // One string packs the whole state: letters for Alt, Shift, Cmd and Ctrl, then marks for
    // buttons 0, 1 and 4, then the position, with a dash for whatever is up. Running the same text
    // again after a change shows that scripts read the state at the time of the call.
    const std::string read = "return (Vm::Keyboard::IsAltKeyDown() ? \"A\" : \"-\") + (Vm::Keyboard::IsShiftKeyDown() ? \"S\" : \"-\")"
                             " + (Vm::Keyboard::IsCmdKeyDown() ? \"C\" : \"-\") + (Vm::Keyboard::IsCtrlKeyDown() ? \"T\" : \"-\")"
                             " + (Vm::Mouse::IsButtonDown(0) ? \"l\" : \"-\") + (Vm::Mouse::IsButtonDown(1) ? \"r\" : \"-\")"
                             " + (Vm::Mouse::IsButtonDown(4) ? \"4\" : \"-\")"
                             " + formatInt(Vm::Mouse::GetXPosition()) + \",\" + formatInt(Vm::Mouse::GetYPosition());";
    EXPECT_EQ(gui.Text(read), "-------0,0") << gui.log.All();
    // Modifiers 1 and 3 give "-S-T" and buttons 1 and 4 give "-r4". The position follows with no
    // separator, so "r4640,-12" means button 4 and then x = 640.
    input.keys = {1, 3};
    input.buttons = {1, 4};
    input.x = 640;
    input.y = -12;
    EXPECT_EQ(gui.Text(read), "-S-T-r4640,-12");
    input.keys = {0, 2};
    input.buttons = {0};
    EXPECT_EQ(gui.Text(read), "A-C-l--640,-12");
}

TEST(GUILibrary, CursorsLoadBySystemNameAndBecomeCurrent)
{
    Testing::SLibraryEngine gui("Vm::GUI");
    CFakeInputState input;
    // Names match by exact case: "system::Ibeam" loads and "system::ibeam" does not. An unknown
    // name yields a null handle, and the script carries on.
    const std::pair<const char*, const char*> names[] = {
        {"system::Ibeam", "cursor"}, {"system::normal", "cursor"}, {"system::open_hand", "cursor"},
        {"system::ibeam", "null"},   {"system::pointer", "null"},  {"no such cursor", "null"},
    };
    for (const auto& [name, answer] : names)
        EXPECT_EQ(gui.Text(std::string("return Vm::Mouse::LoadCursor(\"") + name + "\") is null ? \"null\" : \"cursor\";"), answer) << name;
    // The script operator "is" compares handles, so this shows that two loads of one name give two
    // objects.
    EXPECT_EQ(gui.Text("auto a = Vm::Mouse::LoadCursor(\"system::hand\"); auto b = Vm::Mouse::LoadCursor(\"system::hand\");"
                       "return a is b ? \"shared\" : \"separate\";"),
              "separate");
    EXPECT_TRUE(gui.Run("Vm::Mouse::SetCursor(Vm::Mouse::LoadCursor(\"system::Ibeam\")); Vm::Mouse::SetCursor(null);"
                        "Vm::Mouse::Cursor@ wait = Vm::Mouse::LoadCursor(\"system::wait\"); Vm::Mouse::SetCursor(wait);"))
        << gui.log.All();
    // Three calls leave two entries: 12 for the I-beam and 3 for the wait cursor.
    EXPECT_EQ(input.cursors, (std::vector<GUI::NativeCursor>{12, 3})) << "a null cursor changes nothing";
}

// Through a backend, the state is what the last injected input left, the pointer on the screen.
TEST(GUILibrary, TheBackendsStateIsWhatItsLastInputLeft)
{
    Testing::SLibraryEngine gui("Vm::GUI");
    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::SBackendWindowParams params;
    // The frame starts away from the screen origin so that window and screen coordinates differ.
    params.frame = {100, 50, 40, 30};
    const GUI::BackendWindow window = backend.CreateWindow(params);
    ASSERT_NE(window, 0u);
    CBackendInputState state(backend);
    // This state does not install itself, so the test swaps it in here and back at the end. The
    // one fatal check comes before the swap, so an early return cannot leave a pointer to a dead
    // local installed.
    IScriptInputState* previous = SetScriptInputState(&state);

    const std::string read = "return (Vm::Keyboard::IsShiftKeyDown() ? \"S\" : \"-\") + (Vm::Keyboard::IsCtrlKeyDown() ? \"T\" : \"-\")"
                             " + (Vm::Mouse::IsButtonDown(0) ? \"l\" : \"-\") + (Vm::Mouse::IsButtonDown(1) ? \"r\" : \"-\")"
                             " + formatInt(Vm::Mouse::GetXPosition()) + \",\" + formatInt(Vm::Mouse::GetYPosition());";
    EXPECT_EQ(gui.Text(read), "----0,0");
    GUI::SBackendInput input;
    input.kind = GUI::EBackendInput::kButtonDown;
    input.window = window;
    input.x = 5;
    input.y = 7;
    input.button = 1;
    input.buttons = GUI::kBackendButtonRight;
    input.modifiers = GUI::kBackendModifierShift;
    backend.Send(input); // no toolkit window takes it: the router still notes it
    // The event's position is relative to the window: 5 + 100 gives 105 and 7 + 50 gives 57.
    EXPECT_EQ(gui.Text(read), "S--r105,57");
    input.kind = GUI::EBackendInput::kModifiers;
    // The new modifiers replace the old set, so Shift goes as Ctrl comes. The right button still
    // reads as down, and input.buttons still carries it from the event before.
    input.modifiers = GUI::kBackendModifierCtrl;
    input.x = input.y = 0; // not a pointer event: the pointer stays
    backend.Send(input);
    EXPECT_EQ(gui.Text(read), "-T-r105,57");

    EXPECT_TRUE(gui.Run("Vm::Mouse::SetCursor(Vm::Mouse::LoadCursor(\"system::Ibeam\"));")) << gui.log.All();
    EXPECT_EQ(backend.FindWindow(window)->cursor, 12);
    SetScriptInputState(previous);
}

} // namespace Velmor::ScriptLibraries
