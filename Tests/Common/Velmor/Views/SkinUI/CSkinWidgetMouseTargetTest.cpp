/*
 * Sends right clicks, Ctrl + clicks and plain clicks into a loaded skin on a test backend and
 * checks which named command each one runs. The click table builds a skin with a sub-skin inside
 * it, loads it, finds the sub-skin in the widget tree and clicks one point in each. Commands write
 * to a shared log that is cleared between clicks, so an expectation sees the effect of a single
 * click. A second test uses the mouse target alone and follows action ownership through flags
 * raised on deletion.
 */
#include "Velmor/Views/SkinUI/CSkinWidgetMouseTarget.h"

#include "SkinWidgetTestSupport.h"
#include "Velmor/Views/SkinUI/CGUISubSkinLightWidget.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

using GUI::Private::EBackendInput;
using GUI::Private::SBackendInput;

/** Logs which action ran. */
class CNamedCommand final : public Core::ICommand
{
public:
    // The log is kept by reference and must outlive the command; the name is copied.
    CNamedCommand(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}
    void Execute() override { mLog.push_back(mName); }

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

/** A 200 × 100 skin: an empty cell at the left, a sub-skin at the right. */
std::string Skin(const std::string& skinAttribute, const std::string& subSkinAttribute)
{
    // The sub-skin is markup inside an attribute value, so its angle brackets are escaped and its
    // own attributes use single quotes. A double quote in subSkinAttribute would end innerVLML
    // early.
    return "<SKIN width='200' height='100' background_color='#204060' " + skinAttribute +
           "><ROW><CELL width='100' height='100'/><VLML_WIDGET innerVLML=\"&lt;SKIN background_color='#600000' " +
           subSkinAttribute + "&gt;&lt;CELL width='80' height='80'/&gt;&lt;/SKIN&gt;\"/></ROW></SKIN>";
}

// Searches depth first, the widget itself before its children, and returns the first match or
// null.
CGUISubSkinLightWidget* FindSubSkin(GUI::CLightWidget& widget)
{
    if (auto* found = dynamic_cast<CGUISubSkinLightWidget*>(&widget))
        return found;
    for (int i = 0; i < widget.GetChildCount(); ++i)
        if (GUI::CLightWidget* child = widget.GetChild(i))
            if (CGUISubSkinLightWidget* found = FindSubSkin(*child))
                return found;
    return nullptr;
}

enum class EClick
{
    kRight,
    kCtrlLeft,
    kLeft,
};

/** Press and release of one button at the point of the skin's window. */
void Click(CSkinWidgetHost& host, Core::C2DPoint at, EClick click)
{
    // The cast is unchecked: the host's widget must be a light widget adapter, whose window the
    // input is addressed to.
    auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*host.widget->GetWidget());
    const bool right = click == EClick::kRight;
    const std::uint32_t modifiers = click == EClick::kCtrlLeft ? GUI::Private::kBackendModifierCtrl : 0u;
    for (EBackendInput kind : {EBackendInput::kMotion, EBackendInput::kButtonDown, EBackendInput::kButtonUp})
    {
        SBackendInput input;
        input.kind = kind;
        input.window = adapter.GetWindow();
        input.x = at.x;
        input.y = at.y;
        input.modifiers = modifiers;
        // Motion carries no button (-1), a right click uses 1, and both left variants use 0. Ctrl
        // + click therefore differs from a plain click by the modifier alone.
        input.button = kind == EBackendInput::kMotion ? -1 : right ? 1 : 0;
        // The mask of held buttons is filled for the press only; motion and release keep the
        // field's default.
        if (kind == EBackendInput::kButtonDown)
            input.buttons = right ? GUI::Private::kBackendButtonRight : GUI::Private::kBackendButtonLeft;
        host.backend.Send(input);
    }
    // Far apart: no click makes a double click with the one before.
    host.backend.GetManualClock().Advance(2000);
}

struct SCase
{
    const char* name;
    // Both attribute texts are pasted into their tags as they are, so leaving right_click_action
    // out and giving it an empty value are separate cases with different results.
    std::string skinAttribute;
    std::string subSkinAttribute;
    bool withDefault;
    const char* onSkin;    // what a right click on the skin's empty part runs ("" nothing)
    const char* onSubSkin; // on the sub-skin's
};

TEST(SkinWidgetMouseTarget, ARightClickOrCtrlClickRunsTheSkinsActionElseTheDefaultOnTheRootAndInASubSkin)
{
    const SCase cases[] = {
        {"no action of the skin: the editor's default, also through a sub-skin", "", "", true, "default", "default"},
        {"without a default either: nothing", "", "", false, "", ""},
        {"the skin's action over the default", "right_click_action='skin'", "", true, "skin", "skin"},
        {"a sub-skin's own action on the sub-skin only", "", "right_click_action='sub'", true, "default", "sub"},
        {"an empty action turns right clicks off", "right_click_action=''", "", true, "", ""},
        {"an empty action of the sub-skin is the enclosing skin's click", "right_click_action='skin'",
         "right_click_action=''", true, "skin", "skin"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        CSkinWidgetHost host;
        CGUISkinWidget& widget = *host.widget;
        // The default is passed by the address of a local object, so the widget must not delete
        // it.
        CNamedCommand fallback(log, "default");
        // Both actions are registered in every case; the attribute's value selects one by name.
        widget.AddAction("skin", new DataModel::Objects::CAction(new CNamedCommand(log, "skin"), true));
        widget.AddAction("sub", new DataModel::Objects::CAction(new CNamedCommand(log, "sub"), true));
        if (c.withDefault)
            widget.SetDefaultRightClickAction(&fallback);
        // Loaded twice: a load whose skin names no action must not take the editor's away.
        const std::string path = host.Write(Skin(c.skinAttribute, c.subSkinAttribute), "skin.xml");
        ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0))
            << (host.backend.GetShownMessageBoxes().empty() ? "" : host.backend.GetShownMessageBoxes().back().text);
        widget.UnloadSkin();
        ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
        ASSERT_TRUE(widget.CreateView({0, 0}));
        CGUISubSkinLightWidget* sub = FindSubSkin(*widget.GetLightWidget());
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(sub->IsSourceLoaded()) << sub->GetLastReport();
        const Core::C2DPoint subAt = sub->GetAbsolutePosition();
        const Core::C2DSize subSize = sub->GetSize();
        ASSERT_GT(subSize.width, 0);
        // The middle of the sub-skin stays inside it whatever size the layout gives.
        const Core::C2DPoint inSub(subAt.x + subSize.width / 2, subAt.y + subSize.height / 2);

        const std::vector<std::string> none;
        // A whole log is compared, so a command that ran twice for one click fails as well as one
        // that did not run.
        auto expect = [&](const char* what) { return *what == '\0' ? none : std::vector<std::string>{what}; };
        // The point (50, 50) is the middle of the empty 100 × 100 cell, clear of the sub-skin to
        // its right.
        Click(host, {50, 50}, EClick::kRight);
        EXPECT_EQ(log, expect(c.onSkin)) << "right click on the skin";
        log.clear();
        Click(host, {50, 50}, EClick::kCtrlLeft);
        EXPECT_EQ(log, expect(c.onSkin)) << "Ctrl + click on the skin";
        log.clear();
        Click(host, {50, 50}, EClick::kLeft);
        EXPECT_EQ(log, none) << "a plain click runs nothing";
        log.clear();
        Click(host, inSub, EClick::kRight);
        EXPECT_EQ(log, expect(c.onSubSkin)) << "right click on the sub-skin";
        log.clear();
        Click(host, inSub, EClick::kCtrlLeft);
        EXPECT_EQ(log, expect(c.onSubSkin)) << "Ctrl + click on the sub-skin";
        log.clear();
        // The view and the skin go while the fallback command and the log are still alive.
        widget.DestroyView();
        widget.UnloadSkin();
    }
}

TEST(SkinWidgetMouseTarget, AnOwnedActionIsDeletedWhenReplacedAndKeptWhenSetAgain)
{
    bool firstGone = false;
    bool secondGone = false;
    {
        CSkinWidgetMouseTarget target;
        // The action owns its command, and the command raises the flag when it is destroyed, so
        // the flag shows that the action itself was deleted.
        auto* first = new DataModel::Objects::CAction(new Velmor::Testing::CFunctionCommand({}, &firstGone), true);
        target.SetAction(first, true);
        // Deleting the old action without comparing it to the new one would leave the target
        // holding a dangling pointer here.
        target.SetAction(first, true);
        EXPECT_FALSE(firstGone) << "the same action again stays";
        auto* second = new DataModel::Objects::CAction(new Velmor::Testing::CFunctionCommand({}, &secondGone), true);
        target.SetAction(second, true);
        EXPECT_TRUE(firstGone);
        EXPECT_EQ(target.GetAction(), second);
    }
    EXPECT_TRUE(secondGone) << "the last owned one goes with the target";
}

} // namespace
} // namespace Velmor::AppEngine::Testing
