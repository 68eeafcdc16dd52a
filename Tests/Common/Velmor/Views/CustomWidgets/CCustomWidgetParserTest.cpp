/*
 * Checks how a parser element brings a custom widget from its factory into the skin and the model.
 * PreParse connects a temporary widget just to record the object ids it asks for. Build creates
 * the real widget in a wrapper and leaves its connection to the link stage, which runs when the
 * model is loaded. The shared record counts connections, disconnections and destructions, and its
 * onConnect callback plays the widget's part. Build must therefore come before BuildModel.
 */
#include "Common/Velmor/Views/CustomWidgets/CustomWidgetTestSupport.h"
#include "Common/Velmor/AppEngine/ModelFileFixture.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Views/CustomWidgets/CCustomWidgetParser.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/Runtime/IDynamicObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Velmor::AppEngine
{
namespace
{

using Testing::CTestFactory;
using Testing::CTestGraphics;
using Testing::CTestWidget;
using Testing::SConnectRecord;

/** A model with the parameter "gain", built by a factory from a file, and a custom widget. */
class CustomWidgetParserTest : public Testing::CModelFileTest
{
protected:
    // Loading the model also runs the link stage, so wrappers built earlier with the same factory
    // are connected in this call.
    bool BuildModel() { return Load("<PARAM id='gain'/>"); }

    // Belongs to the fixture, so it outlasts the widgets and factories that the tests create as
    // locals and that write to it.
    SConnectRecord record;
    CTestGraphics graphics{40, 20};
    Containers::CNamedAttributes attributes;
};

TEST_F(CustomWidgetParserTest, ThePreParsePassRecordsEveryIdAskedForAndFindsNothing)
{
    bool foundAnything = false;
    // Asks for one id from the model file and one that isn't in it; both must be recorded although
    // neither is found.
    record.onConnect = [&](IAppGuiConnect& connect) {
        foundAnything = connect.FindObject("gain") != nullptr || connect.FindObject("meter.level") != nullptr;
        return false; // ignored in this pass
    };
    CTestFactory widgets(record, &graphics);
    CCustomWidgetParser element("SPECTRUM_VIEW", &widgets, false);
    EXPECT_EQ(element.GetElementName(), "SPECTRUM_VIEW");
    EXPECT_TRUE(element.PreParse(factory, attributes));
    EXPECT_FALSE(foundAnything);
    EXPECT_TRUE(factory.GetRequiredObjectIds().IsObjectIdIncluded("gain"));
    EXPECT_TRUE(factory.GetRequiredObjectIds().IsObjectIdIncluded("meter.level"));
    // One entry, so one connection, and it is null because this pass gives the widget no log.
    EXPECT_EQ(record.logsWhileConnecting, (std::vector<Core::IMessageLog*>{nullptr}));
    // The widget is disconnected although its callback answered false.
    EXPECT_EQ(record.disconnects, 1);
    EXPECT_EQ(record.destroyed, 1) << "the throw-away widget is gone";

    // From here the factory delivers no widget: PreParse reports it with false and Build with a
    // null pointer.
    widgets.fails = true;
    EXPECT_FALSE(element.PreParse(factory, attributes));
    SCustomWidgetPlacement placement;
    EXPECT_EQ(element.Build(factory, attributes, placement), nullptr);
}

TEST_F(CustomWidgetParserTest, TheLinkStageConnectsOnceWithTheBuildLogAndTheHostOfferedMeanwhile)
{
    GUI::IWidget* offered = nullptr;
    bool foundGain = false;
    record.onConnect = [&](IAppGuiConnect& connect) {
        foundGain = connect.FindObject("gain") != nullptr;
        if (Runtime::IDynamicObject* current = connect.FindObject(kCurrentWidgetObjectId); current != nullptr)
            offered = static_cast<GUI::IWidget*>(current->QueryInterface(kWidgetInterfaceId));
        // Tells the wrapper to take the widget's own size of 40 by 20 in place of the 40 by 30 it
        // was placed with. The size check further down relies on this.
        connect.GetGuiNotifier().NotifySizeChanged();
        return true;
    };
    CTestFactory widgets(record, &graphics);
    CCustomWidgetParser element("SPECTRUM_VIEW", &widgets, false);
    // The height attribute replaces the widget's own 20, while the width 40 still comes from the
    // widget.
    attributes.SetValue("height", "30");
    SCustomWidgetPlacement placement;
    std::unique_ptr<CCustomWidgetWrapper> wrapper = element.Build(factory, attributes, placement);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(placement.size, Core::C2DSize(40, 30));
    EXPECT_EQ(record.connects, 0) << "only at the link stage";

    // The skin builder hands the wrapper to the tree: here the root of a host on the headless backend.
    Platform::HeadlessGUI::CHeadlessBackend backend;
    // Kept for the checks below, since release hands the wrapper over to the host in the next
    // line.
    CCustomWidgetWrapper* raw = wrapper.get();
    GUI::CLightWidgetAdapter host(backend, wrapper.release(), true);
    // The host must exist by now, because it is the widget offered under the current widget id
    // during the connection.
    ASSERT_TRUE(BuildModel());
    EXPECT_EQ(record.connects, 1);
    EXPECT_TRUE(foundGain);
    EXPECT_EQ(offered, static_cast<GUI::IWidget*>(&host));
    EXPECT_EQ(model.GetObjects().GetObject(kCurrentWidgetObjectId), nullptr) << "only while connecting";
    EXPECT_EQ(record.logsWhileConnecting, (std::vector<Core::IMessageLog*>{&log}));
    EXPECT_EQ(static_cast<CTestWidget*>(raw->GetCustomWidget())->CurrentLog(), nullptr) << "given back";
    EXPECT_EQ(raw->GetSize(), Core::C2DSize(40, 20)) << "the notifier is the wrapper";

    // Called while the host and wrapper still exist, so the disconnection reaches the widget and
    // is counted.
    model.DisconnectAll();
    EXPECT_EQ(record.disconnects, 1);
}

TEST_F(CustomWidgetParserTest, AFailedConnectionFailsTheBuildAndAWidgetWithoutHostIsOfferedNothing)
{
    // Starts as true, so the false expected below also shows that the callback ran.
    bool sawCurrent = true;
    record.onConnect = [&](IAppGuiConnect& connect) {
        sawCurrent = connect.FindObject(kCurrentWidgetObjectId) != nullptr;
        return false;
    };
    CTestFactory widgets(record, &graphics);
    CCustomWidgetParser element("SPECTRUM_VIEW", &widgets, false);
    SCustomWidgetPlacement placement;
    std::unique_ptr<CCustomWidgetWrapper> wrapper = element.Build(factory, attributes, placement);
    // At the link stage the widget's answer counts: false makes the whole load fail, unlike in the
    // pre-parse pass.
    EXPECT_FALSE(BuildModel());
    EXPECT_EQ(record.connects, 1);
    EXPECT_FALSE(sawCurrent);
    EXPECT_EQ(record.logsWhileConnecting.size(), 1u);
    EXPECT_EQ(static_cast<CTestWidget*>(wrapper->GetCustomWidget())->CurrentLog(), nullptr)
        << "the log is given back whatever the answer";
}

TEST_F(CustomWidgetParserTest, AWrapperGoneBeforeTheModelIsNeitherConnectedNorDisconnected)
{
    CTestFactory widgets(record, &graphics);
    CCustomWidgetParser element("SPECTRUM_VIEW", &widgets, false);
    SCustomWidgetPlacement placement;
    // Destroys the wrapper at once, while the factory still has the link stage ahead of it. That
    // stage must notice that the wrapper is gone and not use it.
    element.Build(factory, attributes, placement).reset(); // the skin closed before linking
    EXPECT_EQ(record.destroyed, 1);
    EXPECT_FALSE(BuildModel()) << "no custom widget at the link stage";
    model.DisconnectAll();
    EXPECT_EQ(record.connects, 0);
    EXPECT_EQ(record.disconnects, 0) << "the model's disconnection does not reach a wrapper that is gone";
}

TEST_F(CustomWidgetParserTest, AnOwnedFactoryGoesWithItsParser)
{
    // Counts its own destructions in a variable outside, which can still be read when the factory
    // is gone.
    struct SCountedFactory final : ICustomWidgetFactory
    {
        explicit SCountedFactory(int& n) : gone(n) {}
        ~SCountedFactory() override { ++gone; }
        const char* GetDescription() const override { return ""; }
        ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes&) const override { return nullptr; }
        int& gone;
    };
    int gone = 0;
    {
        // With true the parser takes over the factory and deletes it. The inner block ends the
        // parsers' lives before the count is read.
        CCustomWidgetParser owned("A", new SCountedFactory(gone), true);
        // Declared before the parser that borrows it, so it outlives that parser and is destroyed
        // once, by leaving the block.
        SCountedFactory borrowed(gone);
        CCustomWidgetParser notOwned("B", &borrowed, false);
    }
    EXPECT_EQ(gone, 2) << "the owned one by its parser, the borrowed one by its owner";
}

} // namespace
} // namespace Velmor::AppEngine
