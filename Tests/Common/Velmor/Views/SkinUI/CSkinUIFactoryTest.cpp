#include "Velmor/Views/SkinUI/CSkinUIFactory.h"

#include "SkinUITestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Layout/CTableLayoutCell.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

using Detail::SStackDepths;

/** Depths with `levels` open style levels (font, escapement and text colour alike). */
SStackDepths Depths(std::size_t levels, std::size_t cells, std::size_t frames, std::size_t openLists)
{
    SStackDepths depths;
    depths.fonts = depths.escapements = depths.textColors = levels;
    depths.cells = cells;
    depths.widgets = depths.seconds = frames;
    depths.openLists = openLists;
    return depths;
}

/** What SKIN keeps open for its content, by host: one style level and the open list; the widget
    frames and cells of its placement. */
struct SSkinCase
{
    const char* name;
    EHost host;
    const char* attributes;
    SStackDepths inside;
};

const SSkinCase kSkinCases[] = {
    // Case 1: a frame for the native widget, then the root light widget's frame and cell.
    {"native and light", EHost::NativeAndLight, "", Depths(1, 1, 2, 1)},
    // Case 2: the light widget alone.
    {"light only", EHost::LightOnly, "", Depths(1, 1, 1, 1)},
    // Case 3: the native widget takes the SKIN attributes itself.
    {"native, light mode off", EHost::NativeOnly, "light_mode='false'", Depths(1, 1, 1, 1)},
    {"native, system widget", EHost::NativeOnly, "system_widget='1'", Depths(1, 1, 1, 1)},
    // Case 4: the native widget's level, then a transparent light widget's.
    {"native, light mode", EHost::NativeOnly, "", Depths(1, 2, 2, 1)},
};

std::string Skin(const SSkinCase& skinCase, const std::string& content)
{
    return std::string("<SKIN ") + skinCase.attributes + ">" + content + "</SKIN>";
}

SStackDepths Plus(SStackDepths depths, std::size_t levels)
{
    depths.fonts += levels;
    depths.escapements += levels;
    depths.textColors += levels;
    depths.cells += levels;
    return depths;
}

// Depths after every end handler: the open containers' levels on top of what SKIN keeps open.
// Each container opens one level (style and cell) that its end closes; an unknown element opens
// nothing and its children are still built; SKIN's end closes everything.
TEST(SkinBuildState, EveryEndUndoesItsBeginAndTheRootEndLeavesEveryStackEmpty)
{
    const std::string content = "<COLUMN><ROW/><CELL layout_type='row'><LAYER_STACK/></CELL></COLUMN>"
                                "<NOT_YET_AN_ELEMENT><ROW/></NOT_YET_AN_ELEMENT>"
                                "<TABLE><TABLE_ROW><WIDGET/></TABLE_ROW></TABLE>";
    for (const SSkinCase& skinCase : kSkinCases)
    {
        SCOPED_TRACE(skinCase.name);
        CSkinHost host(skinCase.host);
        ASSERT_TRUE(host.mFactory.LoadFromString(Skin(skinCase, content).c_str(), nullptr)) << host.Log();
        // A table opens a level and a table entry; a row opens a style level only.
        SStackDepths inTable = Plus(skinCase.inside, 1);
        inTable.tables = 1;
        SStackDepths inRow = inTable;
        ++inRow.fonts, ++inRow.escapements, ++inRow.textColors;
        const std::vector<std::pair<std::string, SStackDepths>> expected = {
            {"ROW", Plus(skinCase.inside, 1)},
            {"LAYER_STACK", Plus(skinCase.inside, 2)},
            {"CELL", Plus(skinCase.inside, 1)},
            {"COLUMN", skinCase.inside},
            {"ROW", skinCase.inside},
            {"WIDGET", inRow},
            {"TABLE_ROW", inTable},
            {"TABLE", skinCase.inside},
            {"SKIN", SStackDepths{}},
        };
        EXPECT_EQ(host.mParser.mEnds, expected);
        EXPECT_NE(host.Log().find("I:Skipping 'NOT_YET_AN_ELEMENT': unknown tag"), std::string::npos) << host.Log();
        host.mFactory.Reset();
        EXPECT_EQ(host.mFactory.GetElementsHandler().GetStackDepths(), SStackDepths{});
    }
}

// A load that fails, by a handler in the middle or by a document that stops inside its elements,
// leaves no entry behind for the next load to build on.
TEST(SkinBuildState, FailedLoadsLeaveEveryStackEmptyAndTheNextLoadBuildsAfresh)
{
    struct SCase
    {
        const char* name;
        const char* skin;
        std::vector<std::string> ends;
    };
    const SCase cases[] = {
        {"failing handler inside a container",
         "<SKIN><COLUMN><ROW><FUNCTION_INVOKE_ACTION id='o' arg_url='u'/></ROW></COLUMN>"
         "<REQUIRED_OBJECTS object_ids='o'/></SKIN>",
         {"ROW", "COLUMN", "SKIN"}},
        {"row outside a table",
         "<SKIN><COLUMN><TABLE_ROW><ROW/></TABLE_ROW></COLUMN></SKIN>",
         {"ROW", "TABLE_ROW", "COLUMN", "SKIN"}},
        {"document ends inside containers", "<SKIN><COLUMN><TABLE><TABLE_ROW><WIDGET><CELL>", {}},
    };
    for (const SCase& failing : cases)
    {
        SCOPED_TRACE(failing.name);
        CSkinHost host(EHost::NativeAndLight);
        EXPECT_FALSE(host.mFactory.LoadFromString(failing.skin, nullptr));
        EXPECT_NE(host.Log().find("E:Fatal error: skin loading failed"), std::string::npos) << host.Log();
        std::vector<std::string> ends;
        for (const auto& end : host.mParser.mEnds)
            ends.push_back(end.first);
        EXPECT_EQ(ends, failing.ends);
        if (!host.mParser.mEnds.empty())
        {
            EXPECT_EQ(host.mParser.mEnds.back().second, SStackDepths{});
        }
        EXPECT_EQ(host.mFactory.GetElementsHandler().GetStackDepths(), SStackDepths{});
        EXPECT_EQ(host.mSkinUI.RegistrationCount(), 0u);

        host.mParser.mEnds.clear();
        ASSERT_TRUE(host.mFactory.LoadFromString("<SKIN><ROW/></SKIN>", nullptr)) << host.Log();
        ASSERT_EQ(host.mParser.mEnds.size(), 2u);
        EXPECT_EQ(host.mParser.mEnds[0].second, kSkinCases[0].inside);
    }
}

// Every stack, the 3D containers and open lists included, is emptied by Reset.
TEST(SkinBuildState, ResetEmptiesEveryStack)
{
    CSkinHost host(EHost::NativeAndLight);
    Detail::CSkinBuildState& state = host.mFactory.GetElementsHandler().GetBuildState();
    state.mCells.push_back(nullptr);
    state.mTables.push_back(nullptr);
    state.mContainers3D.push_back(nullptr);
    state.mWidgets.emplace_back();
    state.mSeconds.emplace_back();
    state.mFonts.emplace_back();
    state.mEscapements.push_back(0.0);
    state.mTextColors.push_back(0);
    state.mMenuItems.push_back(nullptr);
    state.mOpenLists.push_back(&host.mSkinUI.mOpenList);
    const SStackDepths one{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_EQ(state.GetDepths(), one);
    host.mFactory.GetElementsHandler().Reset();
    EXPECT_EQ(state.GetDepths(), SStackDepths{});
}

// A context applied to a fresh handler (a collection item, a sub-skin) stands for the outermost
// level: the end of each outermost element records it as the sibling the next one goes after, and
// the context read back carries that on to the next item.
TEST(SkinBuildState, AppliedContextPlacesEachItemAfterThePreviousOne)
{
    CSkinHost host(EHost::LightOnly);
    CSkinUIElementsHandler& handler = host.mFactory.GetElementsHandler();
    Detail::CSkinBuildState& state = handler.GetBuildState();
    GUI::LightWidgets::CGraphicsLightWidget parent(new Graphics::C2DEmptyGraphics(), true);
    GUI::LightWidgets::CGraphicsLightWidget existing(new Graphics::C2DEmptyGraphics(), true);
    GUI::LightWidgets::CGraphicsLightWidget late(new Graphics::C2DEmptyGraphics(), true);
    parent.AddChild(existing, false, nullptr);

    CSkinUIElementsHandler::CHandlerState context = CSkinUIElementsHandler::RootDefaults();
    // Inside a skin every level has the host's native widget.
    context.widgetEntry.nativeWidget = &host.mNative;
    context.widgetEntry.lightHost = &parent;
    std::vector<GUI::CLightWidget*> items;
    for (int item = 0; item < 2; ++item)
    {
        handler.Reset();
        handler.ApplyHandlerState(context);
        auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(new Graphics::C2DEmptyGraphics(), true);
        items.push_back(widget);
        ASSERT_TRUE(state.PlaceLightWidget(*widget, state.mEmptyAttributes, Detail::SPlacement{}, true));
        state.PopWidgetFrame();
        state.PopElementLevel();
        handler.GetHandlerState(context);
        EXPECT_EQ(context.secondEntry.lightHost, widget);
        if (item == 0)
            parent.AddChild(late, false, nullptr);
    }
    // The first item had no sibling to follow and went to the end; the second followed the first,
    // which sits in front of the one added to the parent meanwhile.
    ASSERT_EQ(parent.GetChildCount(), 4);
    EXPECT_EQ(parent.GetChild(0), &existing);
    EXPECT_EQ(parent.GetChild(1), items[0]);
    EXPECT_EQ(parent.GetChild(2), items[1]);
    EXPECT_EQ(parent.GetChild(3), &late);
    host.mSkinUI.Unload();
    parent.RemoveChild(existing);
    parent.RemoveChild(late);
}

// The right-click action is connected at the link stage: an unknown id and an object of another
// kind each fail the load with their message, and the failed load leaves nothing registered.
TEST(SkinLinkStage, UnknownAndWrongKindIdsFailTheLoadAndLeaveNothingRegistered)
{
    struct SCase
    {
        const char* skin;
        const char* message;
    };
    const SCase cases[] = {
        {"<SKIN right_click_action='nope'><ROW/></SKIN>", "E:nope: Unknown identifier (object does not exist)."},
        {"<SKIN right_click_action='p'><PARAM id='p'/><ROW/></SKIN>",
         "E:p: Unknown action identifier (wrong object type)."},
    };
    for (const SCase& failing : cases)
    {
        SCOPED_TRACE(failing.skin);
        CSkinHost host(EHost::NativeAndLight);
        EXPECT_FALSE(host.mFactory.LoadFromString(failing.skin, nullptr));
        const std::string log = host.Log();
        const std::size_t message = log.find(failing.message);
        ASSERT_NE(message, std::string::npos) << log;
        EXPECT_NE(log.find("E:Fatal error: skin loading failed", message), std::string::npos) << log;
        EXPECT_EQ(host.mSkinUI.ObjectCount(), 0) << "model objects left";
        EXPECT_EQ(host.mSkinUI.RegistrationCount(), 0u);
        EXPECT_EQ(host.mWidget.GetRightClickAction(), nullptr);
        EXPECT_EQ(host.mFactory.GetElementsHandler().GetStackDepths(), SStackDepths{});
    }
}

// Links run once the whole document is parsed: an action declared after SKIN's begin connects.
TEST(SkinLinkStage, ActionDeclaredInTheSkinConnects)
{
    CSkinHost host(EHost::NativeAndLight);
    ASSERT_TRUE(host.mFactory.LoadFromString(
        "<SKIN right_click_action='menu'><FUNCTION_INVOKE_ACTION id='menu' function='OpenUrl' "
        "arg_url=\"'https://a'\"/></SKIN>",
        nullptr))
        << host.Log();
    const Runtime::IDynamicObject* menu = host.mSkinUI.mModel.GetObjects().GetObject("menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(host.mWidget.GetRightClickAction(), nullptr);
    // The model's disconnection drops it again.
    host.mSkinUI.Unload();
    EXPECT_EQ(host.mWidget.GetRightClickAction(), nullptr);
}

TEST(SkinLoading, PreParsedSkinIsNotPreParsedAgainAndEachLoadPreParsesItsOwnText)
{
    CSkinHost host(EHost::LightOnly);
    const char* skin = "<SKIN id='s'><COLUMN/></SKIN>";
    ASSERT_TRUE(host.mFactory.PreParseString(skin));
    ASSERT_TRUE(host.mFactory.LoadFromString(skin, nullptr)) << host.Log();
    auto count = [&](const std::string& text) {
        int n = 0;
        for (const auto& entry : host.mLog.GetEntries())
            n += text == entry.text.GetString();
        return n;
    };
    EXPECT_EQ(count("Pre-Parsing the skin..."), 1);
    EXPECT_EQ(count("Parsing the string..."), 1);
    EXPECT_STREQ(host.mSkinUI.mModel.GetName(), "s");
    host.mFactory.Reset();
    ASSERT_TRUE(host.mFactory.LoadFromString(skin, nullptr)) << host.Log();
    EXPECT_EQ(count("Pre-Parsing the skin..."), 2);
}

TEST(SkinAttributes, WindowOpacityAndRefreshPriority)
{
    struct SCase
    {
        const char* attributes;
        double opacity;
        int priority;
    };
    // The host starts at opacity 0.25 and priority -1: absent attributes leave them.
    const SCase cases[] = {
        {"window.opacity='50%'", 0.5, -1},      {"window.opacity='2'", 1.0, -1},
        {"window.opacity='-3'", 0.0, -1},       {"", 0.25, -1},
        {"refresh_priority='normal'", 0.25, 1}, {"refresh_priority='high'", 0.25, 2},
        {"refresh_priority='High'", 0.25, 0},
    };
    for (const SCase& attributeCase : cases)
    {
        SCOPED_TRACE(attributeCase.attributes);
        CSkinHost host(EHost::LightOnly);
        const std::string skin = std::string("<SKIN ") + attributeCase.attributes + "/>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        EXPECT_DOUBLE_EQ(host.mWidget.GetOpacity(), attributeCase.opacity);
        EXPECT_EQ(host.mWidget.mPriority, attributeCase.priority);
    }
}

// The pre-parse pass requires what a widget's drag and drop names, so that the skin's own
// declarations of those objects are built; a drop target also requires "alive".
TEST(SkinLoading, DragAndDropIdsAreRequired)
{
    struct SCase
    {
        const char* widget;
        std::vector<std::string> built;
        std::vector<std::string> notBuilt;
    };
    const SCase cases[] = {
        {"<WIDGET drag_source_ids='a;b'/>", {"a", "b"}, {"c", "alive"}},
        {"<WIDGET drop_target_ids='c' dropped_file_path_string_ids='s'/>", {"c", "s", "alive"}, {"a", "b"}},
        {"<WIDGET/>", {}, {"a", "b", "c", "s", "alive"}},
    };
    for (const SCase& widgetCase : cases)
    {
        SCOPED_TRACE(widgetCase.widget);
        CSkinHost host(EHost::LightOnly);
        const std::string skin = std::string("<SKIN><PARAM id='a'/><PARAM id='b'/><PARAM id='c'/><STRING id='s'/>") +
                                 widgetCase.widget + "</SKIN>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        const IConstAppObjectsDictionary& objects = host.mSkinUI.mModel.GetObjects();
        for (const std::string& id : widgetCase.built)
            EXPECT_NE(objects.GetObject(id.c_str()), nullptr) << id;
        for (const std::string& id : widgetCase.notBuilt)
            EXPECT_EQ(objects.GetObject(id.c_str()), nullptr) << id;
    }
}

// The skin widget's opacity and loaded state are model objects only in a skin that requires them.
TEST(SkinAttributes, WindowObjectsArePublishedWhenRequired)
{
    {
        CSkinHost host(EHost::NativeAndLight);
        ASSERT_TRUE(host.mFactory.LoadFromString("<SKIN window.opacity='40%'/>", nullptr)) << host.Log();
        EXPECT_EQ(host.mSkinUI.mModel.GetObjects().GetObject("window.opacity"), nullptr);
        EXPECT_EQ(host.mSkinUI.mModel.GetObjects().GetObject("window.loaded"), nullptr);
    }
    CSkinHost host(EHost::NativeAndLight);
    ASSERT_TRUE(host.mFactory.LoadFromString(
        "<SKIN window.opacity='40%'><REQUIRED_OBJECTS object_ids='window.opacity;window.loaded'/></SKIN>", nullptr))
        << host.Log();
    const IConstAppObjectsDictionary& objects = host.mSkinUI.mModel.GetObjects();
    auto* opacity = FindAppObject<DataModel::ICaptureParam>(objects, "window.opacity", true);
    ASSERT_NE(opacity, nullptr) << host.Log();
    EXPECT_DOUBLE_EQ(opacity->GetValue(), 0.4);
    EXPECT_DOUBLE_EQ(opacity->GetInfo().GetDefaultValue(), 0.4);
    EXPECT_DOUBLE_EQ(opacity->GetInfo().GetMaxValue(), 1.0);
    opacity->SetValue(0.75);
    EXPECT_DOUBLE_EQ(host.mWidget.GetOpacity(), 0.75);
    auto* loaded = FindAppObject<DataModel::IConstCaptureParam>(objects, "window.loaded", true);
    ASSERT_NE(loaded, nullptr) << host.Log();
    EXPECT_DOUBLE_EQ(loaded->GetValue(), 0.0);
    EXPECT_EQ(FindAppObject<DataModel::ICaptureParam>(objects, "window.loaded", false), nullptr) << "read only";
}

// A top-level skin is painted in its colour, black when none or a malformed one is given.
TEST(SkinAttributes, TopLevelSkinGetsAColourBackground)
{
    for (const char* attributes : {"", "background_color='#204060'", "background_color='blue'"})
    {
        SCOPED_TRACE(attributes);
        CSkinHost host(EHost::NativeAndLight);
        const std::string skin = std::string("<SKIN ") + attributes + "/>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        EXPECT_NE(dynamic_cast<Graphics::CColorDrawer*>(host.mWidget.mBackground.get()), nullptr);
    }
}

TEST(SkinAttributes, TableRowHeightAndFlex)
{
    struct SCase
    {
        const char* attributes;
        double relativeHeight;
        int height;
        double flex;
    };
    const SCase cases[] = {
        {"height='25%'", 0.25f, -1, 0.0},
        {"height='25'", -1.0, 25, 0.0},
        // A percent sign that is not last: the integer it starts with.
        {"height='25%x'", -1.0, 25, 0.0},
        {"height='tall'", -1.0, -1, 0.0},
        {"height='100000'", -1.0, 16384, 0.0},
        {"flex='2.5'", -1.0, -1, 2.5},
    };
    for (const SCase& rowCase : cases)
    {
        SCOPED_TRACE(rowCase.attributes);
        CSkinHost host(EHost::LightOnly);
        Detail::CSkinBuildState& state = host.mFactory.GetElementsHandler().GetBuildState();
        const Layout::CTableLayoutCell::SRowOptions unset{-2.0, -2, -2.0};
        Layout::CTableLayoutCell::SRowOptions options = unset;
        host.mParser.mOnEnd = [&](const std::string& name) {
            if (name != "TABLE_ROW" || state.mTables.empty())
                return;
            if (auto* row = dynamic_cast<Layout::CTableLayoutCell::CRow*>(state.mTables.back()->GetCurrentRow()))
                options = row->mOptions;
        };
        const std::string skin = std::string("<SKIN><TABLE><TABLE_ROW ") + rowCase.attributes + "/></TABLE></SKIN>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        EXPECT_DOUBLE_EQ(options.relativeHeight, rowCase.relativeHeight);
        EXPECT_EQ(options.height, rowCase.height);
        EXPECT_DOUBLE_EQ(options.flex, rowCase.flex);
    }
}

// A row that goes into the enclosing build's table (a collection item's, a sub-skin's) is this
// skin's to remove when it unloads; a row of the skin's own table goes with the table.
TEST(SkinAttributes, RowOfTheEnclosingTableIsRemovedWithTheSkin)
{
    CSkinHost host(EHost::LightOnly);
    Layout::CTableLayoutCell enclosing(0, 0, 0, 0, 0, 0);
    CSkinUIElementsHandler& handler = host.mFactory.GetElementsHandler();
    CSkinUIElementsHandler::CHandlerState context = CSkinUIElementsHandler::RootDefaults();
    context.table = &enclosing;
    handler.ApplyHandlerState(context);
    Detail::CSkinBuildState& state = handler.GetBuildState();
    ASSERT_TRUE(Detail::BeginTableRow(state.mEmptyAttributes, state));
    ASSERT_TRUE(Detail::EndTableRow(state));
    EXPECT_EQ(host.mSkinUI.mTableRows.size(), 1u);
    ASSERT_NE(enclosing.GetCurrentRow(), nullptr);
    host.mSkinUI.Unload();
    EXPECT_EQ(enclosing.GetCurrentRow(), nullptr);
}

// A skin is outside input: a side beyond the bound is clamped, with a warning naming it.
TEST(SkinAttributes, OversizedSidesAreClampedWithAWarning)
{
    CSkinHost host(EHost::LightOnly);
    ASSERT_TRUE(host.mFactory.LoadFromString("<SKIN><COLUMN width='100000' spacing='-99999'/></SKIN>", nullptr));
    const std::string log = host.Log();
    EXPECT_NE(log.find("W:\"width\": 100000 is out of range, 16384 is used"), std::string::npos) << log;
    EXPECT_NE(log.find("W:\"spacing\": -99999 is out of range, -16384 is used"), std::string::npos) << log;
}

} // namespace
} // namespace Velmor::AppEngine::Testing
