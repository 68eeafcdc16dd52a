/*
 * Checks that a check box, a text field and a pop-up list placed in a window write user input to
 * their parameters, and that the list follows its parameter back. CViewsScene gives each view a
 * CCountedParam of its own, so values and begin and end counts can be read per view. Mouse and key
 * input passes through the headless backend to the window, while list items are chosen by a direct
 * call.
 */
#include "Velmor/Views/Widgets/SystemParamWidgetViews.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/GUI/CWidgetWindow.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Velmor::GUI::Widgets
{
namespace
{

using Private::EBackendInput;

/** A 0 … 10 parameter whose gestures are counted. */
struct CCountedParam
{
    CCountedParam()
    {
        param.GetInfoObject().SetMaxValue(10);
        param.GetBeginCaptureEventProvider()->AddListener(begin);
        param.GetEndCaptureEventProvider()->AddListener(end);
    }
    // begin and end are declared after param and so are destroyed before it. Removing them here
    // keeps the parameter from holding listeners that are gone.
    ~CCountedParam()
    {
        param.GetBeginCaptureEventProvider()->PurgeListener(&begin);
        param.GetEndCaptureEventProvider()->PurgeListener(&end);
    }
    DataModel::Objects::CCaptureParam param;
    int begins = 0, ends = 0;
    Testing::CFunctionCommand begin{[this] { ++begins; }};
    Testing::CFunctionCommand end{[this] { ++ends; }};
};

/** A window of 300 × 60 holding a check box, a text field and a pop-up list over parameters,
    driven by backend input as a user would. */
struct CViewsScene
{
    CViewsScene()
    {
        root.SetFrame({0, 0, 300, 60});
        box.SetFrame({10, 10, 22, 22});
        root.AddChild(box);
        field.SetFrame({50, 10, 60, 20});
        root.AddChild(field);
        list.SetFrame({130, 10, 80, 22});
        root.AddChild(list);
        window.Create({0, 0});
    }
    // Key events use key and characters and leave the point at (0, 0); mouse events leave those
    // two at their defaults. Stamps lie a second apart.
    void Send(EBackendInput kind, int x, int y, int key = 0, std::u32string characters = {})
    {
        Private::SBackendInput input;
        input.kind = kind;
        input.window = window.GetWindow();
        input.x = x;
        input.y = y;
        input.button = kind == EBackendInput::kButtonDown || kind == EBackendInput::kButtonUp ? 0 : -1;
        input.key = key;
        input.characters = std::move(characters);
        input.timeMs = ++time * 1000;
        backend.Send(input);
    }
    void Click(int x, int y)
    {
        Send(EBackendInput::kButtonDown, x, y);
        Send(EBackendInput::kButtonUp, x, y);
    }

    // The parameters come before the views that are given their addresses, and the window comes
    // last, so it is destroyed first.
    Platform::HeadlessGUI::CHeadlessBackend backend;
    Private::CGUIRunLoop loop{&backend.GetClock()};
    CCountedParam flag, number, choice;
    CWidget root;
    CSysParamCheckBoxView box{&flag.param};
    CSysParamTextEditBoxView field{&number.param};
    CSysParamDropDownListView list{&choice.param};
    CWidgetWindow window{backend, root};
    std::int64_t time = 0;
};

TEST(SysParamViewsTest, CheckBoxTogglesAsOneGestureOnlyWhileEnabled)
{
    CViewsScene s;
    s.Click(20, 20);
    EXPECT_EQ(s.flag.param.GetValue(), 10.0) << "on writes the maximum";
    EXPECT_EQ(s.flag.begins, 1);
    EXPECT_EQ(s.flag.ends, 1);
    // While disabled, the click must neither change the value nor open a gesture, so begins stays
    // at 1. Once enabled again, the same click switches the box off and writes 0.
    s.box.SetEnabled(false);
    s.Click(20, 20);
    EXPECT_EQ(s.flag.param.GetValue(), 10.0) << "a disabled box keeps its value";
    EXPECT_EQ(s.flag.begins, 1);
    s.box.SetEnabled(true);
    s.Click(20, 20);
    EXPECT_EQ(s.flag.param.GetValue(), 0.0);
}

TEST(SysParamViewsTest, TextFieldWritesTypedTextOnEnter)
{
    CViewsScene s;
    s.Click(60, 15);
    EXPECT_TRUE(s.field.HasFocus());
    // With all the text selected, the typed 7 replaces it instead of being added to it.
    s.field.GetBox().GetBox().SelectAll();
    s.Send(EBackendInput::kKeyDown, 0, 0, Keys::kVirtualKeyCharacter, U"7");
    EXPECT_EQ(s.number.param.GetValue(), 0.0) << "written only when editing ends";
    s.Send(EBackendInput::kKeyDown, 0, 0, Keys::kVirtualKeyEnter);
    s.Send(EBackendInput::kKeyUp, 0, 0, Keys::kVirtualKeyEnter);
    EXPECT_EQ(s.number.param.GetValue(), 7.0);
    // The counts are compared with each other, not with a fixed number: what matters is that no
    // gesture stays open.
    EXPECT_EQ(s.number.begins, s.number.ends) << "every edit that began ended";
}

TEST(SysParamViewsTest, ListFollowsTheParameterAndWritesTheChosenItem)
{
    CViewsScene s;
    // Three items spread evenly over 0 to 10 stand at 0, 5 and 10. The parameter is still at 0, so
    // item 0 is selected.
    for (const char* item : {"Low", "Mid", "High"})
        s.list.AddParamItem(item);
    EXPECT_EQ(s.list.GetSelectedItem(), 0);
    s.choice.param.SetValue(10);
    EXPECT_EQ(s.list.GetSelectedItem(), 2) << "the list follows the parameter";
    s.list.ChooseItem(1);
    EXPECT_EQ(s.choice.param.GetValue(), 5.0) << "item 1 of 3 is the middle position";
    EXPECT_EQ(s.list.GetSelectedItem(), 1);
}

} // namespace
} // namespace Velmor::GUI::Widgets
