/*
 * Drives Detail::SetupWidgetEvents with made-up input and reads the result back from the skin
 * model. A test names the object ids a skin would refer to, runs the setup on a light widget, then
 * sends events to the widget's mouse or keyboard target. The published objects are looked up by id
 * and their values, ranges and firings compared with what is expected. The ids have to be in the
 * model factory before the setup runs, and the lookups come after it. The fixture shares one
 * widget, host and attribute set within a test; tests that loop over attribute values build a new
 * set for each pass.
 */
#include "Velmor/Views/SkinUI/Detail/SkinWidgetEvents.h"

#include "../SkinUITestSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/Strings/IConstStringInfo.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/IEvent.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

using GUI::Keys::EVirtualKey;

// CInputEvent has to return a native event by reference, so it needs a real object even though no
// backend produced the input.
class CNoNative final : public GUI::INativeEvent
{
public:
    const void* GetBackendInput() const override { return nullptr; }
};

/** A mouse, wheel or key event with the buttons, steps, key and repeats the test chooses. */
class CInputEvent final : public GUI::IMouseEvent, public GUI::IMouseWheelEvent, public GUI::IKeyEvent
{
public:
    GUI::INativeEvent& GetNativeEvent() override { return mNative; }
    Core::C2DPoint GetPosition() const override { return mPosition; }
    bool IsKeyDown(GUI::EModifierKey) const override { return false; }
    // The range check keeps a button number outside 0 to 2 from indexing past mButtons; such a
    // button reads as up.
    bool IsButtonDown(std::int32_t button) const override { return button >= 0 && button < 3 && mButtons[button]; }
    bool IsAnyButtonDown() const override { return mButtons[0] || mButtons[1] || mButtons[2]; }
    std::int32_t GetWheelDelta() const override { return mSteps; }
    EVirtualKey GetKey() const override { return mKey; }
    std::int32_t GetCharacter() const override { return mCharacter; }
    std::int32_t GetRepeatCount() const override { return mRepeats; }

    CNoNative mNative;
    Core::C2DPoint mPosition;
    bool mButtons[3] = {false, false, false};
    std::int32_t mSteps = 0;
    EVirtualKey mKey = GUI::Keys::kVirtualKeyUnknown;
    // -1 means that the key typed no character, as in the Enter cases below.
    std::int32_t mCharacter = -1;
    std::int32_t mRepeats = 1;
};

// Counts how often an event fires: mCommand is what gets added as a listener and calls Count. The
// command is built with this object's address, so a counter has to stay where it was made.
class CCounter
{
public:
    void Count() { ++mCount; }
    int mCount = 0;
    Core::TCommand<CCounter> mCommand{this, &CCounter::Count};
};

// The widget outlives the host: the model's companions listen to it until the model is cleared.
class SkinWidgetEventsTest : public ::testing::Test
{
protected:
    /** Publishes the widget as "w" with the attributes, the ids given required as a skin would. */
    bool Setup(const char* requiredIds, std::initializer_list<std::pair<const char*, const char*>> attributes = {})
    {
        mAttributes.SetValue("id", "w");
        for (const auto& [name, value] : attributes)
            mAttributes.SetValue(name, value);
        CSkinModelFactory& models = mHost.mFactory.GetElementsHandler().GetModelFactory();
        // What gets published depends on the ids referred to, so they are added before
        // SetupWidgetEvents looks at them.
        models.AddObjectIdList(requiredIds, nullptr);
        return Detail::SetupWidgetEvents(mHost.mFactory.GetElementsHandler().GetBuildState(), mWidget, mAttributes);
    }
    template <class T>
    T* Find(const char* id)
    {
        // Gives null both when the id is absent and when its object does not offer T; the
        // read-only check on "w.mouse_over" relies on the second.
        return FindAppObject<T>(mHost.mSkinUI.mModel.GetObjects(), id, false);
    }
    DataModel::IConstCaptureParam& Param(const char* id)
    {
        auto* param = Find<DataModel::IConstCaptureParam>(id);
        EXPECT_NE(param, nullptr) << id;
        return *param;
    }
    int Listen(const char* id, CCounter& counter)
    {
        auto* event = Find<Core::IEventProvider>(id);
        EXPECT_NE(event, nullptr) << id;
        // EXPECT_NE records a failure but lets the function go on, so the pointer still has to be
        // tested before it is used.
        if (event != nullptr)
            event->AddListener(counter.mCommand);
        return counter.mCount;
    }
    void Key(EVirtualKey key, std::int32_t character, std::int32_t repeats = 1)
    {
        // The event goes straight to the widget's keyboard target, with no window or focus
        // involved. The typed-characters test at the end covers the route through a view.
        CInputEvent event;
        event.mKey = key;
        event.mCharacter = character;
        event.mRepeats = repeats;
        mWidget.GetKeyboardTarget().OnKeyDown(event);
    }

    // Members are destroyed in reverse order of declaration, so declaring the widget before the
    // host is what makes it live longer. Swapping the two lines would break that.
    GUI::LightWidgets::CGraphicsLightWidget mWidget{new Graphics::C2DEmptyGraphics(), true};
    CSkinHost mHost{EHost::LightOnly};
    Containers::CNamedAttributes mAttributes;
};

// Every buttons sum the widget can publish lies inside the range its info declares.
TEST_F(SkinWidgetEventsTest, MouseDownReadsTheButtonsHeldWithinItsDeclaredRange)
{
    ASSERT_TRUE(Setup("w.mouse_down"));
    DataModel::IConstCaptureParam& down = Param("w.mouse_down");
    struct SCase
    {
        bool left, right, middle;
        double expected;
    };
    // Left counts 1, right 2 and middle 4, so left with middle reads 1 + 4 = 5. The case with no
    // button comes last, after the 7, to show that the value falls back to 0.
    const SCase cases[] = {
        {true, false, false, 1}, {false, true, false, 2}, {true, true, false, 3}, {false, false, true, 4},
        {true, false, true, 5},  {false, true, true, 6},  {true, true, true, 7},  {false, false, false, 0},
    };
    for (const SCase& c : cases)
    {
        CInputEvent event;
        event.mButtons[0] = c.left, event.mButtons[1] = c.right, event.mButtons[2] = c.middle;
        // The same handler is used for each case, so the value has to come from the buttons the
        // event reports as held, not from which button the handler is named for.
        mWidget.GetMouseTarget().OnLeftButtonUp(event);
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(down.GetValue(), c.expected);
        EXPECT_GE(down.GetValue(), down.GetInfo().GetMinValue());
        EXPECT_LE(down.GetValue(), down.GetInfo().GetMaxValue());
    }
}

// A move to (30, 40) of a widget at (100, 50) with a pixel scale of 2 reads 15, 20 in skin units
// and 130, 90 on the screen; one wrapper serves all four, even when only one is referred to.
TEST_F(SkinWidgetEventsTest, MousePositionInSkinUnitsAndOnTheScreen)
{
    // The scale belongs to the build state handed to the setup, so it is set before Setup is
    // called.
    mHost.mFactory.GetElementsHandler().GetBuildState().mElementScale = 2.0;
    mWidget.SetPosition(Core::C2DPoint(100, 50));
    ASSERT_TRUE(Setup("w.mouse_position.x;w.mouse_position.y;w.mouse_screen_position.x;w.mouse_screen_position.y"));
    CInputEvent move;
    move.mPosition = Core::C2DPoint(30, 40);
    mWidget.GetMouseTarget().OnMouseTrack(move);
    // Only the position inside the widget is divided by the scale: 30 / 2 = 15 and 40 / 2 = 20.
    // The screen position adds the widget's origin to the unscaled move: 100 + 30 = 130 and 50 +
    // 40 = 90.
    EXPECT_EQ(Param("w.mouse_position.x").GetValue(), 15.0);
    EXPECT_EQ(Param("w.mouse_position.y").GetValue(), 20.0);
    EXPECT_EQ(Param("w.mouse_screen_position.x").GetValue(), 130.0);
    EXPECT_EQ(Param("w.mouse_screen_position.y").GetValue(), 90.0);
    EXPECT_EQ(Param("w.mouse_position.x").GetInfo().GetMinValue(), -std::numeric_limits<double>::max());
}

// Key text is the typed character as UTF-8; the filter matches whole names, case-sensitively.
TEST_F(SkinWidgetEventsTest, KeyPressesPassTheirFilterAndPublishTheirTextAsUTF8)
{
    ASSERT_TRUE(Setup("w.key_pressed.key;w.key_pressed.characters", {{"handled_keys", "a;Enter;\xC3\xA9"}}));
    DataModel::IConstCaptureParam& key = Param("w.key_pressed.key");
    auto* characters = Find<DataModel::IConstCaptureString>("w.key_pressed.characters");
    ASSERT_NE(characters, nullptr);
    // Before the first press the key reads 38, the top of its declared range, which is also the
    // value an unknown key gets.
    EXPECT_EQ(key.GetValue(), 38.0);
    EXPECT_EQ(key.GetInfo().GetMaxValue(), 38.0);
    CCounter pressed;
    Listen("w.key_pressed", pressed);
    struct SCase
    {
        EVirtualKey key;
        std::int32_t character;
        int fires;
        double published;
        const char* characters;
    };
    // The cases run in order on the same objects. A filtered key must leave the last accepted one
    // in place, so 'b' and 'A' still read key 0 and the two bytes of U+00E9 from the case before.
    // Enter types nothing and publishes an empty text.
    const SCase cases[] = {
        {GUI::Keys::kVirtualKeyCharacter, 'a', 1, 0, "a"},
        {GUI::Keys::kVirtualKeyEnter, -1, 1, 1, ""},
        {GUI::Keys::kVirtualKeyCharacter, 0xE9, 1, 0, "\xC3\xA9"},
        {GUI::Keys::kVirtualKeyCharacter, 'b', 0, 0, "\xC3\xA9"},
        {GUI::Keys::kVirtualKeyCharacter, 'A', 0, 0, "\xC3\xA9"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.character);
        // The counter keeps adding up over the cases, so each one is judged by the difference.
        const int before = pressed.mCount;
        Key(c.key, c.character);
        EXPECT_EQ(pressed.mCount - before, c.fires);
        EXPECT_EQ(key.GetValue(), c.published);
        EXPECT_STREQ(characters->GetValue(), c.characters);
    }
    // Two presses in one event fire twice.
    const int before = pressed.mCount;
    Key(GUI::Keys::kVirtualKeyEnter, -1, 2);
    EXPECT_EQ(pressed.mCount - before, 2);
}

// Without "handled_keys" the event exists but never fires and the widget handles no key;
// with "all" every key fires it, and a code beyond the key list reads as unknown.
TEST_F(SkinWidgetEventsTest, HandledKeysAbsentLetsNoneThroughAndAllLetsEveryKey)
{
    // The cast gives both list entries the same type; a bare nullptr beside a string literal would
    // not let the loop's list type be deduced.
    for (const char* handled : {static_cast<const char*>(nullptr), "all"})
    {
        SCOPED_TRACE(handled != nullptr ? handled : "absent");
        GUI::LightWidgets::CGraphicsLightWidget widget(new Graphics::C2DEmptyGraphics(), true);
        CSkinHost host(EHost::LightOnly);
        Containers::CNamedAttributes attributes;
        attributes.SetValue("id", "w");
        if (handled != nullptr)
            attributes.SetValue("handled_keys", handled);
        // Only the ".key" value is referred to, yet the "w.key_released" event itself is expected
        // to be found below.
        host.mFactory.GetElementsHandler().GetModelFactory().AddObjectIdList("w.key_released.key", nullptr);
        ASSERT_TRUE(Detail::SetupWidgetEvents(host.mFactory.GetElementsHandler().GetBuildState(), widget, attributes));
        auto* released = FindAppObject<Core::IEventProvider>(host.mSkinUI.mModel.GetObjects(), "w.key_released", false);
        ASSERT_NE(released, nullptr);
        CCounter counter;
        released->AddListener(counter.mCommand);
        CInputEvent event;
        event.mKey = GUI::Keys::kVirtualKeyF5;
        EXPECT_EQ(widget.GetKeyboardTarget().HandlesKey(event), handled != nullptr);
        widget.GetKeyboardTarget().OnKeyUp(event);
        EXPECT_EQ(counter.mCount, handled != nullptr ? 1 : 0);
        // A code beyond the key list reads as unknown, inside the declared range.
        event.mKey = static_cast<EVirtualKey>(GUI::Keys::kVirtualKeyUnknown + 2);
        // With "all" this release replaces what F5 published. Without the attribute nothing was
        // ever published, so the same 38 is simply the starting value.
        widget.GetKeyboardTarget().OnKeyUp(event);
        auto* key = FindAppObject<DataModel::IConstCaptureParam>(host.mSkinUI.mModel.GetObjects(), "w.key_released.key",
                                                                 false);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->GetValue(), 38.0);
        EXPECT_LE(key->GetValue(), key->GetInfo().GetMaxValue());
        // Unloading here happens while the counter, the attributes and the widget still exist; at
        // the end of the scope the counter would go before the host.
        host.mSkinUI.Unload();
    }
}

// The sign of the wheel delta picks the event and its size gives the number of firings: 2 fires up
// twice, 0 fires neither, and -3 fires down three times. Checking the totals after all three also
// shows that no step reached the wrong event.
TEST_F(SkinWidgetEventsTest, WheelStepsFireOncePerStep)
{
    ASSERT_TRUE(Setup("w.mouse_wheel_up;w.mouse_wheel_down"));
    CCounter up, down;
    Listen("w.mouse_wheel_up", up);
    Listen("w.mouse_wheel_down", down);
    CInputEvent wheel;
    for (std::int32_t steps : {2, 0, -3})
    {
        wheel.mSteps = steps;
        mWidget.GetMouseTarget().OnMouseWheel(wheel);
    }
    EXPECT_EQ(up.mCount, 2);
    EXPECT_EQ(down.mCount, 3);
}

// A refused registration stops the step: what comes after it is not published.
TEST_F(SkinWidgetEventsTest, ARefusedIdStopsThePublishing)
{
    Core::CEventProvider occupant;
    // Taking the id beforehand makes the setup's own registration of "w.mouse_over" fail, which
    // Setup reports as false.
    mHost.mSkinUI.mModel.AddEventProvider("w.mouse_over", &occupant, nullptr, false);
    EXPECT_FALSE(Setup("w.mouse_over;w.mouse_down;w.focus"));
    EXPECT_EQ(Find<Runtime::IDynamicObject>("w.mouse_down"), nullptr);
    EXPECT_EQ(Find<Runtime::IDynamicObject>("w.focus"), nullptr);
}

// Focus and opacity are writable and reach the widget; the opacity's default is the widget's own.
TEST_F(SkinWidgetEventsTest, OpacityAndFocusWriteThroughToTheWidget)
{
    ASSERT_TRUE(Setup("w.opacity;w.focus;w.mouse_over", {{"opacity", "40%"}}));
    auto* opacity = Find<DataModel::ICaptureParam>("w.opacity");
    ASSERT_NE(opacity, nullptr);
    // The comparison is made in float because 0.4 has no exact binary form, and its float and
    // double values differ.
    EXPECT_FLOAT_EQ(static_cast<float>(opacity->GetInfo().GetDefaultValue()), 0.4f);
    opacity->SetValue(0.25);
    EXPECT_FLOAT_EQ(mWidget.GetOpacity(), 0.25f);
    EXPECT_NE(Find<DataModel::ICaptureParam>("w.focus"), nullptr);
    // Whether an object can be written shows in the interface it offers: this lookup fails for
    // "w.mouse_over", while the one for IConstCaptureParam succeeds.
    EXPECT_EQ(Find<DataModel::ICaptureParam>("w.mouse_over"), nullptr) << "read-only";
    EXPECT_NE(Find<DataModel::IConstCaptureParam>("w.mouse_over"), nullptr);
}

// "visible" hides only for "false" and "0"; "opacity" reads a number or a percentage, clamped;
// without an id nothing is published whatever the skin refers to.
TEST(SkinWidgetEventsAttributes, BehaviourAttributesApplyWithoutAnId)
{
    struct SCase
    {
        const char* visible;
        const char* opacity;
        bool shown;
        float expectedOpacity;
    };
    // "150" has no percent sign, so it is read as 150 and clamped to 1, and "-1" is clamped to 0.
    // An empty or absent opacity keeps the 0.75 the widget already had. "no" is neither "false"
    // nor "0", so the widget stays shown.
    const SCase cases[] = {
        {nullptr, "50%", true, 0.5f}, {"0", "150", false, 1.0f}, {"no", "-1", true, 0.0f},
        {"false", "", false, 0.75f},  {"1", nullptr, true, 0.75f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.visible != nullptr ? c.visible : "-") + " " + (c.opacity != nullptr ? c.opacity : "-"));
        GUI::LightWidgets::CGraphicsLightWidget widget(new Graphics::C2DEmptyGraphics(), true);
        // 0.75 differs from each opacity the cases ask for, so a kept value cannot be mistaken for
        // an applied one.
        widget.SetOpacity(0.75f);
        CSkinHost host(EHost::LightOnly);
        Containers::CNamedAttributes attributes;
        if (c.visible != nullptr)
            attributes.SetValue("visible", c.visible);
        if (c.opacity != nullptr)
            attributes.SetValue("opacity", c.opacity);
        // The second id is what would result from putting an empty widget id in front of
        // ".mouse_down"; it must not be published either.
        host.mFactory.GetElementsHandler().GetModelFactory().AddObjectIdList("w.mouse_down;.mouse_down", nullptr);
        // Having no id is not a failure: the setup still answers true and the attributes still
        // apply.
        EXPECT_TRUE(Detail::SetupWidgetEvents(host.mFactory.GetElementsHandler().GetBuildState(), widget, attributes));
        EXPECT_EQ(widget.IsShown(), c.shown);
        EXPECT_FLOAT_EQ(widget.GetOpacity(), c.expectedOpacity);
        EXPECT_EQ(host.mSkinUI.ObjectCount(), 0);
        host.mSkinUI.Unload();
    }
}

// What a key of the display typed, as the backend reports it (code points), reaches the model's
// key object as UTF-8 through a view's keyboard routing, up to four bytes.
TEST_F(SkinWidgetEventsTest, TypedCharactersFromTheBackendPublishAsUTF8)
{
    ASSERT_TRUE(Setup("w.key_pressed.characters", {{"handled_keys", "all"}}));
    auto* characters = Find<DataModel::IConstCaptureString>("w.key_pressed.characters");
    ASSERT_NE(characters, nullptr);
    Platform::HeadlessGUI::CHeadlessBackend backend;
    mWidget.SetSize(Core::C2DSize(40, 20));
    GUI::CLightWidgetAdapter view(backend, &mWidget, false);
    ASSERT_TRUE(view.Create(Core::C2DPoint(0, 0)));
    // Key input is sent to a window, not to a widget, so the widget needs the view's focus before
    // anything is sent.
    view.GetInputManager().SetFocus(&mWidget);
    ASSERT_TRUE(view.HasFocus());
    struct SCase
    {
        const char* what;
        // With 32-bit characters one element is one code point, even for U+1F3B9, which lies
        // beyond 16 bits.
        std::u32string typed;
        const char* utf8;
    };
    // One case for each UTF-8 length. For U+00E9 the upper bits give 0xC0 + 3 = 0xC3 and the lower
    // six give 0x80 + 0x29 = 0xA9.
    const SCase cases[] = {
        {"ASCII", U"a", "a"},
        {"two bytes", U"\u00E9", "\xC3\xA9"},
        {"three bytes", U"\u20AC", "\xE2\x82\xAC"},
        {"four bytes", U"\U0001F3B9", "\xF0\x9F\x8E\xB9"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each key is released again before the check, so the text must also survive the key-up.
        for (const auto kind : {GUI::Private::EBackendInput::kKeyDown, GUI::Private::EBackendInput::kKeyUp})
        {
            GUI::Private::SBackendInput input;
            input.kind = kind;
            input.window = view.GetWindow();
            input.key = GUI::Keys::kVirtualKeyCharacter;
            input.characters = c.typed;
            backend.Send(input);
        }
        EXPECT_STREQ(characters->GetValue(), c.utf8);
    }
    // The view refers to both the backend and the fixture's widget, so it is taken down while both
    // still exist.
    view.Destroy();
}

} // namespace
} // namespace Velmor::AppEngine::Testing
