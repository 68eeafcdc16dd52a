/*
 * Checks two table-driven steps of window styling: text attributes become a flag word, and a flag
 * word becomes a style mask with the state of the title bar buttons. The steps are tested apart,
 * but the words 55 and 35 appear in both tables, which ties them together.
 */
#include "Velmor/Views/Widgets/WindowStyle.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Velmor::GUI::Widgets
{
namespace
{

TEST(WindowStyleTest, FlagsFromAttributesAndTheirStyles)
{
    struct CCase
    {
        std::map<std::string, std::string> attributes;
        std::uint32_t flags;
    };
    // With no attributes the result is 55. The second row loses 20 from that, the third gains 200,
    // and the last keeps 55 because unrecognised text leaves each default as it was.
    const CCase cases[] = {
        {{}, 55},
        {{{"enable_maximize", "false"}, {"enable_sys_menu", "0"}}, 35},
        {{{"borderless", "1"}, {"floating", "true"}, {"enable_resize", "true"}}, 255},
        {{{"enable_close", "no"}, {"borderless", "yes"}}, 55}, // neither false nor true
    };
    for (const CCase& test : cases)
        EXPECT_EQ(GetWindowFlags([&](const char* name) {
                      // A missing attribute is reported as null; a found one points into the map,
                      // which outlives the call.
                      auto found = test.attributes.find(name);
                      return found == test.attributes.end() ? nullptr : found->second.c_str();
                  }),
                  test.flags);

    struct CStyleCase
    {
        std::uint32_t flags;
        std::int32_t mask;
        bool zoomEnabled, zoomShown, miniaturizeShown, closeShown;
    };
    const CStyleCase styles[] = {
        {55, 1 | 2 | 4 | 8, true, true, true, true},        // titled, closable, miniaturizable, resizable
        {35, 1 | 2 | 4, false, true, true, true},           // the hosted editor: zoom disabled
        {32 | 64, 1 | 16, true, false, false, false},       // a tool panel hides all three
        {32 | 64 | 2, 1 | 4 | 16, true, false, true, true}, // keeps from miniaturize up
        {128, 8, false, true, true, true},                  // resizable, zoom as without bit 2
    };
    for (const CStyleCase& test : styles)
    {
        const SWindowStyle style = GetWindowStyle(test.flags);
        EXPECT_EQ(style.styleMask, test.mask) << test.flags;
        EXPECT_EQ(style.zoomEnabled, test.zoomEnabled) << test.flags;
        EXPECT_EQ(style.zoomShown, test.zoomShown) << test.flags;
        EXPECT_EQ(style.miniaturizeShown, test.miniaturizeShown) << test.flags;
        EXPECT_EQ(style.closeShown, test.closeShown) << test.flags;
    }
}

} // namespace
} // namespace Velmor::GUI::Widgets
