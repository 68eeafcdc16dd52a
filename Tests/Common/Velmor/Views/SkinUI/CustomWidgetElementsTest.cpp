#include "Velmor/Views/SkinUI/CSkinUIFactory.h"

#include "Common/Velmor/Views/CustomWidgets/CustomWidgetTestSupport.h"
#include "SkinUITestSupport.h"
#include "Velmor/Views/CustomWidgets/IAppGuiConnect.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

// A product's element: unknown until its factory is added, then known from the next load on. Its
// widget's ids are required in the pre-parse pass, so the object it asks for is built, and it is
// connected at the link stage; a factory that makes no widget fails the load.
TEST(CustomWidgetElements, KnownFromTheNextLoadRequireTheirIdsAndConnectAtTheLinkStage)
{
    SConnectRecord record;
    bool found = false;
    record.onConnect = [&](IAppGuiConnect& connect) {
        found = connect.FindObject("level") != nullptr;
        return true;
    };
    CTestGraphics graphics(40, 20);
    CTestFactory factory(record, &graphics);
    const char* skin = "<SKIN><PARAM id='level'/><ROW><GAUGE/></ROW></SKIN>";

    CSkinHost host(EHost::NativeAndLight);
    ASSERT_TRUE(host.mFactory.LoadFromString(skin, nullptr)) << host.Log();
    EXPECT_NE(host.Log().find("I:Skipping 'GAUGE': unknown tag"), std::string::npos) << host.Log();
    EXPECT_EQ(record.connects, 0);
    host.mFactory.Reset();
    host.mSkinUI.Unload();

    EXPECT_FALSE(host.mFactory.AddCustomWidgetFactory("", &factory, false));
    ASSERT_TRUE(host.mFactory.AddCustomWidgetFactory("GAUGE", &factory, false));
    host.mParser.mEnds.clear();
    ASSERT_TRUE(host.mFactory.LoadFromString(skin, nullptr)) << host.Log();
    // Once recorded in the pre-parse pass, once connected at the link stage.
    EXPECT_EQ(record.connects, 2);
    EXPECT_TRUE(found);
    ASSERT_EQ(host.mParser.mEnds.size(), 3u);
    EXPECT_EQ(host.mParser.mEnds[0].first, "GAUGE");
    // Inside ROW of a top-level skin: SKIN's level and the row's; the native frame and the root
    // light widget's frame; the gauge's frame and level are closed.
    Detail::SStackDepths inRow;
    inRow.fonts = inRow.escapements = inRow.textColors = 2;
    inRow.cells = 2;
    inRow.widgets = inRow.seconds = 2;
    inRow.openLists = 1;
    EXPECT_EQ(host.mParser.mEnds[0].second, inRow);
    EXPECT_EQ(host.mParser.mEnds.back().second, Detail::SStackDepths{});
    host.mFactory.Reset();
    host.mSkinUI.Unload();

    // A factory that makes nothing fails the pass it is asked in; the build pass still pops
    // exactly what the element's begin pushed.
    factory.fails = true;
    EXPECT_FALSE(host.mFactory.PreParseString(skin));
    factory.fails = false;
    ASSERT_TRUE(host.mFactory.PreParseString(skin));
    factory.fails = true;
    host.mParser.mEnds.clear();
    EXPECT_FALSE(host.mFactory.LoadFromString(skin, nullptr));
    const std::string log = host.Log();
    EXPECT_NE(log.find("E:GAUGE: the custom widget factory made no widget"), std::string::npos) << log;
    EXPECT_NE(log.find("E:Fatal error: skin loading failed"), std::string::npos) << log;
    ASSERT_EQ(host.mParser.mEnds.size(), 3u);
    EXPECT_EQ(host.mParser.mEnds[0].second, inRow);
    EXPECT_EQ(host.mParser.mEnds.back().second, Detail::SStackDepths{});
}

} // namespace
} // namespace Velmor::AppEngine::Testing
