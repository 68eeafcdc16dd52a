/*
 * Checks how objects of a 3D scene tree store opacity, pass changes up to their parents and draw
 * themselves with their children. Changes are counted by a listener on an object's changed event.
 * Drawing order is read from a string to which the render commands append letters, and placement
 * from OpenGL's feedback mode. The tests that draw need a current context first, and stop at once
 * without one.
 */
#include "Common/Velmor/Views/OpenGL/GLTestSupport.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Views/OpenGL/C3DObjectBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Velmor::GUI::OpenGL
{
namespace
{

/** Writes its name into the log it shares with its siblings when run. */
class CNamedDraw : public Core::ICommand
{
public:
    CNamedDraw(std::string& log, char name) : mLog(log), mName(name) {}
    void Execute() override { mLog += mName; }

private:
    std::string& mLog;
    char mName;
};

// The object keeps the command's address, so the command must outlive the drawing; the tests
// declare their commands before the root for that reason.
C3DGLScriptObject* Drawing(CNamedDraw& command)
{
    auto* object = new C3DGLScriptObject;
    object->SetRenderCommand(&command);
    return object;
}

TEST(Object3D, OpacityIsClampedAndOnlyChangesRefresh)
{
    struct SCase
    {
        float written;
        float stored;
        int changes;
    };
    // A new object starts at opacity 1, which is why 1.5, clamped to 1, and 1.0 itself raise no
    // change. NaN is stored as 0 and so counts as one change.
    const SCase cases[] = {{1.5f, 1.0f, 0},  {-0.2f, 0.0f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0.0f, 1},
                           {0.5f, 0.5f, 1},  {1.0f, 1.0f, 0}};
    for (const SCase& c : cases)
    {
        C3DCompositeObject object;
        Testing::CCountCommand changes;
        object.GetChangedEvent().AddListener(changes);
        object.SetOpacity(c.written);
        EXPECT_EQ(object.GetOpacity(), c.stored) << c.written;
        EXPECT_EQ(changes.count, c.changes) << c.written;
    }
}

TEST(Object3D, ChangesClimbOnlyThroughVisibleObjects)
{
    C3DCompositeObject root;
    auto* child = new C3DCompositeObject;
    root.AddChild(child, nullptr);
    // Listening starts after AddChild, so the addition is not among the counts below.
    Testing::CCountCommand rootChanges;
    root.GetChangedEvent().AddListener(rootChanges);
    child->SetOpacity(0.5f);
    EXPECT_EQ(rootChanges.count, 1);
    child->SetVisible(false);
    EXPECT_EQ(rootChanges.count, 2) << "hiding is itself a change";
    child->SetOpacity(0.25f);
    // Hiding an already hidden child is no change either, so the count stays at 2.
    child->SetVisible(false);
    EXPECT_EQ(rootChanges.count, 2) << "a hidden object's opacity raises nothing";
    child->SetVisible(true);
    EXPECT_EQ(rootChanges.count, 3);
    child->SetPosition(1, 2, 3);
    EXPECT_EQ(rootChanges.count, 4);
    root.SetVisible(false);
    child->SetOpacity(0.75f);
    EXPECT_EQ(rootChanges.count, 5) << "the root's own hiding only: the child's refresh stops at it";
}

TEST(Object3D, ChildrenAreInsertedBeforeTheNamedOneAndHiddenOnesAreSkipped)
{
    Testing::CCurrentGLContext context;
    ASSERT_TRUE(context);
    std::string log;
    CNamedDraw a(log, 'a'), b(log, 'b'), c(log, 'c'), d(log, 'd'), own(log, 'r');
    C3DGLScriptObject root;
    root.SetRenderCommand(&own);
    C3DGLScriptObject outsider;
    auto* first = Drawing(a);
    auto* last = Drawing(c);
    root.AddChild(first, nullptr);
    root.AddChild(last, nullptr);
    // The order grows from "ac" to "abc" as b goes in before c, then to "abcd", since the outsider
    // is not a child of root and d lands at the end.
    root.AddChild(Drawing(b), last);
    root.AddChild(Drawing(d), &outsider);
    root.Draw();
    EXPECT_EQ(log, "rabcd") << "own geometry first; a stranger as 'before' appends";
    log.clear();
    last->SetVisible(false);
    root.Draw();
    EXPECT_EQ(log, "rabd");
    log.clear();
    root.Disconnect();
    root.Draw();
    EXPECT_EQ(log, "abd") << "a disconnected script object draws nothing of its own";
}

TEST(Object3D, DrawsInsideItsOwnTranslation)
{
    Testing::CCurrentGLContext context;
    ASSERT_TRUE(context);
    class CPoint : public Core::ICommand
    {
    public:
        void Execute() override
        {
            // The point sits at the origin, so the position read back is the sum of the
            // translations around it: x 0.5 + 0.25 = 0.75 and y 0 + 0.5 = 0.5.
            glBegin(GL_POINTS);
            glVertex3d(0, 0, 0);
            glEnd();
        }
    } point;
    C3DGLScriptObject parent;
    auto* child = new C3DGLScriptObject;
    child->SetRenderCommand(&point);
    child->SetPosition(0.25f, 0.5f, 0.0f);
    parent.AddChild(child, nullptr);
    parent.SetPosition(0.5f, 0.0f, 0.0f);
    const auto primitives = Testing::Feedback([&] { parent.Draw(); });
    ASSERT_EQ(primitives.size(), 1u);
    EXPECT_NEAR(primitives[0].vertices[0].position[0], 0.75, 1e-4);
    EXPECT_NEAR(primitives[0].vertices[0].position[1], 0.5, 1e-4);
    // Feedback loads the identity without pushing, so the depth is back at 1 only if parent and
    // child both popped what they pushed. Unbalanced pushes would pile up with each frame until
    // the stack overflowed.
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1) << "every push popped";
}

} // namespace
} // namespace Velmor::GUI::OpenGL
