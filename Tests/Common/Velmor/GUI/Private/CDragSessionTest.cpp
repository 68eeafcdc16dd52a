/*
 * Runs drags between two handlers in one process and checks the resulting operation, the data
 * delivered and whether the original is deleted. The source's handler gets the press first, then
 * the session is offered a dragged event and, once it takes the drag, is told of moves and of the
 * release together with the handler under the pointer. A session can also be cancelled, after
 * which a release must have no effect. Each table row builds a new scene, so nothing carries over
 * between rows.
 */
#include "Velmor/GUI/Private/BackendEvents.h"
#include "Velmor/GUI/Private/CDragSession.h"
#include "Velmor/GUI/Private/ClipboardFormats.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

namespace Velmor::GUI::Private
{
namespace
{

using namespace DragDropOperation;

class CTextProvider : public IClipboardDataProvider
{
public:
    std::vector<std::string> GetSupportedTypes() override { return {GetTextClipboardFormat()}; }
    bool SaveDataForType(System::IClipboard& clipboard, const char*) override { return SetClipboardText(clipboard, "Drive 7"); }
};

class CTextReceiver : public IClipboardDataReceiver
{
public:
    std::vector<std::string> GetSupportedTypes() override { return {GetTextClipboardFormat()}; }
    bool CanLoadData(System::IClipboard& clipboard) override { return ClipboardHasText(clipboard); }
    bool LoadData(System::IClipboard& clipboard) override { return GetClipboardText(clipboard, received); }
    std::string received;
};

// Leaves the button fields at their defaults, since these tests give the held buttons to the mouse
// event separately.
SBackendInput At(int x, int y, std::uint32_t modifiers)
{
    SBackendInput input;
    input.x = x;
    input.y = y;
    input.modifiers = modifiers;
    return input;
}

// Members are destroyed in reverse order, so the session and the two handlers go before the
// source, target, provider and receiver that were registered with them.
struct CDragScene
{
    // Both arguments are masks of operations: allowed is what the source permits, accepted what
    // the target takes for this receiver. They can overlap fully, partly or not at all.
    explicit CDragScene(std::int32_t allowed, std::int32_t accepted)
    {
        source.AddDataProvider(provider);
        source.SetAllowedOperations(allowed);
        source.AddMoveCommand(deleteOriginal);
        from.GetSources().Add(source);
        target.AddReceiver(receiver, accepted);
        to.GetTargets().Add(target);
    }
    /** Presses at (5, 5), drags to x, moves over the other widget and releases there. */
    std::int32_t Drag(int x, std::uint32_t modifiers)
    {
        const SBackendInput press = At(5, 5, modifiers);
        CBackendMouseEvent down(press, {5, 5}, kBackendButtonLeft);
        // The drag distance counts from this press at x = 5, so it has to come first: a drag to 7
        // is 2 pixels and starts nothing, 8 is 3 pixels and does.
        from.OnMouseDown(down);
        const SBackendInput dragged = At(x, 5, modifiers);
        CBackendMouseEvent drag(dragged, {x, 5}, kBackendButtonLeft);
        // -1 keeps "no drag started" apart from kNone, which is the answer of a drag that ran
        // without an agreed operation.
        if (!session.OnMouseDragged(from, drag))
            return -1;
        const SBackendInput over = At(50, 50, modifiers);
        CBackendMouseEvent move(over, {50, 50}, kBackendButtonLeft);
        // The pointer first passes over the source's own handler, which has no target, and then
        // enters the other one. Only the second answer is kept for checking.
        session.Move(&from, move);
        overOperation = session.Move(&to, move);
        // The button mask is 0 because the button is already up when the release is reported.
        CBackendMouseEvent release(over, {50, 50}, 0);
        return session.Release(&to, release);
    }

    CTextProvider provider;
    CDragDropSourceBase source;
    Velmor::Testing::CFunctionCommand deleteOriginal;
    CTextReceiver receiver;
    CDragDropTargetBase target;
    CDragDropHandler from;
    CDragDropHandler to;
    CDragSession session;
    std::int32_t overOperation = -1;
};

// The result comes from the operations both sides share. With copy and move on both sides a plain
// drag moves and Alt turns it into a copy; kMove against kCopy share nothing, so the drag starts
// but ends as kNone. A source that allows nothing does not start a drag at all.
TEST(DragSessionTest, DragsInsideTheProcess)
{
    struct
    {
        const char* name;
        std::int32_t allowed;
        std::int32_t accepted;
        int dragTo;
        std::uint32_t modifiers;
        std::int32_t expected; // -1: no drag started
        // Expected runs of the source's move command: 1 where the drop ended as a move, 0
        // otherwise, since a copy or link must leave the original alone.
        int deletes;
    } const cases[] = {
        {"within 2 pixels: no drag", kCopy | kMove, kCopy | kMove, 7, 0, -1, 0},
        {"a move deletes the original", kCopy | kMove, kCopy | kMove, 8, 0, kMove, 1},
        {"Alt copies", kCopy | kMove, kCopy | kMove, 8, kBackendModifierAlt, kCopy, 0},
        {"a receiver that only copies", kCopy | kMove, kCopy, 8, 0, kCopy, 0},
        {"Ctrl links", kCopy | kLink, kCopy | kLink, 8, kBackendModifierCtrl, kLink, 0},
        {"nothing in common", kMove, kCopy, 8, 0, kNone, 0},
        {"a source that allows nothing", 0, kCopy, 8, 0, -1, 0},
    };
    for (const auto& c : cases)
    {
        CDragScene scene(c.allowed, c.accepted);
        EXPECT_EQ(scene.Drag(c.dragTo, c.modifiers), c.expected) << c.name;
        EXPECT_EQ(scene.deleteOriginal.runs, c.deletes) << c.name;
        EXPECT_FALSE(scene.source.IsDragging()) << c.name;
        EXPECT_FALSE(scene.session.IsActive()) << c.name;
        // Rows with -1 skip this part: no drag ran, so the receiver still holds its empty string.
        if (c.expected > 0)
        {
            EXPECT_EQ(scene.overOperation, c.expected) << c.name;
            EXPECT_EQ(scene.receiver.received, "Drive 7") << c.name;
        }
    }
}

TEST(DragSessionTest, LeavingATargetAndCancelling)
{
    CDragScene scene(kCopy | kMove, kCopy | kMove);
    const SBackendInput press = At(5, 5, 0);
    CBackendMouseEvent down(press, {5, 5}, kBackendButtonLeft);
    scene.from.OnMouseDown(down);
    const SBackendInput far = At(40, 40, 0);
    // One event serves every later step, because the session learns what is under the pointer from
    // the handler argument.
    CBackendMouseEvent drag(far, {40, 40}, kBackendButtonLeft);
    ASSERT_TRUE(scene.session.OnMouseDragged(scene.from, drag));
    EXPECT_EQ(scene.session.Move(&scene.to, drag), kMove);
    EXPECT_TRUE(scene.target.IsDraggingOver());
    // A null handler means the pointer is over nothing that takes drops; the target left behind
    // must stop showing a drag over it.
    EXPECT_EQ(scene.session.Move(nullptr, drag), kNone);
    EXPECT_FALSE(scene.target.IsDraggingOver());
    scene.session.Cancel();
    EXPECT_FALSE(scene.source.IsDragging());
    EXPECT_EQ(scene.deleteOriginal.runs, 0);
    // The target would accept this drop, so kNone shows that Cancel ended the session and not
    // merely the source's drag.
    EXPECT_EQ(scene.session.Release(&scene.to, drag), kNone) << "nothing after the end";
}

} // namespace
} // namespace Velmor::GUI::Private
