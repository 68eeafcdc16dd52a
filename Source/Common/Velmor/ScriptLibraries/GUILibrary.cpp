// "Vm::GUI": the held modifier keys and mouse buttons, the pointer on the screen and the cursors,
// read live through the process's input state at each call.

#include "Velmor/AngelScriptEngine/CASEngine.h"
#include "Velmor/GUI/CCursor.h"
#include "Velmor/GUI/CResourcesManager.h"
#include "Velmor/ScriptLibraries/ScriptLibraries.h"
#include "Velmor/ScriptLibraries/ScriptLibrarySupport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velmor::ScriptLibraries
{

namespace
{

using namespace AngelScript;

// Borrowed and shared by all script functions below. While it is null, key and button queries
// answer false, positions answer 0 and SetCursor changes nothing. It is swapped through
// SetScriptInputState.
IScriptInputState* gInputState = nullptr;

/** Owns one cursor for scripts. */
class CCursorHolder final : public CScriptCounted
{
public:
    // Takes ownership of the cursor, which must not be null because Get dereferences it;
    // LoadCursor checks that first.
    explicit CCursorHolder(GUI::ICursor* cursor) : mCursor(cursor) {}
    const GUI::ICursor& Get() const { return *mCursor; }

private:
    std::unique_ptr<GUI::ICursor> mCursor;
};

// Pairs a name scripts can load with the number given to CreateSystemCursor. The number is
// independent of the table position: the fourth row has kind 5.
struct SSystemCursor
{
    const char* name;
    int kind;
};

// In the order they are tested; compared exactly.
constexpr SSystemCursor kSystemCursors[] = {
    {"system::normal", 0},        {"system::hand", 1},           {"system::cross", 2}, {"system::size", 5},
    {"system::size_h", 6},        {"system::size_v", 7},         {"system::size_up_left", 8},
    {"system::size_up_right", 9}, {"system::wait", 3},           {"system::no", 10},   {"system::Ibeam", 12},
    {"system::working", 11},      {"system::up", 4},             {"system::open_hand", 13},
};

// The modifier is a bit position, not a mask: 0 Alt, 1 Shift, 2 Cmd, 3 Ctrl. The four wrappers
// below rely on the input state using this same numbering.
bool IsKeyDown(int modifier)
{
    return gInputState != nullptr && gInputState->IsModifierKeyDown(modifier);
}

bool IsAltKeyDown()
{
    return IsKeyDown(0);
}

bool IsShiftKeyDown()
{
    return IsKeyDown(1);
}

bool IsCmdKeyDown()
{
    return IsKeyDown(2);
}

bool IsCtrlKeyDown()
{
    return IsKeyDown(3);
}

bool IsButtonDown(unsigned index)
{
    return gInputState != nullptr && gInputState->IsMouseButtonDown(index);
}

// Reads the position afresh, as GetYPosition does, so a script that asks for both gets values from
// two separate reads.
int GetXPosition()
{
    int x = 0, y = 0;
    if (gInputState != nullptr)
        gInputState->GetMouseScreenPosition(x, y);
    return x;
}

int GetYPosition()
{
    int x = 0, y = 0;
    if (gInputState != nullptr)
        gInputState->GetMouseScreenPosition(x, y);
    return y;
}

CCursorHolder* LoadCursor(const std::string& name)
{
    constexpr std::string_view kSystemPrefix = "system::";
    GUI::ICursor* cursor = nullptr;
    // A name shorter than the prefix simply compares unequal and goes to the resources manager. A
    // name with the prefix is looked up only in the table, so an unlisted one gives a null handle.
    if (name.compare(0, kSystemPrefix.size(), kSystemPrefix) != 0)
        cursor = GUI::CResourcesManager::GetInstance().GetCursor(name.c_str());
    else
        for (const SSystemCursor& system : kSystemCursors)
            if (name == system.name)
            {
                cursor = GUI::CCursor::CreateSystemCursor(system.kind);
                break;
            }
    return cursor != nullptr ? new CCursorHolder(cursor) : nullptr;
}

void SetCursor(CCursorHolder* cursor)
{
    if (cursor != nullptr && gInputState != nullptr)
        gInputState->SetNativeCursor(cursor->Get().GetNativeHandle());
    // Kept apart from the test above so that the reference is given back even when there is no
    // input state.
    if (cursor != nullptr)
        cursor->Release(); // a handle parameter arrives with a reference for the callee
}

} // namespace

bool CBackendInputState::IsModifierKeyDown(int modifier)
{
    // The range is tested before the shift, since shifting by a negative count is undefined.
    // Modifier 3 tests mask 8; 4 and above answer false.
    return modifier >= 0 && modifier < 4 && (mContext.GetRouter().GetInputState().modifiers & (1u << modifier)) != 0;
}

bool CBackendInputState::IsMouseButtonDown(unsigned index)
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the limit. Index 2 tests mask 4.
    return index < 32 && (mContext.GetRouter().GetInputState().buttons & (1u << index)) != 0;
}

void CBackendInputState::GetMouseScreenPosition(int& x, int& y)
{
    const GUI::CWindowRouter::SInputState& state = mContext.GetRouter().GetInputState();
    // Local copies, so the conversion to screen coordinates leaves the router's state untouched.
    std::int32_t screenX = state.x;
    std::int32_t screenY = state.y;
    // Without the window (closed since) the point stays in its window's coordinates.
    if (state.window != 0)
        mContext.GetBackend().ToScreen(state.window, screenX, screenY);
    x = screenX;
    y = screenY;
}

void CBackendInputState::SetNativeCursor(GUI::NativeCursor cursor)
{
    // The cursor goes to the window of the latest input state. With no window, or a negative
    // handle, the current cursor stays.
    if (const GUI::BackendWindow window = mContext.GetRouter().GetInputState().window; window != 0 && cursor >= 0)
        mContext.GetBackend().SetCursor(window, cursor);
}

// Hands back the earlier state so a caller can restore it later. Neither state is destroyed here,
// so the installed one must outlive its use by scripts.
IScriptInputState* SetScriptInputState(IScriptInputState* state)
{
    IScriptInputState* previous = gInputState;
    gInputState = state;
    return previous;
}

void RegisterGUILibrary(AngelScriptEngine::CASEngine& scriptEngine)
{
    asIScriptEngine* engine = scriptEngine.GetScriptEngine();
    // Without native calls the cdecl registrations below cannot work, so nothing is registered at
    // all.
    if (engine == nullptr || !HasNativeCalls())
        return;
    // The default namespace is engine state that applies to every later registration until it is
    // changed again.
    engine->SetDefaultNamespace("Vm::Keyboard");
    engine->RegisterGlobalFunction("bool IsAltKeyDown()", asFUNCTION(IsAltKeyDown), asCALL_CDECL);
    engine->RegisterGlobalFunction("bool IsShiftKeyDown()", asFUNCTION(IsShiftKeyDown), asCALL_CDECL);
    engine->RegisterGlobalFunction("bool IsCmdKeyDown()", asFUNCTION(IsCmdKeyDown), asCALL_CDECL);
    engine->RegisterGlobalFunction("bool IsCtrlKeyDown()", asFUNCTION(IsCtrlKeyDown), asCALL_CDECL);
    engine->SetDefaultNamespace("Vm::Mouse");
    engine->RegisterGlobalFunction("bool IsButtonDown(uint index)", asFUNCTION(IsButtonDown), asCALL_CDECL);
    engine->RegisterGlobalFunction("int GetXPosition()", asFUNCTION(GetXPosition), asCALL_CDECL);
    engine->RegisterGlobalFunction("int GetYPosition()", asFUNCTION(GetYPosition), asCALL_CDECL);
    // Registered before LoadCursor and SetCursor, whose declarations name the type. All three end
    // up in Vm::Mouse.
    engine->RegisterObjectType("Cursor", 0, asOBJ_REF);
    RegisterCounting<CCursorHolder>(engine, "Cursor");
    // The name by value, as declared; "&in" would do as well.
    engine->RegisterGlobalFunction("Cursor@ LoadCursor(string cursor)", asFUNCTION(LoadCursor), asCALL_CDECL);
    engine->RegisterGlobalFunction("void SetCursor(Cursor@ cursor)", asFUNCTION(SetCursor), asCALL_CDECL);
    // Back to the global namespace, or whatever is registered next would land in Vm::Mouse.
    engine->SetDefaultNamespace("");
}

} // namespace Velmor::ScriptLibraries
