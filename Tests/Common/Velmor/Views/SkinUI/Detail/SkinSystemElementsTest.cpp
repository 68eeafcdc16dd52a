#include "../SkinUITestSupport.h"
#include "../SkinViewTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/CustomActions/ICustomAction.h"
#include "Velmor/AppEngine/CustomActions/ICustomActionFactory.h"
#include "Velmor/AppEngine/CustomActions/ModelActionRegistry.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/GUI/CGUIContext.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/Views/Widgets/CSysActionButton.h"
#include "Velmor/Views/Widgets/SystemParamWidgetViews.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

int& SystemActionRuns()
{
    static int runs = 0;
    return runs;
}

class CSystemCountAction final : public ICustomAction
{
public:
    void Execute() override { ++SystemActionRuns(); }
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(mLog, log); }
    bool ConnectToModel(IAppModelConnect&) override { return true; }
    void DisconnectFromModel() override {}

private:
    Core::IMessageLog* mLog = nullptr;
};

class CSystemCountActionFactory final : public ICustomActionFactory
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(mLog, log); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) const override
    {
        return new CSystemCountAction();
    }

private:
    Core::IMessageLog* mLog = nullptr;
};

/** Answers every menu shown with one item, and records the items it showed. */
class CChoosingTracker final : public GUI::IMenuTracker
{
public:
    explicit CChoosingTracker(int choice) : mChoice(choice) { GUI::CMenuBase::SetTracker(this); }
    ~CChoosingTracker() override { GUI::CMenuBase::SetTracker(nullptr); }
    void Track(GUI::CMenuBase& menu, GUI::Private::BackendWindow, std::int32_t, std::int32_t) override
    {
        for (int i = 0; i < menu.GetItemsCount(); ++i)
            items += (i == 0 ? "" : ";") + menu.GetItem(i).title;
        menu.ChooseItem(mChoice);
    }
    std::string items;

private:
    int mChoice;
};

class SkinSystemElements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterModelActionType("SystemCount",
                                [] { return static_cast<ICustomActionFactory*>(new CSystemCountActionFactory()); });
        SystemActionRuns() = 0;
    }
};

template <class T>
T* FindSystemObject(CSkinView& view, const char* id)
{
    return FindAppObject<T>(view.host.widget->GetSkinData().GetSkinModel().GetObjects(), id, false);
}

/** The native widget of the skin's view of that type, the first found depth first. */
template <class T>
T* FindSystemWidget(GUI::CWidget& widget)
{
    if (auto* found = dynamic_cast<T*>(&widget))
        return found;
    for (GUI::CWidget* child : widget.GetChildren())
        if (T* found = FindSystemWidget<T>(*child))
            return found;
    return nullptr;
}

// A row of the three controls at their natural sizes: a check box (16 x 16), a pop-up list and a
// button (80 x 25 each).
const char* const kSystemSkin =
    "<SKIN><PARAM id='flag' type='boolean'/>"
    "<PARAM id='mode' type='enumeration' enum_values='Low;Mid;High'/>"
    "<ACTION type='SystemCount' id='run' name='Run'/>"
    "<ROW v_align='top'><SYSTEM_PARAM_CHECKBOX param_id='flag'/>"
    "<SYSTEM_PARAM_DROPDOWN_LIST param_id='mode'/>"
    "<SYSTEM_ACTION_BUTTON action_id='run'/></ROW></SKIN>";

// A click on the check box toggles its parameter, one on the button runs its action, and the
// pop-up list offers the parameter's value texts and writes the chosen one.
TEST_F(SkinSystemElements, ClicksReachTheParameterAndTheAction)
{
    CSkinView view(kSystemSkin);
    ASSERT_TRUE(view.opened) << view.Log();
    auto* flag = FindSystemObject<DataModel::ICaptureParam>(view, "flag");
    auto* mode = FindSystemObject<DataModel::ICaptureParam>(view, "mode");
    ASSERT_TRUE(flag != nullptr && mode != nullptr);
    auto* box = FindSystemWidget<GUI::Widgets::CSysParamCheckBoxView>(view.Adapter());
    auto* list = FindSystemWidget<GUI::Widgets::CSysParamDropDownListView>(view.Adapter());
    auto* button = FindSystemWidget<GUI::Widgets::CSysActionButton>(view.Adapter());
    ASSERT_TRUE(box != nullptr && list != nullptr && button != nullptr);
    EXPECT_EQ(box->GetSize(), Core::C2DSize(16, 16));
    EXPECT_EQ(list->GetSize(), Core::C2DSize(80, 25));
    EXPECT_EQ(button->GetSize(), Core::C2DSize(80, 25));

    view.Click(8, 8);
    EXPECT_EQ(flag->GetValue(), 1.0) << view.Log();
    view.Click(8, 8);
    EXPECT_EQ(flag->GetValue(), 0.0);

    EXPECT_TRUE(button->IsEnabled());
    view.Click(16 + 80 + 40, 12);
    EXPECT_EQ(SystemActionRuns(), 1);

    {
        CChoosingTracker tracker(2);
        view.Click(16 + 40, 12);
        EXPECT_EQ(tracker.items, "Low;Mid;High");
    }
    EXPECT_EQ(mode->GetValue(), 2.0);
    EXPECT_EQ(list->GetSelectedItem(), 2);
    view.Adapter().Redraw();
    cairo_surface_t* picture = view.Adapter().GetBackend().GetBackBuffer(view.Adapter().GetWindow());
    ASSERT_NE(picture, nullptr);
    const char* folder = std::getenv("VELMOR_SCREENSHOTS");
    const std::string file = std::string(folder != nullptr ? folder : "/tmp") + "/skin-system-widgets.png";
    EXPECT_EQ(cairo_surface_write_to_png(picture, file.c_str()), CAIRO_STATUS_SUCCESS);
    view.host.widget->UnloadSkin();
    EXPECT_EQ(view.host.widget->GetSkinData().GetRegisteredCount(), 0u);
}

// At a pixel scale of 2 the check box keeps its natural size in pixels while the button's skin
// units double; a side given is scaled and bounded to the pixels a side may have.
TEST_F(SkinSystemElements, SizesFollowThePixelScaleWithinTheBound)
{
    const char* const skin = "<SKIN><PARAM id='flag' type='boolean'/><ACTION type='SystemCount' id='run'/>"
                             "<ROW scaling='2' v_align='top'><SYSTEM_PARAM_CHECKBOX param_id='flag'/>"
                             "<SYSTEM_ACTION_BUTTON action_id='run'/>"
                             "<SYSTEM_ACTION_BUTTON action_id='run' width='10000' height='12'/></ROW></SKIN>";
    CSkinView view(skin);
    ASSERT_TRUE(view.loaded) << view.Log();
    auto* box = FindSystemWidget<GUI::Widgets::CSysParamCheckBoxView>(view.Adapter());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetSize(), Core::C2DSize(16, 16));
    std::vector<Core::C2DSize> buttons;
    const std::function<void(GUI::CWidget&)> collect = [&](GUI::CWidget& widget) {
        if (dynamic_cast<GUI::Widgets::CSysActionButton*>(&widget) != nullptr)
            buttons.push_back(widget.GetSize());
        for (GUI::CWidget* child : widget.GetChildren())
            collect(*child);
    };
    collect(view.Adapter());
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0], Core::C2DSize(160, 50));
    EXPECT_EQ(buttons[1], Core::C2DSize(Detail::kMaxSkinSide, 24));
    CSkinHost host(EHost::NativeAndLight);
    EXPECT_TRUE(host.mFactory.LoadFromString(skin, nullptr)) << host.Log();
    EXPECT_NE(host.Log().find("W:\"width\": 20000 is out of range, 16384 is used"), std::string::npos) << host.Log();
    EXPECT_EQ(host.Log().find("\"height\""), std::string::npos) << host.Log();
}

// Of two default buttons in one window the second is the window's default; without a window a
// button is its own default. The window forgets its buttons before the skin deletes them.
TEST_F(SkinSystemElements, TheLastDefaultButtonOfAWindowIsItsDefault)
{
    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::Private::CGUIRunLoop loop{&backend.GetClock()};
    const GUI::CGUIContext context{backend};
    CSkinHost host(EHost::NativeAndLight);
    host.mSkinUI.mContext = &context;
    ASSERT_TRUE(host.mFactory.LoadFromString(
        "<SKIN><ACTION type='SystemCount' id='run'/><SYSTEM_ACTION_BUTTON action_id='run' default_button='true'/>"
        "<WINDOW title='Ask'><ROW><SYSTEM_ACTION_BUTTON action_id='run' default_button='true'/>"
        "<SYSTEM_ACTION_BUTTON action_id='run'/><SYSTEM_ACTION_BUTTON action_id='run' default_button='1'/>"
        "</ROW></WINDOW></SKIN>",
        nullptr))
        << host.Log();
    std::vector<GUI::Widgets::CSysActionButton*> buttons;
    for (const auto& widget : host.mSkinUI.mWidgets)
        if (auto* button = dynamic_cast<GUI::Widgets::CSysActionButton*>(widget.get()))
            buttons.push_back(button);
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_TRUE(buttons[0]->IsDefault());
    EXPECT_FALSE(buttons[1]->IsDefault());
    EXPECT_FALSE(buttons[2]->IsDefault());
    EXPECT_TRUE(buttons[3]->IsDefault());
    host.mSkinUI.Unload();
}

// A missing parameter is reported when the model links; the element itself is read.
TEST_F(SkinSystemElements, AMissingParameterIsReported)
{
    CSkinHost host(EHost::NativeAndLight);
    EXPECT_FALSE(host.mFactory.LoadFromString("<SKIN><SYSTEM_PARAM_CHECKBOX param_id='nothing'/></SKIN>", nullptr));
    EXPECT_NE(host.Log().find("nothing"), std::string::npos) << host.Log();
}

} // namespace
} // namespace Velmor::AppEngine::Testing
