/*
 * Checks a window controller against a window on the headless backend, and the command template
 * that creates a child object in its parent. The fixture registers two opening commands, one
 * making the native window and one counting openings. Positions and visibility are then followed
 * both ways: setters act on the window, frame changes sent by the backend come back as controller
 * values, and events report the changes. The publishing tests list the required ids first, then
 * expose the controller's state as model objects and look these up by id.
 */
#include "Velmor/Views/SkinUI/CWindowController.h"
#include "Velmor/Views/SkinUI/TOpenWindowCommand.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "SkinUITestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Views/Widgets/SmallWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

// Marks an axis with no wanted position. Published position objects must be able to hold it too.
constexpr double kUnset = CWindowController::kUnsetPosition;

/** A skin window on the headless display: its opening command makes the native window. */
struct CWindowFixture
{
    // A skin's window object counts as shown until its element says otherwise.
    CWindowFixture()
    {
        window.Show(true);
        controller.GetOpenList().AddCommand([this] { return window.CreateNativeWindow(0); });
        // Takes the place of the window's content: the counter tells one opening from none or from
        // a repeated one.
        controller.GetOpenList().AddCommand([this] {
            ++contentOpenings;
            return true;
        });
    }
    // The expected place on a 1920 × 1080 display, from the window's current size: a 300 × 200
    // window would land at (810, 440).
    Core::C2DPoint Centred() const
    {
        const Core::C2DSize size = window.GetSize();
        return Core::C2DPoint((1920 - size.width) / 2, (1080 - size.height) / 2);
    }
    // Each counter command is allocated on its own, so the reference given to the event stays
    // valid when the vector grows.
    void Count(Core::CEventProvider& event, int& counter)
    {
        commands.emplace_back(std::make_unique<CCounter>(counter));
        event.AddListener(*commands.back());
    }

    struct CCounter final : Core::ICommand
    {
        explicit CCounter(int& counter) : mCounter(counter) {}
        void Execute() override { ++mCounter; }
        int& mCounter;
    };

    // The order of these members matters: the loop takes the backend's clock, the window takes the
    // backend and the controller takes the window. Destruction runs the other way round.
    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::Private::CGUIRunLoop loop{&backend.GetClock()};
    GUI::Widgets::CGenericWindow window{backend};
    CWindowController controller{window};
    int contentOpenings = 0;
    std::vector<std::unique_ptr<CCounter>> commands;
};

// Where a shown window lands for the wanted positions: an unset axis is centred, a set one is the
// nearest integer with halves away from zero.
TEST(CWindowControllerTest, AShownWindowTakesItsWantedPosition)
{
    // The rows with halves show the rounding: -10.5 gives -11 and 2.5 gives 3. The last row leaves
    // the int range: 1e300 ends up centred like an unset axis, while -1e300 gives the smallest
    // int. That is written as -2147483647 - 1 because 2147483648 does not fit an int before the
    // minus sign is applied.
    struct SCase
    {
        double h, v;
        std::optional<int> x, y; // none: centred
    } const cases[] = {
        {kUnset, kUnset, {}, {}},
        {100, kUnset, 100, {}},
        {kUnset, 40, {}, 40},
        {-10.5, 20, -11, 20},
        {2.5, -2.5, 3, -3},
        {1e300, -1e300, {}, -2147483647 - 1},
    };
    for (const SCase& c : cases)
    {
        // A new fixture for each row, so that every row tests a first opening and the count of one
        // holds.
        CWindowFixture f;
        f.controller.SetHPosition(c.h);
        f.controller.SetVPosition(c.v);
        ASSERT_TRUE(f.controller.OnWindowOpened()) << c.h << "," << c.v;
        const Core::C2DPoint at = f.window.GetPosition();
        // The centre is worked out after the opening, from the size the window then has.
        EXPECT_EQ(at.x, c.x.value_or(f.Centred().x)) << c.h;
        EXPECT_EQ(at.y, c.y.value_or(f.Centred().y)) << c.v;
        EXPECT_EQ(f.contentOpenings, 1);
    }
}

TEST(CWindowControllerTest, AHiddenWindowWaitsForItsFirstShow)
{
    CWindowFixture f;
    int visibleChanges = 0, hChanges = 0;
    f.Count(f.controller.GetVisibleEvent(), visibleChanges);
    f.Count(f.controller.GetHPositionEvent(), hChanges);
    f.controller.SetVisible(false);
    f.controller.SetModal(true);
    // Opening a hidden window answers false and runs neither opening command, so there is no
    // native window yet.
    EXPECT_FALSE(f.controller.OnWindowOpened());
    EXPECT_FALSE(f.window.IsCreated());
    EXPECT_EQ(f.contentOpenings, 0);
    // Written while hidden, a position is only stored and reported.
    f.controller.SetHPosition(30);
    EXPECT_EQ(hChanges, 1);
    EXPECT_EQ(f.controller.GetHPosition(), 30);

    // Cleared so that only the report of the coming show is counted, whatever the earlier hide
    // added.
    visibleChanges = 0;
    // The first show performs the postponed opening and applies the stored 30 as the window's x.
    f.controller.SetVisible(true);
    EXPECT_TRUE(f.window.IsCreated());
    EXPECT_TRUE(f.controller.IsVisible());
    EXPECT_EQ(f.contentOpenings, 1);
    EXPECT_EQ(f.window.GetPosition().x, 30);
    EXPECT_EQ(visibleChanges, 1);
}

TEST(CWindowControllerTest, UserMovesAndResetOnCloseReachThePositions)
{
    CWindowFixture f;
    int hChanges = 0, vChanges = 0;
    f.Count(f.controller.GetHPositionEvent(), hChanges);
    f.Count(f.controller.GetVPositionEvent(), vChanges);
    f.controller.SetResetPositionOnClose(true);
    ASSERT_TRUE(f.controller.OnWindowOpened());

    GUI::Private::SBackendInput moved;
    moved.kind = GUI::Private::EBackendInput::kFrameChanged;
    moved.window = f.window.GetNativeHandle();
    // The left edge -200 and the top edge 15 become the new positions; a negative one is kept as
    // it is, not clamped to the display.
    moved.rect = {-200, 15, 300, 200};
    f.backend.Send(moved);
    EXPECT_EQ(f.controller.GetHPosition(), -200);
    EXPECT_EQ(f.controller.GetVPosition(), 15);
    EXPECT_EQ(hChanges, 1);
    EXPECT_EQ(vChanges, 1);

    // Hiding counts as closing here: both axes return to unset, and each event fires a second
    // time.
    f.controller.SetVisible(false);
    EXPECT_EQ(f.controller.GetHPosition(), kUnset);
    EXPECT_EQ(f.controller.GetVPosition(), kUnset);
    EXPECT_EQ(hChanges, 2);
    EXPECT_EQ(vChanges, 2);

    // After a disconnect nothing reaches the window any more.
    f.controller.Disconnect();
    // The call is still allowed after the disconnect but changes nothing, so the controller goes
    // on reading as not visible.
    f.controller.SetVisible(true);
    EXPECT_FALSE(f.window.IsShown());
    EXPECT_FALSE(f.controller.IsVisible());
}

// The positions a window reports (unset, negative, beyond 2^31) lie inside the declared range, and
// only the required sub-objects are published.
TEST(CWindowControllerTest, PublishedPositionsHoldEveryValueTheWindowReads)
{
    CSkinHost host{EHost::LightOnly};
    CSkinModelFactory& models = host.mFactory.GetElementsHandler().GetModelFactory();
    CWindowFixture f;
    // This list decides what is published. Modal and opacity are left out of it and must therefore
    // be missing below.
    models.AddObjectIdList("w.h_position;w.v_position;w.visible", nullptr);
    Containers::CNamedAttributes attributes;
    // The id attribute supplies the part before the dot in the published names, as in "w.visible".
    attributes.SetValue("id", "w");
    ASSERT_TRUE(PublishWindowObjects(f.controller, attributes, models));
    const auto& objects = host.mSkinUI.mModel.GetObjects();
    EXPECT_EQ(FindAppObject<DataModel::ICaptureParam>(objects, "w.modal", false), nullptr);
    EXPECT_EQ(FindAppObject<DataModel::ICaptureParam>(objects, "w.opacity", false), nullptr);
    auto* visible = FindAppObject<DataModel::ICaptureParam>(objects, "w.visible", false);
    ASSERT_NE(visible, nullptr);
    for (const char* id : {"w.h_position", "w.v_position"})
    {
        auto* position = FindAppObject<DataModel::ICaptureParam>(objects, id, false);
        ASSERT_NE(position, nullptr) << id;
        // Three billion lies beyond 2^31 (2147483648) on either side, so a range limited to int
        // would fail.
        for (double value : {kUnset, -10.0, -3000000000.0, 3000000000.0})
        {
            EXPECT_LE(position->GetInfo().GetMinValue(), value) << id;
            EXPECT_GE(position->GetInfo().GetMaxValue(), value) << id;
        }
        EXPECT_EQ(position->GetValue(), kUnset) << id;
    }
    f.controller.SetHPosition(-10);
    // The object follows the controller: a position set after publishing is read back through it.
    EXPECT_EQ(FindAppObject<DataModel::ICaptureParam>(objects, "w.h_position", false)->GetValue(), -10.0);
    // The fixture is declared after the host and is destroyed first, so the unload is done here
    // while the controller and the window still exist.
    host.mSkinUI.Unload();
}

// The seven objects go in the order focus, opacity, visible, modal, title, h_position,
// v_position; a refused one (its id already taken) stops the later ones, except that v_position
// is tried whatever h_position answered.
TEST(CWindowControllerTest, ARefusedObjectStopsTheOnesAfterIt)
{
    const std::vector<std::string> all = {"focus", "opacity", "visible", "modal", "title", "h_position", "v_position"};
    struct SCase
    {
        const char* taken; // null: none
        std::vector<std::string> published;
    } const cases[] = {
        {nullptr, all},
        {"opacity", {"focus"}},
        {"title", {"focus", "opacity", "visible", "modal"}},
        {"h_position", {"focus", "opacity", "visible", "modal", "title", "v_position"}},
        {"v_position", {"focus", "opacity", "visible", "modal", "title", "h_position"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.taken != nullptr ? c.taken : "none");
        CSkinHost host{EHost::LightOnly};
        CSkinModelFactory& models = host.mFactory.GetElementsHandler().GetModelFactory();
        CWindowFixture f;
        f.window.SetTitle("Mixer");
        std::string ids;
        // All seven ids are required, so an object missing below was stopped by a refusal, not
        // left out as unneeded.
        for (const std::string& suffix : all)
            ids += "w." + suffix + ";";
        models.AddObjectIdList(ids.c_str(), nullptr);
        // Passed to the model only when the case takes an id; otherwise it is deleted at once.
        auto* taken = new DataModel::Objects::CCaptureParam();
        if (c.taken != nullptr)
            ASSERT_TRUE(host.mSkinUI.mModel.AddCaptureParam((std::string("w.") + c.taken).c_str(), taken, nullptr, true));
        else
            delete taken;
        Containers::CNamedAttributes attributes;
        attributes.SetValue("id", "w");
        // One refusal makes the answer false even if later objects were published: with h_position
        // taken, v_position still appears but the result is false.
        EXPECT_EQ(PublishWindowObjects(f.controller, attributes, models), c.taken == nullptr);
        const auto& objects = host.mSkinUI.mModel.GetObjects();
        for (const std::string& suffix : all)
        {
            // A lookup of the taken id would find the blocking param and say nothing about
            // publishing.
            if (c.taken != nullptr && suffix == c.taken)
                continue;
            const bool published = std::find(c.published.begin(), c.published.end(), suffix) != c.published.end();
            EXPECT_EQ(objects.GetObject(("w." + suffix).c_str()) != nullptr, published) << suffix;
        }
        if (c.taken == nullptr)
        {
            auto* title = FindAppObject<DataModel::ICaptureString>(objects, "w.title", false);
            ASSERT_NE(title, nullptr);
            EXPECT_STREQ(title->GetValue(), "Mixer");
            // The title works in both directions: it first reads the window's text, and writing to
            // it changes the window.
            title->SetValue("Sends");
            EXPECT_STREQ(f.window.GetTitle(), "Sends");
            auto* focus = FindAppObject<DataModel::ICaptureParam>(objects, "w.focus", false);
            ASSERT_NE(focus, nullptr);
            EXPECT_EQ(focus->GetInfo().GetMaxValue(), 1.0);
            // Focus reads 0 because this window was never opened.
            EXPECT_EQ(focus->GetValue(), 0.0);
        }
        host.mSkinUI.Unload();
    }
}

/** Records which creation form ran and answers as told. */
struct CChildCreateSpy final : GUI::IChildCreate
{
    bool Create(GUI::ILightWidget&) override { return Record("light widget"); }
    bool Create(GUI::IWidget&) override { return Record("widget"); }
    bool Create(GUI::IWindow&) override { return Record("window"); }
    // Keeps only the latest form, so each check has to follow its own call.
    bool Record(const char* form)
    {
        called = form;
        return answer;
    }
    std::string called;
    bool answer = true;
};

// Each parent kind reaches its own creation form and hands back the object's answer; a missing
// object or parent creates nothing.
TEST(CWindowControllerTest, OpenWindowCommandCreatesTheChildInItsParentKind)
{
    CWindowFixture f;
    GUI::CWidget widget;
    GUI::LightWidgets::CGraphicsLightWidget light(new Graphics::C2DEmptyGraphics(true, true), true);
    for (const bool answer : {true, false})
    {
        CChildCreateSpy spy;
        spy.answer = answer;
        // The template argument fixes the parent's interface, and with it the overload of Create
        // that is called.
        EXPECT_EQ(TOpenWindowCommand<GUI::ILightWidget>(&spy, &light).Execute(), answer);
        EXPECT_EQ(spy.called, "light widget");
        EXPECT_EQ(TOpenWindowCommand<GUI::IWidget>(&spy, &widget).Execute(), answer);
        EXPECT_EQ(spy.called, "widget");
        EXPECT_EQ(TOpenWindowCommand<GUI::IWindow>(&spy, &f.window).Execute(), answer);
        EXPECT_EQ(spy.called, "window");
    }
    CChildCreateSpy spy;
    // A null parent answers false without touching the object, and a null object answers false as
    // well. The empty record at the end confirms that no creation form was reached.
    EXPECT_FALSE(TOpenWindowCommand<GUI::IWindow>(&spy, nullptr).Execute());
    EXPECT_FALSE(TOpenWindowCommand<GUI::IWindow>(nullptr, &f.window).Execute());
    EXPECT_EQ(spy.called, "");
}

} // namespace
} // namespace Velmor::AppEngine::Testing
