#pragma once

#include "Velmor/GUI/CCursor.h"
#include "Velmor/GUI/CGUIContext.h"

namespace Velmor::AngelScriptEngine
{
class CASEngine;
}

namespace Velmor::ScriptLibraries
{

/** Makes "OpenGL", "Vm::Graphics" and "Vm::GUI" known to every script engine's RegisterLibrary
    from now on. A program calls it once at start-up (more calls change nothing); linking the
    library alone registers nothing. */
void InstallScriptLibraries();

// What each library registers into one engine (the engine's RegisterLibrary calls them once).
/** "OpenGL", in the global namespace: the OpenGL 1.1 type names, constants and number-only
    functions, and four functions that take their vectors from script arrays. */
void RegisterOpenGLLibrary(AngelScriptEngine::CASEngine& engine);
/** "Vm::Graphics": bitmaps, contexts over them or over the surface being drawn, and the drawing
    interfaces of a context. */
void RegisterGraphicsLibrary(AngelScriptEngine::CASEngine& engine);
/** "Vm::Keyboard" and "Vm::Mouse": the held modifier keys and buttons, the pointer, cursors. */
void RegisterGUILibrary(AngelScriptEngine::CASEngine& engine);

/** The bitmap bound of "CreateBitmap": a larger side answers a null handle. */
inline constexpr int kMaxScriptBitmapSide = 16384;

/** Where "Vm::GUI" reads the live keyboard and mouse and sets the cursor. [main thread] */
class IScriptInputState
{
public:
    /** 0 Alt, 1 Shift, 2 Cmd, 3 Ctrl. */
    virtual bool IsModifierKeyDown(int modifier) = 0;
    /** 0 the primary button, 1 the secondary, higher indices further buttons. */
    virtual bool IsMouseButtonDown(unsigned index) = 0;
    /** Screen pixels, origin at the top left. */
    virtual void GetMouseScreenPosition(int& x, int& y) = 0;
    /** Makes the cursor current unless it already is. */
    virtual void SetNativeCursor(GUI::NativeCursor cursor) = 0;
    virtual ~IScriptInputState() = default;
};

/** The live state of one display backend: the buttons and modifiers its last input left, the
    pointer of that input placed on the screen by the backend, and the cursor set on the window the
    pointer was last over. [main thread] */
class CBackendInputState final : public IScriptInputState
{
public:
    explicit CBackendInputState(const GUI::CGUIContext& context) : mContext(context) {}

    bool IsModifierKeyDown(int modifier) override;
    bool IsMouseButtonDown(unsigned index) override;
    void GetMouseScreenPosition(int& x, int& y) override;
    void SetNativeCursor(GUI::NativeCursor cursor) override;

private:
    GUI::CGUIContext mContext;
};

/** The process's input state for scripts (null: nothing held, the pointer at 0, 0, cursors left
    alone); answers the previous one. [main thread] */
IScriptInputState* SetScriptInputState(IScriptInputState* state);

} // namespace Velmor::ScriptLibraries
