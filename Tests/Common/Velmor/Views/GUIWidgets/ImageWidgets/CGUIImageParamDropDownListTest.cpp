/*
 * Checks a drop-down list on a parameter: which menu it shows, where, and how a choice, the wheel,
 * keys and a right click change the value. A scripted tracker takes the place of a real menu
 * through a static setter; a click on the list builds the menu, the tracker records it and may
 * choose an item, and the choice ends up in the parameter. Because that tracker is shared by all
 * menus, whoever sets it must clear it before it is destroyed. The stepping tests need neither a
 * host nor a menu and call the input targets directly.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamDropDownList.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::DataModel::GUIWidgets
{
namespace
{

using Controls::Testing::CEventLog;
using Controls::Testing::MakeParam;
using Core::C2DPoint;
using Core::C2DSize;
using Objects::EParamType;
using Testing::CTestEvent;
using namespace GUI::Keys;

/** Shows nothing: records the menu it was given and chooses the scripted item (-1: dismiss). */
class CScriptedTracker final : public GUI::IMenuTracker
{
public:
    // Records first and chooses last, before returning, so a click that opens the menu has its
    // outcome written when it comes back. Titles and checked are reset on each call, while shown
    // keeps counting.
    void Track(GUI::CMenuBase& menu, GUI::Private::BackendWindow owner, std::int32_t x, std::int32_t y) override
    {
        titles.clear();
        checked = -1;
        for (int i = 0; i < menu.GetItemsCount(); ++i)
        {
            // The default text format ends with the unit, empty here.
            std::string title = menu.GetItem(i).title;
            while (!title.empty() && title.back() == ' ')
                title.pop_back();
            titles.push_back(title);
            // Stays -1 when no item is checked; with several, the last one would win.
            if (menu.GetItem(i).checked)
                checked = i;
        }
        window = owner;
        at = C2DPoint(x, y);
        ++shown;
        if (choice >= 0)
            menu.ChooseItem(choice);
    }
    // Set by the test before the click; -1 returns without choosing.
    int choice = -1;
    int shown = 0;
    int checked = -1;
    std::vector<std::string> titles;
    GUI::Private::BackendWindow window = 0;
    C2DPoint at;
};

/** A drop-down list 30 × 20 at (40, 10) of a host window at (100, 200) on the headless backend. */
struct SList
{
    // The argument is moved into the member, so the body must use param; p is empty by then.
    explicit SList(std::unique_ptr<Objects::CCaptureParam> p) : param(std::move(p))
    {
        log.Listen(param->GetBeginCaptureEventProvider(), "begin");
        log.Listen(param->GetEndCaptureEventProvider(), "end");
        list = new CGUIImageParamDropDownList(param.get());
        list->GetImageGraphics().SetSize(C2DSize(30, 20));
        list->SetPosition(C2DPoint(40, 10));
        root = new CGUIImageParamDropDownList(nullptr); // any light widget will do as the root
        root->GetImageGraphics().SetSize(C2DSize(200, 100));
        root->AddChild(*list, true, nullptr);
        host = std::make_unique<GUI::CLightWidgetAdapter>(backend, root, true);
        host->Create({100, 200});
        // The newest fixture replaces the tracker of an older one. With two alive, clicks on the
        // older list would be recorded by the newer tracker.
        GUI::CMenuBase::SetTracker(&tracker);
    }
    ~SList()
    {
        // Clears the shared pointer first, since the tracker is a member and goes away with the
        // fixture.
        GUI::CMenuBase::SetTracker(nullptr);
        host.reset();
    }
    void Click()
    {
        CTestEvent at(C2DPoint(5, 5));
        list->GetMouseTarget().OnLeftButtonDown(at);
        list->GetMouseTarget().OnLeftButtonUp(at);
    }

    // The log and the parameter stand above the host, so they outlive the widgets that use them.
    CEventLog log;
    std::unique_ptr<Objects::CCaptureParam> param;
    CScriptedTracker tracker;
    Platform::HeadlessGUI::CHeadlessBackend backend;
    CGUIImageParamDropDownList* list = nullptr;
    CGUIImageParamDropDownList* root = nullptr;
    std::unique_ptr<GUI::CLightWidgetAdapter> host;
};

// Five whole values 0..4, one for each name. The current value 2 differs from the default 0, so a
// reset and a checked item 0 cannot be mistaken for no change.
std::unique_ptr<Objects::CCaptureParam> FiveNames()
{
    auto param = MakeParam(EParamType::Integer, 0, 4, 0);
    param->GetInfoObject().SetValueToText(new Objects::CEnumToText("Off;Low;Mid;High;Max", 0), true);
    param->SetValue(2.0);
    return param;
}

TEST(CGUIImageParamDropDownListTests, AClickShowsEveryValueWithItsTextAndWritesTheChoiceAsOneGesture)
{
    SList s(FiveNames());
    s.tracker.choice = 3;
    s.Click();
    EXPECT_EQ(s.tracker.shown, 1);
    EXPECT_EQ(s.tracker.titles, (std::vector<std::string>{"Off", "Low", "Mid", "High", "Max"}));
    EXPECT_EQ(s.tracker.checked, 2);
    EXPECT_EQ(s.tracker.window, s.host->GetWindow());
    // The tracker takes points in its owner window: the window's place on the screen is not added.
    EXPECT_EQ(s.tracker.at, C2DPoint(40 + 15, 10 + 10)) << "the list's centre in its window";
    // Item 3 of a range starting at 0 is the value 3, "High".
    EXPECT_DOUBLE_EQ(s.param->GetValue(), 3.0);
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"begin", "end"}));
    EXPECT_FALSE(s.list->GetDropDownAction().IsRunning());

    s.tracker.choice = -1;
    s.Click();
    EXPECT_DOUBLE_EQ(s.param->GetValue(), 3.0) << "dismissing changes nothing";
    // A dismissed menu still leaves a pair in the log: the gesture is begun and ended around the
    // menu whether or not something is chosen.
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"begin", "end"}));
}

TEST(CGUIImageParamDropDownListTests, OnePositionIsAMenuOfPositionZeroAndTheWheelDoesNothing)
{
    // Lowest and highest value are both 3, so the range has zero width and one position. The
    // menu's item 0 must map back to 3.
    SList s(MakeParam(EParamType::Integer, 3, 3, 3));
    s.tracker.choice = 0;
    s.Click();
    EXPECT_EQ(s.tracker.titles.size(), 1u);
    EXPECT_EQ(s.tracker.checked, 0);
    EXPECT_DOUBLE_EQ(s.param->GetValue(), 3.0);
    // Drops the pair logged by the click, so the last check sees just the wheel and the key.
    s.log.Take();
    CTestEvent notch = CTestEvent::Wheel(1);
    s.list->GetUserMouseTarget().OnMouseWheel(notch);
    CTestEvent down = CTestEvent::Key(kVirtualKeyArrowDown);
    s.list->GetUserKeyboardTarget().OnKeyDown(down);
    s.list->GetUserKeyboardTarget().OnKeyUp(down);
    // Dividing by the zero width would give an infinite value or a NaN, which this would catch.
    EXPECT_TRUE(std::isfinite(s.param->GetValue()));
    EXPECT_DOUBLE_EQ(s.param->GetValue(), 3.0);
    EXPECT_TRUE(s.log.Take().empty()) << "nothing to step: no gesture";
}

TEST(CGUIImageParamDropDownListTests, AWideIntegerRangeShowsNoMenuButStillSteps)
{
    // The range 0..1e6 has 1,000,001 whole values.
    SList s(MakeParam(EParamType::Integer, 0, 1e6, 0));
    s.tracker.choice = 0;
    s.Click();
    EXPECT_EQ(s.tracker.shown, 0) << "a million items are no menu";
    // With no menu there is no gesture either.
    EXPECT_TRUE(s.log.Take().empty());
    CTestEvent down = CTestEvent::Key(kVirtualKeyArrowDown);
    s.list->GetUserKeyboardTarget().OnKeyDown(down);
    s.list->GetUserKeyboardTarget().OnKeyUp(down);
    EXPECT_DOUBLE_EQ(s.param->GetValue(), 1.0);

    // The range 1..kMaxItems has exactly kMaxItems values, the largest count that must still give
    // a menu.
    SList edge(MakeParam(EParamType::Integer, 1, CDropDownListButtonAction::kMaxItems, 1));
    edge.Click();
    EXPECT_EQ(edge.tracker.titles.size(), static_cast<std::size_t>(CDropDownListButtonAction::kMaxItems));
}

TEST(CGUIImageParamDropDownListTests, WithoutAHostWindowNothingIsShownOrChanged)
{
    auto param = FiveNames();
    CScriptedTracker tracker;
    // Set although no menu is expected: it would count one if it were shown.
    GUI::CMenuBase::SetTracker(&tracker);
    CGUIImageParamDropDownList list(param.get());
    // Runs the action directly on a list that was never added to a host, so it has no window to
    // own a menu.
    list.GetDropDownAction().Execute();
    GUI::CMenuBase::SetTracker(nullptr);
    EXPECT_EQ(tracker.shown, 0);
    EXPECT_FALSE(param->IsCapturing());
    EXPECT_DOUBLE_EQ(param->GetValue(), 2.0);
}

// One input and its result. A wheel other than 0 selects the wheel and the key is then ignored;
// character is -1 where the key carries none.
struct SDropDownStepCase
{
    const char* name;
    EVirtualKey key;
    int character;
    int wheel;
    bool reverse;
    double from;
    double expected;
};

// Down means further along the list, so arrow down raises the value and arrow up lowers it. A
// notch of 1 also raises it, from 2 to 3, and with the wheel reversed lowers it to 1.
TEST(CGUIImageParamDropDownListTests, WheelAndKeysStepOneItemClampedAndDWritesTheDefault)
{
    const SDropDownStepCase cases[] = {
        {"arrow down: one item down", kVirtualKeyArrowDown, -1, 0, false, 2, 3},
        {"arrow down at the last item stays", kVirtualKeyArrowDown, -1, 0, false, 4, 4},
        {"arrow up", kVirtualKeyArrowUp, -1, 0, false, 2, 1},
        {"plus", kVirtualKeyCharacter, '+', 0, false, 2, 3},
        {"minus", kVirtualKeyCharacter, '-', 0, false, 2, 1},
        {"d", kVirtualKeyCharacter, 'd', 0, false, 4, 0},
        {"a notch", kVirtualKeyUnknown, -1, 1, false, 2, 3},
        {"a notch reversed", kVirtualKeyUnknown, -1, 1, true, 2, 1},
    };
    for (const SDropDownStepCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto param = FiveNames();
        // Starts from the case's own value: 4 shows the stop at the last item and also a reset to
        // 0 by the d key.
        param->SetValue(c.from);
        CGUIImageParamDropDownList list(param.get());
        list.GetDropDownControl().SetReverseMouseWheel(c.reverse);
        if (c.wheel != 0)
        {
            CTestEvent notch = CTestEvent::Wheel(c.wheel);
            list.GetUserMouseTarget().OnMouseWheel(notch);
        }
        else
        {
            CTestEvent key = CTestEvent::Key(c.key, c.character);
            EXPECT_TRUE(list.GetUserKeyboardTarget().HandlesKey(key));
            list.GetUserKeyboardTarget().OnKeyDown(key);
            list.GetUserKeyboardTarget().OnKeyUp(key);
        }
        EXPECT_DOUBLE_EQ(param->GetValue(), c.expected);
        // After the wheel or key is handled, no capture may be left open.
        EXPECT_FALSE(param->IsCapturing());
    }
}

TEST(CGUIImageParamDropDownListTests, ARightClickWritesTheDefault)
{
    auto param = FiveNames();
    CGUIImageParamDropDownList list(param.get());
    CTestEvent at(C2DPoint(1, 1));
    list.GetUserMouseTarget().OnRightClick(at);
    // The value was 2, so 0 can come just from the default being written.
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0);
    EXPECT_FALSE(param->IsCapturing());
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
