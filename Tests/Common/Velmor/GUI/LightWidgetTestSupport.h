/*
 * Supplies light widgets that record what reaches them, with helpers to compare the record and to
 * filter keys. A widget acts as its own mouse and keyboard user target and turns each call into a
 * word such as "A.hover" in a log given by the test. Join makes one string of such a log, so a
 * test can check content and order together.
 */
#pragma once

#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"

#include <string>
#include <vector>

namespace Velmor::GUI::TestWidgets
{

/** A light widget of one colour that writes down what its user targets receive. */
class CColorWidget : public CLightWidget, public IMouseTarget, public IKeyboardTarget
{
public:
    // The size goes to the drawer before the graphics are connected, and the user targets are
    // pointed at the widget itself. Pass a null log for a widget that should stay silent.
    CColorWidget(std::string name, std::vector<std::string>* log, Core::C2DRectangle rect,
                 std::uint8_t r = 200, std::uint8_t g = 100, std::uint8_t b = 50, bool hitTestable = true)
        : mName(std::move(name)), mLog(log), mDrawer(r, g, b, hitTestable)
    {
        mDrawer.SetSize(rect.GetSize());
        SetPosition(rect.GetOrigin());
        ConnectGraphics();
        mUserMouse.SetTarget(this);
        mUserKeyboard.SetTarget(this);
    }
    // Disconnects while the drawer still exists, since members are destroyed only after this body.
    ~CColorWidget() override { DisconnectGraphics(); }

    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }
    CMouseTarget& GetUserMouseTarget() override { return mUserMouse; }
    CKeyboardTarget& GetUserKeyboardTarget() override { return mUserKeyboard; }

    void OnLeftButtonDown(IMouseEvent& e) override { Write("ldown", &e); }
    void OnLeftButtonUp(IMouseEvent& e) override { Write("lup", &e); }
    void OnLeftClick(IMouseEvent& e) override { Write("lclick", &e); }
    void OnLeftDoubleClick(IMouseEvent& e) override { Write("ldouble", &e); }
    void OnRightButtonDown(IMouseEvent& e) override { Write("rdown", &e); }
    void OnRightButtonUp(IMouseEvent& e) override { Write("rup", &e); }
    void OnRightClick(IMouseEvent& e) override { Write("rclick", &e); }
    void OnRightDoubleClick(IMouseEvent& e) override { Write("rdouble", &e); }
    void OnMouseEnter(IMouseEvent& e) override { Write("enter", &e); }
    void OnMouseHover(IMouseEvent&) override { Write("hover", nullptr); }
    void OnMouseTrack(IMouseEvent&) override { Write("track", nullptr); }
    void OnMouseLeave(IEvent&) override { Write("leave", nullptr); }
    bool OnMouseMove(IMouseEvent&) override
    {
        Write("move", nullptr);
        return true;
    }
    void OnMouseWheel(IMouseWheelEvent&) override { Write("wheel", nullptr); }
    // Writes the key's number into the word, so a key of value 18 gives "key18".
    void OnKeyDown(IKeyEvent& e) override { Write("key" + std::to_string(e.GetKey()), nullptr); }
    void OnKeyUp(IKeyEvent&) override { Write("keyup", nullptr); }
    void OnCharacter(IKeyEvent&) override { Write("char", nullptr); }
    bool HandlesKey(IKeyEvent&) override { return handlesKeys; }
    bool TakesTyping() const override { return typing; }
    void OnFocusGained(IEvent&) override { Write("focus", nullptr); }
    void OnFocusLost(IEvent&) override { Write("unfocus", nullptr); }

    Graphics::CColorDrawer& Drawer() { return mDrawer; }
    // The answer of HandlesKey; a test clears it to see what the listeners alone take.
    bool handlesKeys = true;
    bool typing = false;

private:
    // Handlers that pass no event never get a position. For the others, withPositions turns
    // "A.ldown" into "A.ldown@5,6" for an event at (5, 6).
    void Write(const std::string& what, IMouseEvent* event)
    {
        if (mLog == nullptr)
            return;
        std::string word = mName + "." + what;
        if (event != nullptr && withPositions)
            word += "@" + std::to_string(event->GetPosition().x) + "," + std::to_string(event->GetPosition().y);
        mLog->push_back(word);
    }

public:
    bool withPositions = false;

private:
    std::string mName;
    // Not owned and possibly null; a log that is given has to outlive the calls to the widget.
    std::vector<std::string>* mLog;
    Graphics::CColorDrawer mDrawer;
    CMouseTarget mUserMouse;
    CKeyboardTarget mUserKeyboard;
};

// Puts single spaces between the words: "A.hover" and "all" give "A.hover all", and an empty list
// gives an empty string.
inline std::string Join(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

/** Takes one key. */
class CKeyFilter final : public IKeyEventFilter
{
public:
    explicit CKeyFilter(Keys::EVirtualKey key) : mKey(key) {}
    bool Accepts(const IKeyEvent& event) override { return event.GetKey() == mKey; }

private:
    Keys::EVirtualKey mKey;
};

} // namespace Velmor::GUI::TestWidgets
