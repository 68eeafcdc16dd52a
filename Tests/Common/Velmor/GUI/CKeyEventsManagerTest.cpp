/*
 * Checks how key events reach listeners, and how mouse and widget events are passed along. The key
 * manager keeps one provider per filter, asks the filters whether an event fits and notifies the
 * matching providers; the null filter fits every key. Providers without listeners are dropped
 * along the way, and a listener may change or delete the manager while it is being notified. The
 * remaining tests cover a mouse event with a shifted position and a target that forwards widget
 * events.
 */
#include "LightWidgetTestSupport.h"

#include "Velmor/GUI/CKeyEventsManager.h"
#include "Velmor/GUI/IWidgetEventsTarget.h"
#include "Velmor/GUI/Private/BackendEvents.h"
#include "Velmor/GUI/Private/CTranslatedMouseEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace Velmor::GUI
{
namespace
{

using TestWidgets::CKeyFilter;

Private::SBackendInput KeyInput(Keys::EVirtualKey key, std::u32string characters = {})
{
    Private::SBackendInput input;
    input.kind = Private::EBackendInput::kKeyDown;
    input.key = key;
    input.characters = std::move(characters);
    return input;
}

/** A key listener that runs a function. */
class CKeyListener final : public Core::TIArgCommand<const IKeyEvent&>
{
public:
    explicit CKeyListener(std::function<void(const IKeyEvent&)> function) : mFunction(std::move(function)) {}
    void Execute(const IKeyEvent& event) override { mFunction(event); }

private:
    std::function<void(const IKeyEvent&)> mFunction;
};

TEST(KeyEventsManagerTest, OneProviderPerFilterAndNullHearsEveryKey)
{
    CKeyEventsManager manager;
    CKeyFilter f1(Keys::kVirtualKeyF1);
    CKeyFilter tab(Keys::kVirtualKeyTab);
    // The addresses are compared: asking again must return the same provider, as listeners added
    // earlier hang on it.
    EXPECT_EQ(&manager.GetEventProvider(&f1), &manager.GetEventProvider(&f1));
    EXPECT_EQ(&manager.GetEventProvider(nullptr), &manager.GetEventProvider(nullptr));
    EXPECT_NE(&manager.GetEventProvider(&f1), &manager.GetEventProvider(nullptr));

    std::set<std::string> heard; // the order of the filters is not fixed
    CKeyListener onF1([&](const IKeyEvent&) { heard.insert("f1"); });
    // The key number goes into the entry, so the set also shows which key was heard.
    CKeyListener onAll([&](const IKeyEvent& e) { heard.insert("all" + std::to_string(e.GetKey())); });
    manager.GetEventProvider(&f1).AddListener(onF1);
    manager.GetEventProvider(nullptr).AddListener(onAll);
    // Leaves a third provider without listeners, which must neither accept Tab by itself nor stay
    // in the map.
    manager.GetEventProvider(&tab); // asked for, never listened to

    const struct
    {
        Keys::EVirtualKey key;
        bool accepted;
        std::set<std::string> heard;
    } cases[] = {
        {Keys::kVirtualKeyF1, true, {"all18", "f1"}},
        {Keys::kVirtualKeyTab, true, {"all3"}}, // the tab filter has no listener: the null one takes it
        {Keys::kVirtualKeyCharacter, true, {"all0"}},
    };
    for (const auto& c : cases)
    {
        const Private::SBackendInput input = KeyInput(c.key);
        Private::CBackendKeyEvent event(input);
        // Cleared for each key, or entries from the previous one would remain in the set.
        heard.clear();
        EXPECT_EQ(manager.Accepts(event), c.accepted) << c.key;
        manager.Notify(event);
        EXPECT_EQ(heard, c.heard) << c.key;
    }
    // Three providers were requested, and the one for Tab is gone after the events above.
    EXPECT_EQ(manager.GetProviderCount(), 2) << "the provider without listeners was dropped";

    manager.GetEventProvider(nullptr).PurgeListener(&onAll);
    // With the null listener gone, the F1 filter is the only one with a listener, and it refuses
    // Tab.
    const Private::SBackendInput tabInput = KeyInput(Keys::kVirtualKeyTab);
    Private::CBackendKeyEvent tabEvent(tabInput);
    EXPECT_FALSE(manager.Accepts(tabEvent)) << "only F1 is heard now";
    manager.GetEventProvider(&f1).PurgeListener(&onF1);
    const Private::SBackendInput f1Input = KeyInput(Keys::kVirtualKeyF1);
    Private::CBackendKeyEvent f1Event(f1Input);
    EXPECT_FALSE(manager.Accepts(f1Event)) << "a manager whose providers lost their listeners accepts nothing";
    // Read after Accepts, which is where the last empty providers are cleared out.
    EXPECT_EQ(manager.GetProviderCount(), 0) << "and is empty afterwards";
}

TEST(KeyEventsManagerTest, ListenersMayAskForProvidersOrDeleteTheManager)
{
    // Held by pointer so that a listener can delete the manager in the middle of Notify.
    auto manager = std::make_unique<CKeyEventsManager>();
    // Keeps the filters alive. A filter freed in the loop could pass its address on to the next
    // one, which would then find the old provider instead of adding a new one.
    std::vector<std::unique_ptr<CKeyFilter>> filters;
    int heard = 0;
    CKeyListener grow([&](const IKeyEvent&) {
        ++heard;
        // Enough new filters to rehash the map while it is being notified.
        for (int i = 0; i < 40; ++i)
        {
            filters.push_back(std::make_unique<CKeyFilter>(Keys::kVirtualKeyF2));
            manager->GetEventProvider(filters.back().get());
        }
    });
    CKeyListener kill([&](const IKeyEvent&) {
        ++heard;
        // Notify is still running at this point, so it must not touch the manager's members once
        // this listener returns.
        manager.reset();
    });
    manager->GetEventProvider(nullptr).AddListener(grow);
    const Private::SBackendInput input = KeyInput(Keys::kVirtualKeyEnter);
    Private::CBackendKeyEvent event(input);
    manager->Notify(event);
    EXPECT_EQ(heard, 1);
    // Removed first, since it would add to the count and could call through the manager after its
    // deletion.
    manager->GetEventProvider(nullptr).PurgeListener(&grow);
    CKeyFilter enter(Keys::kVirtualKeyEnter);
    manager->GetEventProvider(nullptr).AddListener(kill);
    // Both providers fit Enter and their order isn't fixed. With the same listener on each,
    // whichever runs first deletes the manager, and the other must stay silent: the count goes
    // from 1 to 2, not 3.
    manager->GetEventProvider(&enter).AddListener(kill);
    manager->Notify(event);
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(heard, 2) << "nothing is notified after the manager went";
}

TEST(TranslatedMouseEventTest, MovesThePositionAndKeepsTheRest)
{
    Private::SBackendInput input;
    input.modifiers = Private::kBackendModifierShift;
    Private::CBackendMouseEvent source(input, Core::C2DPoint(15, 25), Private::kBackendButtonRight);
    Private::CTranslatedMouseEvent translated(source);
    EXPECT_EQ(translated.GetPosition(), Core::C2DPoint(15, 25)) << "no offset at first";
    translated.offset = Core::C2DVector(-10, -20);
    // The offset is added to the source position: 15 - 10 and 25 - 20 both give 5.
    EXPECT_EQ(translated.GetPosition(), Core::C2DPoint(5, 5));
    // Compared with the source instead of fixed answers, so button numbers that are not pressed
    // must agree as well.
    for (std::int32_t button : {0, 1, 2, 3})
        EXPECT_EQ(translated.IsButtonDown(button), source.IsButtonDown(button)) << button;
    EXPECT_TRUE(translated.IsAnyButtonDown());
    EXPECT_TRUE(translated.IsKeyDown(kModifierShift));
    EXPECT_FALSE(translated.IsKeyDown(kModifierAlt));
    // The same object is handed on, not a copy.
    EXPECT_EQ(&translated.GetNativeEvent(), &source.GetNativeEvent());
}

/** Writes down the notifications it is handed. */
class CRecordingHandler final : public IWidgetEventsTarget
{
public:
    // The width, like the x coordinate below, is enough to recognize the event that arrived.
    void OnSize(ISizeEvent& e) override { log += "size" + std::to_string(e.GetSize().width) + " "; }
    void OnMove(IPositionEvent& e) override { log += "move" + std::to_string(e.GetPosition().x) + " "; }
    void OnEnable(IEnableEvent& e) override { log += std::string(e.IsEnabled() ? "enable " : "disable "); }
    bool OnCreate(IWindowCreateEvent&) override
    {
        log += "create ";
        return accept;
    }
    void OnDestroy(IEvent&) override { log += "destroy "; }
    void OnNativeEvent(IEvent&) override { log += "native "; }
    std::string log;
    // The tests switch this to see whether the answer travels back to the caller.
    bool accept = true;
};

TEST(WidgetEventsTargetTest, PassesEverythingOnAndAnswersWhatTheNextAnswers)
{
    CRecordingHandler next;
    // The target is given a reference, so the next handler is declared first and outlives it.
    CWidgetEventsTarget target(next);
    Private::CSizeEvent size(Core::C2DSize(7, 8));
    Private::CPositionEvent position(Core::C2DPoint(3, 4));
    Private::CEnableEvent enable(false);
    Private::CWindowCreateEvent create(Core::C2DRectangle(0, 0, 7, 8));
    Private::CDummyEvent plain;
    target.OnSize(size);
    target.OnMove(position);
    target.OnEnable(enable);
    target.OnDestroy(plain);
    target.OnNativeEvent(plain);
    // Both answers are tried, as a target that always accepted would pass with true alone.
    for (bool accept : {true, false})
    {
        next.accept = accept;
        EXPECT_EQ(target.OnCreate(create), accept);
    }
    // The log follows the call order, and "create" appears twice, once for each answer.
    EXPECT_EQ(next.log, "size7 move3 disable destroy native create create ");
    CNativeWidgetEventsHandler none;
    EXPECT_TRUE(none.OnCreate(create)) << "the default handler accepts creation";
}

} // namespace
} // namespace Velmor::GUI
