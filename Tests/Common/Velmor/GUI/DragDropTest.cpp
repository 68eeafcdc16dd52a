/*
 * Checks how a drop target settles on one operation from what the source offers, what its
 * receivers accept and which modifier keys are held. It also covers the source's side of a drag,
 * the search for a target in a list, and the tracker that moves a drag between targets. The
 * receivers give fixed answers and count their loads, which separates an operation that is merely
 * reported from data actually taken. The clipboard stays empty because the receivers ignore it.
 */
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/GUI/DragDrop.h"
#include "Velmor/GUI/Private/BackendEvents.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

namespace Velmor::GUI
{
namespace
{

using namespace DragDropOperation;

// The count rises on each attempt, including those that return false, so a test can tell a
// receiver that failed from one that was never asked.
class CReceiver : public IClipboardDataReceiver
{
public:
    CReceiver(bool canLoad, bool loads) : mCanLoad(canLoad), mLoads(loads) {}
    std::vector<std::string> GetSupportedTypes() override { return {"public.file-url", "com.example.preset"}; }
    bool CanLoadData(System::IClipboard&) override { return mCanLoad; }
    bool LoadData(System::IClipboard&) override
    {
        ++loads;
        return mLoads;
    }
    int loads = 0;

private:
    bool mCanLoad;
    bool mLoads;
};

Private::SBackendInput WithModifiers(std::uint32_t modifiers)
{
    Private::SBackendInput input;
    input.modifiers = modifiers;
    return input;
}

// The event is built from input, and members are initialised in declaration order, so input has to
// stay above it.
struct CDragEvent
{
    explicit CDragEvent(std::uint32_t modifiers) : input(WithModifiers(modifiers)) {}
    Private::SBackendInput input;
    Private::CBackendMouseEvent event{input, Core::C2DPoint(1, 1), Private::kBackendButtonLeft};
};

TEST(DragDropTest, OperationChoiceFromOfferedAndAccepted)
{
    // The choice is made among operations both offered and allowed. With copy and move offered and
    // all three allowed, Ctrl finds no link in common and the result is move, as with no key held.
    struct
    {
        const char* name;
        std::int32_t offered;
        std::int32_t allowed;
        std::uint32_t modifiers;
        std::int32_t expected;
    } const cases[] = {
        {"copy only receiver, no modifier", kCopy | kMove, kCopy, 0, kCopy},
        {"copy only receiver, Alt", kCopy | kMove, kCopy, Private::kBackendModifierAlt, kCopy},
        {"move preferred", kCopy | kMove, kCopy | kMove, 0, kMove},
        {"Alt copies", kCopy | kMove, kCopy | kMove, Private::kBackendModifierAlt, kCopy},
        {"Ctrl links", kMove | kLink, kMove | kLink, Private::kBackendModifierCtrl, kLink},
        {"move and link without Ctrl", kMove | kLink, kMove | kLink, 0, kMove},
        {"Ctrl without link on offer", kCopy | kMove, kCopy | kMove | kLink, Private::kBackendModifierCtrl, kMove},
        {"link only", kLink, kCopy | kLink, 0, kLink},
        {"nothing in common", kMove, kCopy, 0, kNone},
    };
    System::CMemoryClipboard data;
    for (const auto& c : cases)
    {
        CReceiver receiver(true, true);
        CDragDropTargetBase target;
        target.AddReceiver(receiver, c.allowed);
        CDragEvent drag(c.modifiers);
        // Entering only previews the operation. The single load counted below comes from the drop.
        EXPECT_EQ(target.OnDragEnter(data, drag.event, c.offered), c.expected) << c.name;
        EXPECT_EQ(target.IsDraggingOver(), c.expected != kNone) << c.name;
        EXPECT_EQ(target.OnDrop(data, drag.event, c.offered), c.expected) << c.name << " (drop)";
        // A drop that reports no operation has loaded nothing: the data stays where it was.
        EXPECT_EQ(receiver.loads, c.expected != kNone ? 1 : 0) << c.name;
        // A drop ends the drag over this target, whether or not anything was accepted.
        EXPECT_FALSE(target.IsDraggingOver());
        EXPECT_EQ(target.GetDropOperation(), kNone);
    }
}

TEST(DragDropTest, DropReportsOnlyWhatTheLoadingReceiversAccept)
{
    System::CMemoryClipboard data;
    CDragEvent drag(0);
    CReceiver copier(true, true);
    CReceiver failing(true, false);
    CReceiver unable(false, true);
    CDragDropTargetBase target;
    target.AddReceiver(copier, kCopy);
    target.AddReceiver(failing, kMove);
    target.AddReceiver(unable, kMove | kLink);
    // The copier loads, the second receiver is asked but fails, and the third cannot load at all.
    // Only the copier's operation is left, although move was also offered and allowed.
    EXPECT_EQ(target.OnDrop(data, drag.event, kCopy | kMove), kCopy) << "a copy never reports a move";
    EXPECT_EQ(copier.loads, 1);
    EXPECT_EQ(failing.loads, 1) << "every receiver that can load is asked";
    EXPECT_EQ(unable.loads, 0);

    CDragDropTargetBase none;
    none.AddReceiver(failing, kCopy | kMove);
    // The operations match here, but the one receiver fails to load, so the drop reports none.
    EXPECT_EQ(none.OnDrop(data, drag.event, kCopy | kMove), kNone);
    // All three receivers name the same two types. The target lists each once, in sorted order
    // rather than in the receivers' order.
    EXPECT_EQ(target.GetSupportedTypes(), (std::vector<std::string>{"com.example.preset", "public.file-url"}));
}

TEST(DragDropTest, MoveCommandsRunOnlyWhenMoveIsAllowed)
{
    CDragEvent drag(0);
    // The first pass allows move, so ending on it runs the command once. The second allows copy
    // alone, and the same ending runs nothing.
    for (std::int32_t allowed : {kCopy | kMove, kCopy})
    {
        Velmor::Testing::CFunctionCommand deleteOriginal;
        CDragDropSourceBase source;
        source.SetAllowedOperations(allowed);
        source.AddMoveCommand(deleteOriginal);
        EXPECT_EQ(source.OnDragStart(drag.event), allowed);
        EXPECT_TRUE(source.IsDragging());
        source.OnDragEnd(kMove);
        EXPECT_EQ(deleteOriginal.runs, allowed & kMove ? 1 : 0);
        EXPECT_FALSE(source.IsDragging());
        EXPECT_EQ(source.GetDragOperation(), 0);
        source.OnDragStart(drag.event);
        source.OnDragEnd(kCopy);
        // The second drag ended as a copy, so the count still stands at what the first drag left.
        EXPECT_EQ(deleteOriginal.runs, allowed & kMove ? 1 : 0);
    }
}

TEST(DragDropTest, TheLaterTargetWinsAndTheTrackerSwitchesTargets)
{
    CReceiver receiver(true, true);
    CDragDropTargetBase first;
    CDragDropTargetBase second;
    first.AddReceiver(receiver, kCopy);
    second.AddReceiver(receiver, kCopy);
    TDragDropList<IDragDropTarget> list;
    list.Add(first);
    list.Add(second);
    // Both targets accept this point, and the one added last is found first.
    EXPECT_EQ(FindAcceptingDropTarget(list, {0, 0}), &second);
    int enabledChanges = 0;
    struct SCounter
    {
        int& count;
        void Changed() { ++count; }
    } counter{enabledChanges};
    Core::TCommand<SCounter> countChange(&counter, &SCounter::Changed);
    second.GetEnabledChangedEventProvider()->AddListener(&countChange);
    second.SetEnabled(false);
    // Repeating the same value is no change, so the event fires once for the two calls.
    second.SetEnabled(false);
    EXPECT_EQ(enabledChanges, 1);
    EXPECT_EQ(FindAcceptingDropTarget(list, {0, 0}), &first);
    second.GetEnabledChangedEventProvider()->PurgeListener(&countChange);
    EXPECT_TRUE(list.Remove(first));
    EXPECT_FALSE(list.Remove(first));
    // The list still holds the second target, but it is disabled and the search passes over it.
    EXPECT_EQ(FindAcceptingDropTarget(list, {0, 0}), nullptr);

    System::CMemoryClipboard data;
    CDragEvent drag(0);
    CDropTracker tracker;
    EXPECT_EQ(tracker.Enter(&first, data, drag.event, kCopy), kCopy);
    EXPECT_TRUE(first.IsDraggingOver());
    // Moving to another target leaves the old one and enters the new one in a single call. The
    // second target is still disabled, yet it accepts, since the tracker is handed its target
    // without the list search.
    EXPECT_EQ(tracker.Over(&second, data, drag.event, kCopy), kCopy);
    EXPECT_FALSE(first.IsDraggingOver());
    EXPECT_TRUE(second.IsDraggingOver());
    EXPECT_EQ(tracker.Drop(&second, data, drag.event, kCopy), kCopy);
    EXPECT_EQ(tracker.GetCurrent(), nullptr);
    // With no target under the pointer there is nothing to ask, so the operation is none.
    EXPECT_EQ(tracker.Over(nullptr, data, drag.event, kCopy), kNone);
}

} // namespace
} // namespace Velmor::GUI
