#pragma once

#include "Velmor/Views/CustomWidgets/IAppGuiConnect.h"
#include "Velmor/Views/CustomWidgets/ICustomGraphics.h"
#include "Velmor/Views/CustomWidgets/ICustomKeyboardHandler.h"
#include "Velmor/Views/CustomWidgets/ICustomMouseHandler.h"
#include "Velmor/Views/CustomWidgets/ICustomWidget.h"
#include "Velmor/Views/CustomWidgets/ICustomWidgetFactory.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{

/** Fills its area in one colour, with a black diagonal that shows where its origin lands; writes
    down the sizes it is told. Sides of -1 leave them to the host. */
class CTestGraphics final : public ICustomGraphics
{
public:
    CTestGraphics(int width, int height) : mWidth(width), mHeight(height) {}
    std::int32_t GetWidth() override { return mWidth; }
    std::int32_t GetHeight() override { return mHeight; }
    // Writes down the value just as it came in, before storing it, so a test can tell a -1 that
    // was passed through from one the host replaced.
    void SetWidth(std::int32_t width) override { told.push_back("w" + std::to_string(width)); mWidth = width; }
    void SetHeight(std::int32_t height) override { told.push_back("h" + std::to_string(height)); mHeight = height; }
    void Draw(Graphics::BitmapContextRef context) override
    {
        ++draws;
        // Draws through the platform context itself, so any offset, scale or clip the host put on
        // that context applies to the cairo calls below.
        cairo_surface_t* surface = Graphics::CreateCairoSurfaceForContext(context);
        cairo_t* cr = Graphics::CreateCairoContextForBitmapSurface(surface, context);
        // Far beyond its own area: the clip keeps it inside the widget.
        cairo_rectangle(cr, -100, -100, 1000, 1000);
        cairo_set_source_rgb(cr, 0.9, 0.1, 0.1);
        cairo_fill(cr);
        // The fill used up the rectangle's path, so the diagonal starts a new one. It ends at the
        // current size, which means a SetWidth or SetHeight from the host changes its slope.
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, mWidth, mHeight);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    bool IsTransparent() override { return transparent; }
    // Only the left half answers, so a test can tell this decision from a bounds check: with a
    // width of 20, x = 9 hits and x = 10 does not.
    bool HitTest(std::int32_t x, std::int32_t y) override { return x < mWidth / 2 && y >= 0; }

    std::vector<std::string> told;
    int draws = 0;
    bool transparent = false;

private:
    int mWidth;
    int mHeight;
};

/** Writes down the events it sees and answers each with `answer`. */
class CSeenLog
{
public:
    // One answer for all events, false unless a test changes it; false stands for an event that
    // was not handled.
    bool answer = false;
    std::vector<std::string> seen;

protected:
    // Logs before answering, so events that are refused show up in the list too.
    bool Saw(const char* what)
    {
        seen.emplace_back(what);
        return answer;
    }
};

// The words logged here are compared with those of the fallback target in the wrapper test, so
// change them in both places.
class CTestMouse final : public ICustomMouseHandler, public CSeenLog
{
public:
    bool OnLeftButtonDown(GUI::IMouseEvent&) override { return Saw("left down"); }
    bool OnLeftButtonUp(GUI::IMouseEvent&) override { return Saw("left up"); }
    bool OnLeftClick(GUI::IMouseEvent&) override { return Saw("left click"); }
    bool OnLeftDoubleClick(GUI::IMouseEvent&) override { return Saw("left double"); }
    bool OnRightButtonDown(GUI::IMouseEvent&) override { return Saw("right down"); }
    bool OnRightButtonUp(GUI::IMouseEvent&) override { return Saw("right up"); }
    bool OnRightClick(GUI::IMouseEvent&) override { return Saw("right click"); }
    bool OnRightDoubleClick(GUI::IMouseEvent&) override { return Saw("right double"); }
    bool OnMouseEnter(GUI::IMouseEvent&) override { return Saw("enter"); }
    bool OnMouseHover(GUI::IMouseEvent&) override { return Saw("hover"); }
    bool OnMouseTrack(GUI::IMouseEvent&) override { return Saw("track"); }
    bool OnMouseLeave(GUI::IEvent&) override { return Saw("leave"); }
    bool OnMouseMove(GUI::IMouseEvent&) override { return Saw("move"); }
    bool OnMouseWheel(GUI::IMouseWheelEvent&) override { return Saw("wheel"); }
};

// Has no method for characters, so a character event can never appear in its log.
class CTestKeys final : public ICustomKeyboardHandler, public CSeenLog
{
public:
    bool HandlesKey(const GUI::IKeyEvent&) override { return Saw("handles"); }
    bool OnKeyDown(const GUI::IKeyEvent&) override { return Saw("down"); }
    bool OnKeyUp(const GUI::IKeyEvent&) override { return Saw("up"); }
    bool OnFocusGained(const GUI::IEvent&) override { return Saw("gained"); }
    bool OnFocusLost(const GUI::IEvent&) override { return Saw("lost"); }
};

/** What a test's widget saw when it connected. */
struct SConnectRecord
{
    // The counts add up over all widgets that share the record.
    int connects = 0;
    int disconnects = 0;
    int destroyed = 0;
    // The log each widget had at the moment it was connected, one entry per connect and null if
    // none was set. This shows whether the host set the log before connecting.
    std::vector<Core::IMessageLog*> logsWhileConnecting;
    // Lets a test act inside ConnectToModel and choose its result; left empty, connecting
    // succeeds.
    std::function<bool(IAppGuiConnect&)> onConnect;
};

/** A custom widget with the parts a test gives it (each may be null; not owned). */
class CTestWidget final : public ICustomWidget
{
public:
    CTestWidget(SConnectRecord& record, ICustomGraphics* graphics, ICustomMouseHandler* mouse = nullptr,
                ICustomKeyboardHandler* keys = nullptr)
        : mRecord(record), mGraphics(graphics), mMouse(mouse), mKeys(keys)
    {
    }
    ~CTestWidget() override { ++mRecord.destroyed; }

    // Hands back the log it replaces, so that a caller can put the earlier one back afterwards.
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override
    {
        Core::IMessageLog* previous = mLog;
        mLog = log;
        return previous;
    }
    // The count and the log are recorded before onConnect runs, so a connect that fails is
    // recorded as well.
    bool ConnectToModel(IAppGuiConnect& connect) override
    {
        ++mRecord.connects;
        mRecord.logsWhileConnecting.push_back(mLog);
        return mRecord.onConnect ? mRecord.onConnect(connect) : true;
    }
    void DisconnectFromModel() override { ++mRecord.disconnects; }
    ICustomGraphics* GetGraphics() override { return mGraphics; }
    ICustomKeyboardHandler* GetKeyboardHandler() override { return mKeys; }
    ICustomMouseHandler* GetMouseHandler() override { return mMouse; }

    // The log at the time of asking, as opposed to the one recorded while connecting.
    Core::IMessageLog* CurrentLog() const { return mLog; }

private:
    SConnectRecord& mRecord;
    ICustomGraphics* mGraphics;
    ICustomMouseHandler* mMouse;
    ICustomKeyboardHandler* mKeys;
    Core::IMessageLog* mLog = nullptr;
};

/** Makes test widgets over shared parts; makes nothing while `fails`. */
class CTestFactory final : public ICustomWidgetFactory
{
public:
    CTestFactory(SConnectRecord& record, ICustomGraphics* graphics) : mRecord(record), mGraphics(graphics) {}
    const char* GetDescription() const override { return "test widgets"; }
    ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes&) const override
    {
        // Each call makes a new widget over the same record and graphics, so the widgets share one
        // size and one set of counts.
        return fails ? nullptr : new CTestWidget(mRecord, mGraphics);
    }
    // Read at each CreateWidget call, so a test can switch it between two calls.
    bool fails = false;

private:
    SConnectRecord& mRecord;
    ICustomGraphics* mGraphics;
};

} // namespace Velmor::AppEngine::Testing
