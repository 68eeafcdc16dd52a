/*
 * Loads a skin into a headless window and plays mouse input through its backend to check that a
 * drag carries a parameter's value from a source widget to a target. CDragDropSkin owns the host
 * and the drag session and links them once the view exists. Its Drag method turns two x positions
 * into a hover, a press, two moves and, if wanted, a release. The test then reads the parameters
 * back from the skin's model.
 */
#include "Velmor/AppEngine/SkinUI/Detail/SkinDragDrop.h"

#include "../SkinUITestSupport.h"
#include "../SkinWidgetTestSupport.h"
#include "Velmor/AppEngine/FindAppObject.h"
#include "Velmor/AppEngine/GUIActions/CObjectTransfer.h"
#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Objects/CCaptureParam.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/CDragSession.h"
#include "Velmor/GUI/Private/IGUIBackend.h"
#include "Velmor/System/CMemoryClipboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

using GUI::DragDropOperation::kCopy;
using GUI::DragDropOperation::kLink;
using GUI::DragDropOperation::kMove;

class CNoNativeEvent final : public GUI::INativeEvent
{
public:
    const void* GetBackendInput() const override { return nullptr; }
};

/** A mouse event at a point, with Alt held or not. */
class CPointEvent final : public GUI::IMouseEvent
{
public:
    explicit CPointEvent(Core::C2DPoint point, bool alt = false) : mPoint(point), mAlt(alt) {}
    GUI::INativeEvent& GetNativeEvent() override { return mNative; }
    Core::C2DPoint GetPosition() const override { return mPoint; }
    bool IsKeyDown(GUI::EModifierKey key) const override { return mAlt && key == GUI::kModifierAlt; }
    bool IsButtonDown(std::int32_t button) const override { return button == 0; }
    bool IsAnyButtonDown() const override { return true; }

private:
    CNoNativeEvent mNative;
    Core::C2DPoint mPoint;
    bool mAlt;
};

/** Counts the begin and end events of a capture. */
struct SGestures
{
    explicit SGestures(Core::ICapture& capture) : mCapture(capture)
    {
        capture.GetBeginCaptureEventProvider()->AddListener(&begins);
        capture.GetEndCaptureEventProvider()->AddListener(&ends);
    }
    ~SGestures()
    {
        Core::ICommand* listener = &begins;
        mCapture.GetBeginCaptureEventProvider()->RemoveListener(listener, false);
        listener = &ends;
        mCapture.GetEndCaptureEventProvider()->RemoveListener(listener, false);
    }
    SGestures(const SGestures&) = delete;
    SGestures& operator=(const SGestures&) = delete;

    Core::ICapture& mCapture;
    CCounter begins;
    CCounter ends;
};

// A handle beside two knobs, each 32 by 16: the handle (which, unlike a knob, leaves mouse drags
// to its drag source) drags what it lists, the right knob takes drops.
std::string KnobsSkin(const std::string& sourceAttributes, const std::string& targetAttributes)
{
    // The row places the handle at x 0 to 31, the src knob at 32 to 63 and the dst knob at 64 to
    // 95. A drag from 8 to 80 thus starts on the handle and ends on the dst knob, and y = 8 is
    // halfway down all three.
    return "<SKIN width='96' height='16'><PARAM id='src' max='10'/><PARAM id='dst' max='10'/>"
           "<STRING id='path'/><STRING id='name'/>"
           "<ROW><WIDGET width='32' height='16' mouse_sensitive='true' id='from' " +
           sourceAttributes +
           "/>"
           "<INVISIBLE_PARAM_KNOB param_id='src' width='32' height='16'/>"
           "<INVISIBLE_PARAM_KNOB param_id='dst' width='32' height='16' id='to' " +
           targetAttributes + "/></ROW></SKIN>";
}

/** A loaded, open skin on the headless display whose view takes part in a drag session. */
class CDragDropSkin
{
public:
    bool Load(const std::string& skin)
    {
        const std::string path = mHost.Write(skin, "skin.xml");
        // The view has to be created before the session is set, because Adapter dereferences the
        // widget that CreateView makes. When either step fails, no session is attached.
        if (!mHost.widget->LoadSkin(path.c_str(), 1.0) || !mHost.widget->CreateView({0, 0}))
            return false;
        Adapter().SetDragSession(&mSession);
        return true;
    }
    ~CDragDropSkin()
    {
        // The session is declared after the host and so is destroyed before it. The adapter must
        // let go of it here, or it would keep a pointer to a dead session while the host shuts
        // down. After a failed Load there may be no widget, hence the check.
        if (mHost.widget->GetWidget() != nullptr)
            Adapter().SetDragSession(nullptr);
    }

    // Needs a view: without one GetWidget is null and must not be dereferenced.
    GUI::CLightWidgetAdapter& Adapter() { return static_cast<GUI::CLightWidgetAdapter&>(*mHost.widget->GetWidget()); }
    CGUISkinData& Data() { return mHost.widget->GetSkinData(); }
    template <class T>
    T* Find(const char* id)
    {
        return FindAppObject<T>(Data().GetSkinModel().GetObjects(), id, false);
    }
    // The id must name an existing object of this type, since the result of Find is dereferenced
    // unchecked. Text has the same rule.
    DataModel::ICaptureParam& Param(const char* id) { return *Find<DataModel::ICaptureParam>(id); }
    std::string Text(const char* id) { return Find<DataModel::ICaptureString>(id)->GetValue(); }

    // The argument buttons is the set of buttons held once the event has happened, so a press
    // passes the left button and a release passes 0.
    void Send(GUI::Private::EBackendInput kind, int x, int y, std::uint32_t buttons, std::uint32_t modifiers = 0)
    {
        GUI::Private::SBackendInput input;
        input.kind = kind;
        input.window = Adapter().GetWindow();
        input.x = x;
        input.y = y;
        // A move belongs to no button and sends -1; a press or release sends 0, the left one.
        input.button = kind == GUI::Private::EBackendInput::kMotion ? -1 : 0;
        input.buttons = buttons;
        input.modifiers = modifiers;
        mHost.backend.Send(input);
    }
    /** Presses over the source, drags to the target and, unless asked to stop there, releases. */
    void Drag(int fromX, int toX, std::uint32_t modifiers = 0, bool release = true)
    {
        using GUI::Private::EBackendInput;
        constexpr std::uint32_t kLeft = GUI::Private::kBackendButtonLeft;
        Send(EBackendInput::kMotion, fromX, 8, 0);
        Send(EBackendInput::kButtonDown, fromX, 8, kLeft);
        // The first move goes just 4 to the right, from 8 to 12 in the test below, and stays on
        // the source with the button held. The second one jumps to the target.
        Send(EBackendInput::kMotion, fromX + 4, 8, kLeft, modifiers);
        Send(EBackendInput::kMotion, toX, 8, kLeft, modifiers);
        if (release)
            Send(EBackendInput::kButtonUp, toX, 8, 0, modifiers);
    }

    CSkinWidgetHost mHost;
    GUI::Private::CDragSession mSession;
};

TEST(SkinDragDrop, ADragFromOneKnobToAnotherCarriesTheValue)
{
    CDragDropSkin skin;
    ASSERT_TRUE(skin.Load(KnobsSkin("drag_source_ids='src'", "drop_target_ids='dst'")));
    skin.Param("src").SetValue(7);
    // Stops before the release, so that the session can be seen active in mid-drag. The value is
    // carried over by the separate release below, at the same point.
    skin.Drag(8, 80, 0, false);
    EXPECT_TRUE(skin.mSession.IsActive()) << skin.Param("src").GetValue();
    skin.Send(GUI::Private::EBackendInput::kButtonUp, 80, 8, 0);
    // The press was on the handle, not on the src knob, so the 7 comes from the parameter listed
    // in drag_source_ids and lands in the one listed in drop_target_ids.
    EXPECT_EQ(skin.Param("dst").GetValue(), 7);
}

} // namespace
} // namespace Velmor::AppEngine::Testing
