/*
 * Checks the parameter and string objects that the Create functions lay over a live widget,
 * window, drag source and drop target. A test sets up the wrapped object, creates the wrapper on
 * it, then drives one side and reads the other. Writes through the wrapper must arrive in the
 * object, and input events or direct setter calls on the object must show in the wrapper's value.
 * Where notifications matter, a counting command listens to the wrapper's value-changed event and
 * is purged before it goes out of scope.
 */
#include "Velmor/Views/GUIWidgets/GUIObjectValueWrappers.h"

#include "WidgetTestSupport.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace Velmor::DataModel::GUIWidgets
{
namespace
{

using Platform::HeadlessGUI::CHeadlessBackend;
using Testing::CTestEvent;
using Testing::CTestPlainEvent;
using Velmor::Testing::CFunctionCommand;

class CPlainLightWidget final : public GUI::CLightWidget
{
public:
    // The graphics are connected here and not in a base constructor, because a virtual call to
    // GetGraphics reaches this override, and mDrawer exists, only once the base part is built. The
    // size is set first, so the drawer already has its extent when it is connected.
    explicit CPlainLightWidget(Core::C2DSize size) : mDrawer(10, 20, 30, true)
    {
        mDrawer.SetSize(size);
        ConnectGraphics();
    }
    // Disconnects while mDrawer is still alive; by the time the base destructor runs, the drawer
    // is already gone.
    ~CPlainLightWidget() override { DisconnectGraphics(); }
    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }

private:
    Graphics::CColorDrawer mDrawer;
};

// A 40 x 40 widget inside a 100 x 100 root, hosted on the headless backend. The backend is
// declared before host, so host is destroyed first and never outlives the backend it was given.
// The widget member is a plain pointer that this struct does not delete.
struct CWidgetScene
{
    CWidgetScene()
    {
        auto* root = new CPlainLightWidget({100, 100});
        widget = new CPlainLightWidget({40, 40});
        root->AddChild(*widget, true, nullptr);
        host = std::make_unique<GUI::CLightWidgetAdapter>(backend, root, true);
        host->Create({0, 0});
    }
    CHeadlessBackend backend;
    CPlainLightWidget* widget;
    std::unique_ptr<GUI::CLightWidgetAdapter> host;
};

TEST(GUIObjectValueWrappersTest, FocusAndOpacityOfAWidget)
{
    CWidgetScene s;
    // Must come before CreateOpacityParam, since the opacity at that moment becomes the published
    // default. 0.25 is exact in float and double alike, so it can be compared without a tolerance.
    s.widget->SetOpacity(0.25f);
    auto focus = CreateFocusParam(*s.widget, "knob.focus");
    auto opacity = CreateOpacityParam(*s.widget, "knob.opacity");
    EXPECT_STREQ(focus->GetInfo().GetName(), "knob.focus");
    EXPECT_EQ(focus->GetInfo().GetType(), Objects::EParamType::Boolean);
    EXPECT_EQ(opacity->GetInfo().GetDefaultValue(), 0.25) << "the opacity when published";
    EXPECT_EQ(opacity->GetInfo().GetMaxValue(), 1.0);

    CFunctionCommand focusChanged;
    focus->GetValueChangedEventProvider()->AddListener(focusChanged);
    EXPECT_EQ(focus->GetValue(), 0.0);
    focus->SetValue(1.0);
    EXPECT_TRUE(s.widget->HasFocus());
    EXPECT_EQ(focus->GetValue(), 1.0);
    // Goes round the wrapper on purpose: the value has to follow focus lost at the widget itself.
    s.widget->SetFocus(false);
    EXPECT_EQ(focus->GetValue(), 0.0) << "the user's changes are seen too";
    // One run for gaining and one for losing focus are required; further notifications are
    // tolerated.
    EXPECT_GE(focusChanged.runs, 2);
    // The command is declared after the parameter and so destroyed before it; purging keeps the
    // event from holding a dead listener.
    focus->GetValueChangedEventProvider()->PurgeListener(&focusChanged);

    const struct
    {
        double written;
        double read;
    } writes[] = {{1.7, 1.0}, {0.5, 0.5}, {-3.0, 0.0}};
    // Opacity is limited to 0..1 on the way in: 1.7 reads back as 1.0, -3.0 as 0.0, and 0.5 passes
    // unchanged.
    for (const auto& w : writes)
    {
        opacity->SetValue(w.written);
        EXPECT_EQ(opacity->GetValue(), w.read) << w.written;
    }
}

TEST(GUIObjectValueWrappersTest, TheTitleOfAWindowAndItsOwnEvent)
{
    CHeadlessBackend backend;
    GUI::CWindow window(backend);
    // Set before the wrapper is created, because the title at that moment becomes its default
    // value.
    window.SetTitle("Amp");
    auto title = CreateTitleString(window, "win.title");
    EXPECT_STREQ(title->GetInfo().GetDefaultValue(), "Amp");
    CFunctionCommand changed;
    title->GetValueChangedEventProvider()->AddListener(changed);
    title->SetValue("Cabinet");
    // The repeated write is deliberate: it changes nothing in the window but must still raise the
    // event, which makes the count 2.
    title->SetValue("Cabinet");
    EXPECT_STREQ(window.GetTitle(), "Cabinet");
    EXPECT_STREQ(title->GetValue(), "Cabinet");
    EXPECT_EQ(changed.runs, 2) << "every write through the model, changed or not";
    title->GetValueChangedEventProvider()->PurgeListener(&changed);
}

TEST(GUIObjectValueWrappersTest, MouseOverFollowsEnterAndLeave)
{
    CWidgetScene s;
    auto over = CreateMouseOverParam(*s.widget, "knob.mouse_over");
    CFunctionCommand changed;
    over->GetValueChangedEventProvider()->AddListener(changed);
    CTestEvent at(Core::C2DPoint(5, 5));
    // The event goes straight to the widget's mouse target, so no pointer movement through the
    // backend is needed.
    s.widget->GetMouseTarget().OnMouseEnter(at);
    EXPECT_EQ(over->GetValue(), 1.0);
    CTestPlainEvent leave;
    s.widget->GetMouseTarget().OnMouseLeave(leave);
    EXPECT_EQ(over->GetValue(), 0.0);
    EXPECT_EQ(changed.runs, 2);
    over->GetValueChangedEventProvider()->PurgeListener(&changed);
}

TEST(GUIObjectValueWrappersTest, DragAndDropStates)
{
    GUI::CDragDropSourceBase source;
    source.SetAllowedOperations(GUI::DragDropOperation::kCopy | GUI::DragDropOperation::kMove);
    auto dragging = CreateDraggingParam(source, "pad.dragging");
    auto dragOperation = CreateDragOperationParam(source, "pad.drag_operation");
    EXPECT_EQ(dragOperation->GetInfo().GetMaxValue(), 4.0);
    EXPECT_EQ(dragOperation->GetInfo().GetType(), Objects::EParamType::Integer);
    CTestEvent press(Core::C2DPoint(1, 1));
    // Starting the drag and choosing its operation are separate steps; the operation is read as 2
    // once kMove has been set.
    source.OnDragStart(press);
    source.SetDragOperation(GUI::DragDropOperation::kMove);
    EXPECT_EQ(dragging->GetValue(), 1.0);
    EXPECT_EQ(dragOperation->GetValue(), 2.0) << "a move drag";
    // Ending the drag clears both values, even though the completed operation is passed in.
    source.OnDragEnd(GUI::DragDropOperation::kMove);
    EXPECT_EQ(dragging->GetValue(), 0.0);
    EXPECT_EQ(dragOperation->GetValue(), 0.0) << "after the drop";

    // Accepts whatever clipboard it is shown, so the operation chosen below depends on the
    // modifiers and the allowed operations alone. It is declared before the target and therefore
    // outlives it.
    class CTextReceiver final : public GUI::IClipboardDataReceiver
    {
    public:
        std::vector<std::string> GetSupportedTypes() override { return {"text"}; }
        bool CanLoadData(System::IClipboard&) override { return true; }
        bool LoadData(System::IClipboard&) override { return true; }
    } receiver;
    GUI::CDragDropTargetBase target;
    target.AddReceiver(receiver, GUI::DragDropOperation::kCopy | GUI::DragDropOperation::kMove);
    auto dropping = CreateDroppingParam(target, "pad.dropping");
    auto dropOperation = CreateDropOperationParam(target, "pad.drop_operation");
    System::CMemoryClipboard clipboard;
    const std::int32_t offered = GUI::DragDropOperation::kCopy | GUI::DragDropOperation::kMove;
    CTestEvent withAlt(Core::C2DPoint(1, 1), {GUI::kModifierAlt});
    // Source and receiver both permit copy and move, which leaves the choice to the modifier: with
    // Alt held the operation reads 1, the copy.
    target.OnDragEnter(clipboard, withAlt, offered);
    EXPECT_EQ(dropping->GetValue(), 1.0);
    EXPECT_EQ(dropOperation->GetValue(), 1.0) << "Alt copies";
    CTestEvent plain(Core::C2DPoint(1, 1));
    // The same drag goes on without Alt, and the operation is worked out anew on this call,
    // turning from 1 into 2 without another enter.
    target.OnDragOver(clipboard, plain, offered);
    EXPECT_EQ(dropOperation->GetValue(), 2.0) << "move before copy";
    target.OnDragLeave();
    EXPECT_EQ(dropping->GetValue(), 0.0);
    EXPECT_EQ(dropOperation->GetValue(), 0.0);
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
