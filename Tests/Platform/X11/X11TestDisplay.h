#pragma once

#include "Platform/X11/CX11Backend.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Core/Commands/ICommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace Velmor::Platform::X11::Testing
{

/** Skips a test without a display; under the Xvfb fixture a missing display fails it. */
#define VELMOR_REQUIRE_TEST_DISPLAY()                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        std::string why;                                                                                               \
        if (!::Velmor::Platform::X11::Testing::UseTestDisplay(why))                                                    \
        {                                                                                                              \
            if (std::getenv("VELMOR_XVFB_STATE") != nullptr)                                                          \
                FAIL() << why;                                                                                         \
            GTEST_SKIP() << why;                                                                                       \
        }                                                                                                              \
    } while (false)

/** A command that runs a function: timer steps and listeners of the tests. */
class CFunctionCommand final : public Core::ICommand
{
public:
    explicit CFunctionCommand(std::function<void()> function) : mFunction(std::move(function)) {}
    void Execute() override { mFunction(); }

private:
    std::function<void()> mFunction;
};

/** Points DISPLAY at the fixture's virtual server (once); false when no display is available,
    which fails under the fixture and skips outside it. */
bool UseTestDisplay(std::string& why);

/** Dispatches the backend's events until done answers true or a second passes. */
bool PumpUntil(CX11Backend& backend, const std::function<bool()>& done, int timeoutMs = 1000);
/** The test's loop as a host's loop would run it: turns of the run loop (its timers, posts and
    descriptors, the backend's events) until done answers true or timeoutMs passed. Never a loop
    of the menus' or dialogs' own. */
bool RunLoopUntil(GUI::Private::CGUIRunLoop& loop, CX11Backend& backend, const std::function<bool()>& done,
                  int timeoutMs = 5000);
/** Pops the menu up and runs the loop until it answered: the index it handed on, -2 when it
    answered nothing in time. */
std::int32_t PopupAndRun(GUI::Private::CGUIRunLoop& loop, CX11Backend& backend, GUI::CPopupMenu& menu,
                         BackendWindow owner, std::int32_t x, std::int32_t y);

/** The window is mapped and all its ancestors are. */
bool IsViewable(xcb_connection_t* connection, xcb_window_t window);
/** Waits until the server has handled everything sent on the connection so far. */
void Sync(xcb_connection_t* connection);

/** Real input through the XTEST extension, in root coordinates. */
void FakeMotion(xcb_connection_t* connection, int x, int y);
void FakeButton(xcb_connection_t* connection, bool press, int button);
void FakeKey(xcb_connection_t* connection, bool press, std::uint8_t keycode);
/** Presses and releases the key of a keysym. */
void TypeKey(xcb_connection_t* connection, std::uint32_t keysym);
/** The window with the keyboard focus when it is one of the backend's, else 0: a dialog of
    ours is up once it has it. */
xcb_window_t GetOwnFocusedWindow(CX11Backend& backend, xcb_connection_t* connection);
/** The first key code that types the keysym without modifiers, 0 when none does. */
std::uint8_t FindKeycode(xcb_connection_t* connection, std::uint32_t keysym);

/** The window's pixels as 0xRRGGBB, row by row. */
std::vector<std::uint32_t> ReadWindowPixels(xcb_connection_t* connection, xcb_window_t window, int width, int height);
/** Writes the window's pixels as read from the display to name.png, for people to look at (kept by
    CI as an artifact): in the folder VELMOR_ARTIFACT_DIR names, else in the test's temporary
    folder. Answers the file's path, "" when nothing was written. */
std::string WriteScreenshot(xcb_connection_t* connection, xcb_window_t window, int width, int height, const char* name);
/** A window property's 32-bit items, or its bytes for 8-bit ones. */
std::vector<std::uint32_t> ReadProperty32(xcb_connection_t* connection, xcb_window_t window, std::uint32_t property);
std::string ReadPropertyText(xcb_connection_t* connection, xcb_window_t window, std::uint32_t property);

} // namespace Velmor::Platform::X11::Testing
