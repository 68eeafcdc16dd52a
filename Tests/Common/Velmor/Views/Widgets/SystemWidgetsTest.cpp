/*
 * Exercises parameter and string controls by calling their handlers directly, with no window or
 * backend. CParam supplies a 0 to 10 parameter with listeners on the start and end of a gesture,
 * and the tests compare its value and both counts after each interaction. The rule checked
 * throughout is that a gesture which begins also ends, whether or not a value was written.
 */
#include "Velmor/Views/Widgets/SystemWidgets.h"

#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/GUI/IEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Velmor::GUI::Widgets
{
namespace
{

namespace Keys = GUI::Keys;

class CCountCommand final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

/** A parameter of 0 to 10 whose gestures are counted. */
struct CParam
{
    // The name matters too: the fine edit panel is expected to show "Drive" as its title.
    CParam()
    {
        param.GetInfoObject().SetMinValue(0);
        param.GetInfoObject().SetMaxValue(10);
        param.GetInfoObject().SetName("Drive");
        param.GetBeginCaptureEventProvider()->AddListener(begins);
        param.GetEndCaptureEventProvider()->AddListener(ends);
    }
    DataModel::Objects::CCaptureParam param;
    CCountCommand begins;
    CCountCommand ends;
};

TEST(SystemWidgetsTest, CheckBoxAndPopUpListOverAParameter)
{
    CParam p;
    CSysParamCheckBox box(&p.param);
    EXPECT_FALSE(box.IsChecked());
    box.Click();
    EXPECT_EQ(p.param.GetValue(), 10.0);
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(p.begins.count, 1);
    EXPECT_EQ(p.ends.count, 1);
    p.param.SetValue(4.9); // below the middle: off
    EXPECT_FALSE(box.IsChecked());
    // The middle itself counts as on: 5.0 is half of the range 0 to 10.
    p.param.SetValue(5.0);
    EXPECT_TRUE(box.IsChecked());

    CParam q;
    CSysParamDropDownList list(&q.param);
    // With no items there is nothing to select, which is reported as -1. The first item added
    // takes index 0.
    EXPECT_EQ(list.GetSelectedItem(), -1);
    EXPECT_EQ(list.AddItem("Clean"), 0);
    list.AddItem("Crunch");
    // A null text still makes an item, with an empty name. It therefore counts in the spacing:
    // three items stand at 0, 5 and 10, which is why item 1 writes 5 below.
    list.AddItem(nullptr);
    EXPECT_EQ(list.GetItem(2), "");
    EXPECT_EQ(list.GetSelectedItem(), 0);
    list.OnBeginSelection();
    list.OnItemSelected(1);
    list.OnEndSelection();
    EXPECT_EQ(q.param.GetValue(), 5.0);
    EXPECT_EQ(list.GetSelectedItem(), 1);
    // Opened and closed without a choice: the gesture still ends.
    list.OnBeginSelection();
    list.OnEndSelection();
    // Two gestures so far, one with a choice and one without. Setting the parameter directly, as
    // the next line does, is not a gesture of the list.
    EXPECT_EQ(q.begins.count, 2);
    EXPECT_EQ(q.ends.count, 2);
    q.param.SetValue(10);
    EXPECT_EQ(list.GetSelectedItem(), 2);
}

TEST(SystemWidgetsTest, TextBoxesOverParameterTextAndStrings)
{
    CParam p;
    p.param.SetValue(2);
    CSysParamTextEditBox text(&p.param);
    const std::string shown = text.GetBox().GetText();
    EXPECT_NE(shown.find('2'), std::string::npos);
    // Gaining the focus starts the edit, and selecting everything makes the 7 replace the shown 2.
    text.GetBox().OnFocusGained();
    text.GetBox().SelectAll();
    text.GetBox().OnKeyDown(Keys::kVirtualKeyCharacter, U"7", 0);
    EXPECT_EQ(p.param.GetValue(), 2.0); // written when editing ends
    text.GetBox().OnKeyDown(Keys::kVirtualKeyEnter, U"\r", 0);
    EXPECT_EQ(p.param.GetValue(), 7.0);
    EXPECT_EQ(p.begins.count, 1);
    EXPECT_EQ(p.ends.count, 1);

    DataModel::Objects::CCaptureString string;
    CSysStringEditBox edit(&string);
    // Unlike the parameter box above, this one passes its text on while editing is still going on.
    edit.GetBox().OnFocusGained();
    edit.GetBox().OnKeyDown(Keys::kVirtualKeyCharacter, U"a", 0);
    EXPECT_STREQ(string.GetValue(), "a"); // every keystroke
    edit.GetBox().OnFocusLost();
}

TEST(SystemWidgetsTest, FineEditPanelsCloseEveryWayWithOneGesture)
{
    // One way to end an open panel: close acts on it, and value is what the parameter must hold
    // afterwards, having started at 3.
    struct CCase
    {
        const char* name;
        std::function<void(CParamFineEditPanel&)> close;
        double value;
    };
    const std::vector<CCase> cases = {
        {"Enter writes and closes",
         [](CParamFineEditPanel& panel) {
             panel.OnKeyDown(Keys::kVirtualKeyCharacter, U"8", 0);
             panel.OnKeyDown(Keys::kVirtualKeyEnter, U"\r", 0);
             panel.OnKeyUp(Keys::kVirtualKeyEnter);
         },
         8.0},
        {"Escape closes without writing",
         [](CParamFineEditPanel& panel) {
             panel.OnKeyDown(Keys::kVirtualKeyCharacter, U"8", 0);
             // The press alone has to close the panel; no key release is sent in this case.
             panel.OnKeyDown(Keys::kVirtualKeyEsc, U"\x1b", 0);
         },
         3.0},
        {"losing the focus writes and closes",
         [](CParamFineEditPanel& panel) {
             panel.OnKeyDown(Keys::kVirtualKeyCharacter, U"9", 0);
             panel.OnFocusLost();
         },
         9.0},
        {"text that does not read writes nothing",
         [](CParamFineEditPanel& panel) {
             // The panel still closes and ends its gesture, but the parameter keeps its starting
             // 3.
             panel.OnKeyDown(Keys::kVirtualKeyCharacter, U"x", 0);
             panel.OnKeyDown(Keys::kVirtualKeyEnter, U"\r", 0);
             panel.OnKeyUp(Keys::kVirtualKeyEnter);
         },
         3.0},
        {"the panel's own teardown", [](CParamFineEditPanel&) {}, 3.0},
    };
    for (const CCase& test : cases)
    {
        CParam p;
        p.param.SetValue(3);
        // The controller stays outside the inner scope so that it outlives the panel. The panel is
        // destroyed at the closing brace, and the checks after it therefore cover its destructor
        // as well.
        DataModel::Controls::CParamControl controller(&p.param);
        {
            CParamFineEditPanel panel(controller);
            panel.Open();
            EXPECT_TRUE(panel.IsOpen()) << test.name;
            EXPECT_EQ(panel.GetTitle(), "Drive") << test.name;
            EXPECT_EQ(panel.GetBox().GetSelectionStart(), 0u) << test.name; // typing replaces the text
            EXPECT_EQ(p.begins.count, 1) << test.name;
            test.close(panel);
            // The teardown case leaves the panel open on purpose, so that its destructor has to
            // end the gesture.
            if (std::string(test.name) != "the panel's own teardown")
            {
                EXPECT_FALSE(panel.IsOpen()) << test.name;
            }
        }
        EXPECT_EQ(p.param.GetValue(), test.value) << test.name;
        // Still one each: a panel that was closed earlier must not end its gesture a second time
        // when destroyed.
        EXPECT_EQ(p.begins.count, 1) << test.name;
        EXPECT_EQ(p.ends.count, 1) << test.name;
        EXPECT_FALSE(p.param.IsCapturing()) << test.name;
    }

    // Without a parameter: no title, no text, and closing is harmless.
    DataModel::Controls::CParamControl empty;
    CParamFineEditPanel panel(empty);
    panel.Open();
    EXPECT_EQ(panel.GetTitle(), "");
    EXPECT_EQ(panel.GetBox().GetText(), "");
    panel.Close();
}

} // namespace
} // namespace Velmor::GUI::Widgets
