/*
 * Drives an editor adapter against a fake VST2 effect that logs the opcodes sent to its dispatcher
 * and hands out a rectangle of its own. A test changes the rectangle or the adapter's state, acts,
 * and compares the opcode log, the adapter's size and the number of size notifications. The
 * adapter works on the fake's record through a pointer, so the fake is declared first and
 * destroyed last.
 */
#include "Velmor/Audio/PluginHost/VSTHost/CVSTEditorAdapter.h"

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Events/IEventProvider.h"

#include "Platform/VST2/Opcodes.h"
#include "Platform/VST2/Structs.h"

#include <gtest/gtest.h>

#include <vector>

namespace Velmor::Audio::VSTHost
{
namespace
{

/** A plug-in record whose dispatcher notes the calls and answers its rectangle. */
struct CFakeEffect
{
    VST2::AEffect effect{};
    std::vector<VST2::VstInt32> calls;
    void* openedWith = nullptr;
    VST2::ERect rect{0, 0, 240, 320}; // top, left, bottom, right
    bool answersRect = true;

    // The record points back to its own object, so a copy would still report to the original; the
    // tests build it in place. The lambda captures nothing, which lets it convert to the plain
    // function pointer the record takes.
    CFakeEffect()
    {
        effect.magic = VST2::kEffectMagic;
        effect.flags = VST2::effFlagsHasEditor;
        effect.user = this;
        effect.dispatcher = [](VST2::AEffect* e, VST2::VstInt32 opcode, VST2::VstInt32, VST2::VstIntPtr, void* ptr,
                               float) -> VST2::VstIntPtr {
            auto* self = static_cast<CFakeEffect*>(e->user);
            self->calls.push_back(opcode);
            if (opcode == VST2::effEditGetRect && self->answersRect)
                *static_cast<VST2::ERect**>(ptr) = &self->rect;
            if (opcode == VST2::effEditOpen)
                self->openedWith = ptr;
            return 0; // even effEditOpen fails
        };
    }
};

class CCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

void* const kParent = reinterpret_cast<void*>(0x1c00007);

TEST(CVSTEditorAdapterTest, OpensInTheParentAtTheRectanglesSizeWhateverThePluginAnswers)
{
    CFakeEffect fake;
    CVSTEditorAdapter editor(&fake.effect);
    CCounter sizeEvents;
    editor.GetSizeChangedEvent().AddListener(sizeEvents);
    EXPECT_TRUE(editor.Open(kParent));
    EXPECT_EQ(fake.openedWith, kParent);
    // The rectangle is asked for before and after opening. Both answers give 320 x 240, so the
    // listener hears one change, not two.
    EXPECT_EQ(fake.calls, (std::vector<VST2::VstInt32>{VST2::effEditGetRect, VST2::effEditOpen, VST2::effEditGetRect}));
    EXPECT_EQ(editor.GetSize(), Core::C2DSize(320, 240));
    EXPECT_EQ(sizeEvents.count, 1);

    // Opening again closes first.
    fake.calls.clear();
    EXPECT_TRUE(editor.Open(kParent));
    EXPECT_EQ(fake.calls.front(), VST2::effEditClose);

    editor.Close();
    fake.calls.clear();
    const int events = sizeEvents.count;
    editor.Close();
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(sizeEvents.count, events);
    EXPECT_FALSE(editor.Open(nullptr));
    EXPECT_TRUE(fake.calls.empty());
    // sizeEvents is declared after editor and is destroyed before it, so it leaves the event while
    // both still exist.
    editor.GetSizeChangedEvent().PurgeListener(&sizeEvents);
}

TEST(CVSTEditorAdapterTest, IdlePollsTheRectangleUntilThePluginReportsItsOwnSize)
{
    CFakeEffect fake;
    CVSTEditorAdapter editor(&fake.effect);
    editor.Idle();
    EXPECT_TRUE(fake.calls.empty()); // closed
    ASSERT_TRUE(editor.Open(kParent));
    fake.calls.clear();
    // left stays 0, so the next poll gives a width of 500 - 0 and the old height of 240.
    fake.rect.right = 500;
    editor.Idle();
    EXPECT_EQ(fake.calls, (std::vector<VST2::VstInt32>{VST2::effIdle, VST2::effEditIdle, VST2::effEditGetRect}));
    EXPECT_EQ(editor.GetSize(), Core::C2DSize(500, 240));

    editor.SetPluginResizes(true);
    // Idle now leaves out effEditGetRect, so the fake's 500 x 240 rectangle cannot overwrite this
    // size.
    editor.SetSize(400, 300);
    EXPECT_EQ(editor.GetSize(), Core::C2DSize(400, 300));
    fake.calls.clear();
    editor.Idle();
    EXPECT_EQ(fake.calls, (std::vector<VST2::VstInt32>{VST2::effIdle, VST2::effEditIdle}));
    EXPECT_FALSE(editor.IsPollingSize());
    editor.SetPluginResizes(false);
    EXPECT_FALSE(editor.IsPollingSize());
}

TEST(CVSTEditorAdapterTest, AbsurdRectanglesAreClampedAndNoneLeavesTheSize)
{
    // Width is right minus left and height is bottom minus top, each held within 1...16384.
    // "inverted" gives -130 x -120 and becomes 1 x 1; "too tall" gives a height of 65535 and
    // becomes 16384.
    struct
    {
        const char* name;
        VST2::ERect rect;
        Core::C2DSize size;
    } const cases[] = {
        {"ordinary", {10, 20, 310, 420}, {400, 300}},
        {"empty", {0, 0, 0, 0}, {1, 1}},
        {"inverted", {100, 100, -20, -30}, {1, 1}},
        {"too tall", {-32768, 0, 32767, 10}, {10, 16384}},
    };
    for (const auto& c : cases)
    {
        CFakeEffect fake;
        fake.rect = c.rect;
        CVSTEditorAdapter editor(&fake.effect);
        ASSERT_TRUE(editor.Open(kParent));
        EXPECT_EQ(editor.GetSize(), c.size) << c.name;
        editor.SetSize(-1, 1 << 30);
        EXPECT_EQ(editor.GetSize(), Core::C2DSize(1, 16384)) << c.name;
    }
    CFakeEffect silent;
    // The dispatcher leaves the caller's rectangle pointer untouched, so opening succeeds and the
    // size stays at its default.
    silent.answersRect = false;
    CVSTEditorAdapter editor(&silent.effect);
    ASSERT_TRUE(editor.Open(kParent));
    EXPECT_EQ(editor.GetSize(), Core::C2DSize());
}

TEST(CVSTEditorAdapterTest, TheEmptyCommandDoesNothing)
{
    CFakeEffect fake;
    CVSTEditorAdapter editor(&fake.effect);
    editor.GetEmptyCommand().Execute();
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_FALSE(editor.SetScaleFactor(2.0));
}

} // namespace
} // namespace Velmor::Audio::VSTHost
