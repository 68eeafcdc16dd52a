/*
 * Checks how the attributes of skin elements become fonts, widgets, windows, cells and pictures.
 * One group of tests calls a reader directly: a table of cases holds name/value pairs,
 * MakeAttributes turns them into the attribute container, and the result and sometimes the log
 * text are compared. The other group loads a small skin text through CSkinHost and looks at the
 * widgets, cells or model objects it leaves; where a value exists only while an element is open, a
 * callback on the parser's element end catches it. The picture tests share a fixture that writes
 * small PNG files with cairo into a folder named after the running test.
 */
#include "Velmor/Views/SkinUI/Detail/SkinCellAttributes.h"
#include "Velmor/Views/SkinUI/Detail/SkinImageAttributes.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Views/SkinUI/Detail/SkinTextAttributes.h"

#include "../SkinUITestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/GUI/CCursor.h"
#include "Velmor/GUI/CResourcesManager.h"
#include "Velmor/Graphics/Images/CMultiImageDrawers.h"
#include "Velmor/Graphics/Images/IGraphicResourcesManager.h"
#include "Velmor/Graphics/Bitmaps/ISharedBitmap.h"
#include "Velmor/Layout/CGroupLayoutCell.h"
#include "Velmor/Layout/CLayoutOptions.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

using Attribute = std::pair<const char*, const char*>;

// An empty list gives a container without attributes, which the tests use to see a reader's
// defaults. An attribute set to "" is a different input from an absent one: several readers below
// answer them differently, so tests needing the absent case skip SetValue instead of passing an
// empty text.
Containers::CNamedAttributes MakeAttributes(std::initializer_list<Attribute> entries)
{
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : entries)
        attributes.SetValue(name, value);
    return attributes;
}

// The font starts at size 11. An unsigned number replaces it, a signed one is added to it and a
// percentage multiplies it: "-2" gives 9, "+3" gives 14, "150%" gives 16. A sum below zero ends at
// 0, as with "-20", where 11 - 20 would be -9.
TEST(SkinFontAttributes, SizeIsAbsoluteRelativeOrPercentAtTheElementScale)
{
    // The initializer_list members only refer to arrays the compiler creates. Those arrays live as
    // long as the cases table because the table is aggregate-initialized from braces directly;
    // copying a list out of the table would not prolong them.
    struct SCase
    {
        std::initializer_list<Attribute> attributes;
        // The two factors multiply: "12" with 1.0 and 2.0 gives 24. In the 1.5 case 5 becomes 7.5
        // and rounds to 8, whereas the percentage result 16.5 is cut to 16, so the two paths round
        // differently.
        double element, enclosing;
        int inheritedMode;
        int size, mode;
        // The entire log text is compared, so "" also demands that nothing was logged. A warning
        // appears as "W:", the message and a closing "|".
        const char* warning;
    };
    // Expected when a percentage meets a font_size_mode other than the inherited one: "character"
    // is mode 1 while the case inherits mode 0. "TEXT" is the element name handed to
    // ReadFontAttributes below.
    const char* const mixing = "W:TEXT font_size=150%: mixing font size modes may result in unexpected font size|";
    // font_height steps in when font_size is unreadable or absent: "big" with font_height 14 gives
    // 14. Sizes end at 1000, and the warning quotes the attribute as it was written, even for
    // digits that fit no integer type. The last case adds 2000000000 to the size at scales of 100
    // × 100, a product far beyond a 32-bit int, and must still arrive at 1000.
    const SCase cases[] = {
        {{{"font_size", "12"}}, 1.0, 2.0, 0, 24, 0, ""},
        {{{"font_size", "-2"}}, 1.0, 1.0, 0, 9, 0, ""},
        {{{"font_size", "+3"}}, 1.0, 1.0, 0, 14, 0, ""},
        {{{"font_size", "-20"}}, 1.0, 1.0, 0, 0, 0, ""},
        // 11 × 150 / 100, truncated.
        {{{"font_size", "150%"}}, 1.0, 1.0, 0, 16, 0, ""},
        {{{"font_size", "150%"}, {"font_size_mode", "character"}}, 1.0, 1.0, 0, 16, 1, mixing},
        // An absolute size sets the mode without the check.
        {{{"font_size", "12"}, {"font_size_mode", "character"}}, 1.0, 1.0, 0, 12, 1, ""},
        // Halves away from zero: 1.5 × 5 = 7.5.
        {{{"font_size", "5"}}, 1.5, 1.0, 0, 8, 0, ""},
        {{{"font_size", "big"}, {"font_height", "14"}}, 1.0, 1.0, 0, 14, 0, ""},
        // Nothing readable: size and the description's mode stay; the inherited mode still moves.
        {{{"font_size", "big"}, {"font_size_mode", "character"}}, 1.0, 1.0, 0, 11, 0, ""},
        {{{"font_size", "5000"}}, 1.0, 1.0, 0, 1000, 0, "W:\"font_size\": 5000 is out of range, 1000 is used|"},
        {{{"font_size", "99999999999999999999999"}}, 2.0, 2.0, 0, 1000, 0,
         "W:\"font_size\": 99999999999999999999999 is out of range, 1000 is used|"},
        {{{"font_height", "+2000000000"}}, 100.0, 100.0, 0, 1000, 0,
         "W:\"font_height\": +2000000000 is out of range, 1000 is used|"},
    };
    for (const SCase& fontCase : cases)
    {
        const Containers::CNamedAttributes attributes = MakeAttributes(fontCase.attributes);
        // The last case has no font_size, so its trace takes the text of font_height instead.
        SCOPED_TRACE(attributes.GetValue("font_size") != nullptr ? attributes.GetValue("font_size")
                                                                 : attributes.GetValue("font_height"));
        CoreUtilities::CMemMessageLog log;
        Detail::SSkinFont font;
        // The base for signed and percentage sizes, and the value that must survive when no size
        // can be read.
        font.size = 11;
        int mode = fontCase.inheritedMode;
        Detail::ReadFontAttributes(font, mode, attributes, {fontCase.element, fontCase.enclosing}, "TEXT", &log);
        EXPECT_EQ(font.size, fontCase.size);
        EXPECT_EQ(font.sizeMode, fontCase.mode);
        EXPECT_EQ(LogText(log), fontCase.warning);
    }
}

// Words are matched with their case: "cleartype" selects quality 2 while "ClearType" counts as
// unknown. An unknown word leaves the inherited value alone instead of resetting it, so "heavy"
// keeps weight 700.
TEST(SkinFontAttributes, StyleWordsAndUnknownWordsKeepTheInheritedValue)
{
    struct SCase
    {
        std::initializer_list<Attribute> attributes;
        Detail::SSkinFont expected;
    };
    // These values differ from what the known words in the table produce (400 for weight, no
    // underline, quality 0, 2 or 3). With equal values a reader that ignored the attribute would
    // pass as well.
    Detail::SSkinFont inherited;
    inherited.weight = 700;
    inherited.underline = true;
    inherited.quality = 1;
    // Edits a copy and leaves inherited untouched, so an expectation differs from the inherited
    // font only in the field its lambda sets.
    auto with = [&](auto edit) {
        Detail::SSkinFont font = inherited;
        edit(font);
        return font;
    };
    const SCase cases[] = {
        {{{"font_face", "Serif"}}, with([](auto& f) { f.face = "Serif"; })},
        {{{"font_weight", "normal"}}, with([](auto& f) { f.weight = 400; })},
        {{{"font_weight", "heavy"}}, inherited},
        {{{"text_decoration", "none"}}, with([](auto& f) { f.underline = false; })},
        {{{"font_style", "italic"}}, with([](auto& f) { f.italic = true; })},
        {{{"font_quality", "cleartype"}}, with([](auto& f) { f.quality = 2; })},
        {{{"font_quality", "no_anti_alias"}}, with([](auto& f) { f.quality = 3; })},
        {{{"font_quality", "default"}}, with([](auto& f) { f.quality = 0; })},
        {{{"font_quality", "ClearType"}}, inherited},
    };
    for (const SCase& styleCase : cases)
    {
        // The reader changes the font in place, so a case needs its own copy; otherwise the
        // changes of earlier cases would leak into it.
        Detail::SSkinFont font = inherited;
        int mode = 0;
        Detail::ReadFontAttributes(font, mode, MakeAttributes(styleCase.attributes), {}, "TEXT", nullptr);
        EXPECT_EQ(font, styleCase.expected) << styleCase.attributes.begin()->first << "="
                                            << styleCase.attributes.begin()->second;
    }
}

// The preamble publishes the element's scale times the enclosing cell's as a parser variable and
// scales the inherited font by it; the cell's own "scaling" counts (a COLUMN's scaling is also its
// own element scale: its font is 10 × 2), and a skin's "scaling" is bounded before anything is
// sized with it.
TEST(SkinElementPreamble, PixelScaleFactorAndFontFollowTheCellScaling)
{
    struct SCase
    {
        const char* column;
        const char* widget;
        const char* factor;
        int fontSize;
        // nullptr means the log is not checked in that case; it does not claim that the log is
        // empty.
        const char* warning;
    };
    // With a base font of 10, the first case gives 2 × 1.5 = 3 and a font of 30. An absolute
    // font_size='12' is scaled by the column's 2 to 24. A scaling of -1 counts as 1, and 1000 is
    // cut to 100, making the font 10 × 100 = 1000. Formulas are accepted too: 1+1 and 3/2 again
    // multiply to 3.
    const SCase cases[] = {
        {"scaling='2'", "scaling='1.5'", "3", 30, nullptr},
        {"scaling='2'", "font_size='12'", "2", 24, nullptr},
        {"", "scaling='-1'", "1", 10, nullptr},
        {"", "scaling='1000'", "100", 1000, "W:\"scaling\": 1000 is out of range, 100 is used"},
        {"scaling='1+1'", "scaling='3/2'", "3", 30, nullptr},
    };
    for (const SCase& scaleCase : cases)
    {
        SCOPED_TRACE(scaleCase.widget);
        // The variable as the widget's preamble left it: a widget without content, read at its end.
        {
            // The two blocks use separate hosts because they load different skins and install
            // different callbacks; nothing from the first load can reach the second.
            CSkinHost host(EHost::LightOnly);
            std::string factor = "(none)";
            // The callback also runs when other elements end, such as COLUMN, so the name test
            // keeps their factor from replacing the widget's. Assigning to the std::string copies
            // the text, which keeps it readable after the parser has changed or dropped the
            // variable.
            host.mParser.mOnEnd = [&](const std::string& name) {
                if (const char* value = host.mParser.GetVariables().GetValue("PIXEL_SCALE_FACTOR");
                    name == "WIDGET" && value != nullptr)
                    factor = value;
            };
            const std::string skin = std::string("<SKIN><COLUMN ") + scaleCase.column + "><WIDGET " + scaleCase.widget +
                                     "/></COLUMN></SKIN>";
            ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
            EXPECT_EQ(factor, scaleCase.factor);
            if (scaleCase.warning != nullptr)
            {
                EXPECT_NE(host.Log().find(scaleCase.warning), std::string::npos) << host.Log();
            }
        }
        // The widget's font: the top of the font stack once its content has ended.
        {
            CSkinHost host(EHost::LightOnly);
            Detail::CSkinBuildState& state = host.mFactory.GetElementsHandler().GetBuildState();
            std::optional<int> fontSize;
            // The inner WIDGET ends before the outer one, and the !fontSize test keeps that first
            // reading when the callback runs again. An empty stack is skipped because back() on it
            // is undefined. If no reading is taken, the optional stays empty and the comparison
            // below fails.
            host.mParser.mOnEnd = [&](const std::string& name) {
                if (name == "WIDGET" && !fontSize && !state.mFonts.empty())
                    fontSize = state.mFonts.back().font.size;
            };
            const std::string skin = std::string("<SKIN><COLUMN ") + scaleCase.column + "><WIDGET " + scaleCase.widget +
                                     "><WIDGET/></WIDGET></COLUMN></SKIN>";
            ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
            EXPECT_EQ(fontSize, scaleCase.fontSize);
        }
    }
}

// Unknown, empty and wrongly capitalized names all fall back to 2, the value of "src_over". A null
// name gives 13 instead, so a caller must not turn an absent attribute into an empty string on the
// way.
TEST(SkinWidgetAttributes, BlendOperatorNames)
{
    const std::pair<const char*, int> cases[] = {
        {"clear", 0},     {"src_over", 2}, {"plus", 12},   {"multiply", 14}, {"exclusion", 24},
        {"value", 28},    {"Value", 2},    {"unknown", 2}, {"", 2},          {nullptr, 13},
    };
    for (const auto& [name, op] : cases)
        EXPECT_EQ(Detail::GetBlendOperator(name), op) << (name != nullptr ? name : "(absent)");
}

// A placed light widget takes its buffering and compositing from the element.
TEST(SkinWidgetAttributes, PlacedWidgetIsBufferedAndBlendedAsAsked)
{
    struct SCase
    {
        const char* attributes;
        bool buffered;
        int blendMode;
    };
    // Read from a widget no skin has touched, so the cases without blend_mode state that the
    // widget's own mode is kept, whatever number that is. The temporary widget is gone after this
    // statement; only the number remains.
    const int ownDefault = GUI::LightWidgets::CGraphicsLightWidget(new Graphics::C2DEmptyGraphics(), true).GetBlendMode();
    // An explicit buffered wins over anti_flicker, which decides only when buffered is absent:
    // 'false' with 'true' gives an unbuffered widget. For blend_mode only absence keeps the
    // widget's own mode; an unknown word such as 'glow' sets 2.
    const SCase cases[] = {
        {"", false, ownDefault},
        {"buffered='false' anti_flicker='true'", false, ownDefault},
        {"anti_flicker='true'", true, ownDefault},
        {"buffered='1'", true, ownDefault},
        {"blend_mode='value'", false, 28},
        {"blend_mode='glow'", false, 2},
    };
    for (const SCase& widgetCase : cases)
    {
        SCOPED_TRACE(widgetCase.attributes);
        CSkinHost host(EHost::LightOnly);
        const std::string skin = std::string("<SKIN><WIDGET ") + widgetCase.attributes + "/></SKIN>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        // Stops here if the skin placed no light widget, since back() on an empty container is
        // undefined.
        ASSERT_FALSE(host.mSkinUI.mLightWidgets.empty());
        const GUI::CLightWidget& widget = *host.mSkinUI.mLightWidgets.back();
        EXPECT_EQ(widget.IsBuffered(), widgetCase.buffered);
        EXPECT_EQ(widget.GetBlendMode(), widgetCase.blendMode);
    }
}

// The part after "system::" is matched with its case, so "hand" is found and "Hand" is not. The
// warning quotes only that part for a system cursor, but the full path for a file. An empty or
// absent attribute also yields no cursor, yet without a warning, because nothing was asked for.
TEST(SkinWidgetAttributes, SystemCursorsByNameAndUnloadableCursorsWarn)
{
    struct SCase
    {
        const char* cursor;
        int kind; // -1: the default cursor
        const char* log;
    };
    const SCase cases[] = {
        {"system::hand", 1, ""},
        {"system::open_hand", 13, ""},
        {"system::Ibeam", 12, ""},
        {"system::Hand", -1, "W:'Hand': unknown system cursor. Using default cursor instead.|"},
        {"", -1, ""},
        {nullptr, -1, ""},
        {"/skins/arrow.cur", -1, "W:'/skins/arrow.cur': could not load cursor. Using default cursor instead.|"},
    };
    for (const SCase& cursorCase : cases)
    {
        SCOPED_TRACE(cursorCase.cursor != nullptr ? cursorCase.cursor : "(absent)");
        Containers::CNamedAttributes attributes;
        if (cursorCase.cursor != nullptr)
            attributes.SetValue("cursor", cursorCase.cursor);
        CoreUtilities::CMemMessageLog log;
        // The unique_ptr takes over the returned cursor, so it is released at the end of the case.
        // A null result is an expected outcome here and is mapped to -1 below.
        std::unique_ptr<GUI::ICursor> cursor(Detail::CreateCursorFromAttributes(
            attributes, "/skins", &GUI::CResourcesManager::GetInstance(), &log));
        EXPECT_EQ(cursor != nullptr ? cursor->GetNativeHandle() : -1, cursorCase.kind);
        EXPECT_EQ(LogText(log), cursorCase.log);
    }
}

// A trailing percent sign divides by 100 and the result is held between 0 and 1: "50%" gives 0.5,
// "150%" and "2" give 1, "-3" gives 0. Text that is no number counts as fully opaque, 1.0. Only an
// empty or absent attribute returns nullopt, which lets a caller tell "not given" from "given as
// 1".
TEST(SkinWidgetAttributes, OpacityIsAFractionOrAPercentageClampedToOne)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"50%", 0.5}, {"2", 1.0}, {"-3", 0.0}, {"150%", 1.0}, {"0.25", 0.25},
        {"", std::nullopt}, {nullptr, std::nullopt}, {"dim", 1.0}, {"dim%", 1.0},
    };
    for (const auto& [text, opacity] : cases)
    {
        Containers::CNamedAttributes attributes;
        if (text != nullptr)
            attributes.SetValue("opacity", text);
        EXPECT_EQ(Detail::ReadOpacityAttribute(attributes, "opacity"), opacity) << (text != nullptr ? text : "(absent)");
    }
}

// The flags are a sum of bits, with 1 + 2 + 4 + 16 + 32 = 55 when nothing is given. Turning off
// enable_close removes 1 and turning on enable_resize adds 128, so the second case is 182. Only
// "0" and "false" switch off, and only "1" and "true" switch on: "no", "yes" and "TRUE" leave the
// default bit as it was.
TEST(SkinWindowAttributes, StyleFlags)
{
    struct SCase
    {
        std::initializer_list<Attribute> attributes;
        int flags;
    };
    const SCase cases[] = {
        {{}, 1 + 2 + 4 + 16 + 32},
        {{{"enable_close", "0"}, {"enable_resize", "true"}}, 2 + 4 + 16 + 32 + 128},
        {{{"enable_minimize", "false"}, {"enable_maximize", "no"}}, 1 + 4 + 16 + 32},
        {{{"borderless", "1"}, {"floating", "true"}, {"enable_titlebar", "0"}, {"enable_sys_menu", "false"}},
         1 + 2 + 4 + 8 + 64},
        {{{"borderless", "yes"}, {"enable_resize", "TRUE"}}, 1 + 2 + 4 + 16 + 32},
    };
    // The size test comes first because an empty list has no first element for begin() to refer
    // to. The tables below with an empty first case use the same guard.
    for (const SCase& flagCase : cases)
        EXPECT_EQ(Detail::ReadWindowFlags(MakeAttributes(flagCase.attributes)), flagCase.flags)
            << (flagCase.attributes.size() != 0 ? flagCase.attributes.begin()->first : "(none)");
}

// Without attributes the second number is 1; multiline alone turns it into 0, and multiline with
// word_break into 2. The first number is -1 unless fit_text is a known word, so "wrap" leaves it
// at -1. "Top" with a capital does not move the alignment away from the default 1. The last number
// is the 30.0 passed as second argument, returned unchanged.
TEST(SkinTextAttributes, FormatFlagsAlignmentAndFit)
{
    struct SCase
    {
        std::initializer_list<Attribute> attributes;
        Detail::STextFormat format;
    };
    const SCase cases[] = {
        {{}, {-1, 1, 1, 1, 30.0}},
        {{{"multiline", "true"}, {"word_break", "true"}}, {-1, 2, 1, 1, 30.0}},
        {{{"multiline", "1"}}, {-1, 0, 1, 1, 30.0}},
        {{{"text_h_align", "left"}, {"text_v_align", "bottom"}}, {-1, 1, 2, 0, 30.0}},
        {{{"text_h_align", "center"}, {"text_v_align", "Top"}}, {-1, 1, 1, 1, 30.0}},
        {{{"fit_text", "ellipsis"}}, {2, 1, 1, 1, 30.0}},
        {{{"fit_text", "abbreviate"}}, {3, 1, 1, 1, 30.0}},
        {{{"fit_text", "wrap"}}, {-1, 1, 1, 1, 30.0}},
    };
    for (const SCase& textCase : cases)
        EXPECT_EQ(Detail::ReadTextFormatAttributes(MakeAttributes(textCase.attributes), 30.0), textCase.format)
            << (textCase.attributes.size() != 0 ? textCase.attributes.begin()->first : "(none)");
}

// The reader returns the current style with the given attributes laid over it. background_color
// replaces both background values, the second and the third, unless background_edit_color supplies
// the third itself. Sizes are held between 0 and 16384, so 999999 becomes 16384 and -5 becomes 0.
TEST(SkinTextAttributes, EditBoxColoursAndBoundedSize)
{
    struct SCase
    {
        std::initializer_list<Attribute> attributes;
        Detail::SEditBoxStyle style;
    };
    // The three colours and the two sizes all differ, so a reader that mixed up two of them would
    // fail even in the case without attributes.
    const Detail::SEditBoxStyle current{0x112233, 0xEEEEEE, 0xDDDDDD, true, false, 100, 20};
    const SCase cases[] = {
        {{}, current},
        {{{"background_color", "#102030"}}, {0x112233, 0x102030, 0x102030, true, false, 100, 20}},
        {{{"background_color", "#102030"}, {"background_edit_color", "#405060"}},
         {0x112233, 0x102030, 0x405060, true, false, 100, 20}},
        {{{"show_edges", "0"}, {"change_on_type", "true"}}, {0x112233, 0xEEEEEE, 0xDDDDDD, false, true, 100, 20}},
        {{{"width", "999999"}, {"height", "-5"}}, {0x112233, 0xEEEEEE, 0xDDDDDD, true, false, 16384, 0}},
    };
    for (const SCase& boxCase : cases)
        EXPECT_EQ(Detail::ReadTextEditBoxAttributes(MakeAttributes(boxCase.attributes), current), boxCase.style)
            << (boxCase.attributes.size() != 0 ? boxCase.attributes.begin()->first : "(none)");
}

// Opacity, display, visibility and position stay with the window and are not passed to its
// content. The content's id gets ".content" appended unless it is empty, and mouse_sensitive
// becomes "true" even when the window says "false". With buffering on, anti_flicker and buffered
// are added as "false", but a buffered value the window gave itself is kept, as the last case
// shows.
TEST(SkinWindowAttributes, ContentAttributesLeaveTheWindowsOwnBehind)
{
    struct SCase
    {
        std::initializer_list<Attribute> window;
        bool buffering;
        std::initializer_list<Attribute> content;
    };
    const SCase cases[] = {
        {{{"id", "w"}, {"opacity", "0.5"}, {"display", "0"}, {"h_position", "3"}, {"background_color", "#000000"}},
         false,
         {{"id", "w.content"}, {"background_color", "#000000"}, {"mouse_sensitive", "true"}}},
        {{{"id", ""}, {"mouse_sensitive", "false"}, {"visible", "false"}, {"v_position", "1"}},
         true,
         {{"id", ""}, {"mouse_sensitive", "true"}, {"anti_flicker", "false"}, {"buffered", "false"}}},
        {{{"buffered", "true"}}, true, {{"buffered", "true"}, {"mouse_sensitive", "true"}, {"anti_flicker", "false"}}},
    };
    for (const SCase& windowCase : cases)
    {
        Containers::CNamedAttributes content;
        // An entry left from earlier use must be gone afterwards: the function has to empty the
        // container before filling it, not merely add to it.
        content.SetValue("stale", "x");
        Detail::MakeWindowContentAttributes(content, MakeAttributes(windowCase.window), windowCase.buffering);
        const Containers::CNamedAttributes expected = MakeAttributes(windowCase.content);
        // The count and the loop work together. The loop finds missing or wrong entries, while
        // only the count reveals extra ones such as "stale" or an opacity that should have stayed
        // behind.
        EXPECT_EQ(content.GetCount(), expected.GetCount());
        for (const auto& [name, value] : windowCase.content)
            EXPECT_STREQ(content.GetValue(name), value) << name;
    }
}

// "Points" gives 2 instead of 0, so the words are matched with their case. 2 is also the fallback,
// which means the "SOLID" case shows the fallback and not a match.
TEST(SkinTextAttributes, DrawStyleWithPrefix)
{
    const std::tuple<const char*, const char*, int> cases[] = {
        {"draw_style", "points", 0},     {"draw_style", "wireframe", 1}, {"draw_style", "solid", 2},
        {"draw_style", "SOLID", 2},      {"draw_style", "Points", 2},    {"surface.draw_style", "points", 0},
    };
    for (const auto& [name, value, style] : cases)
    {
        // Cuts the 10 characters of "draw_style" off the end and keeps what precedes them:
        // "surface.draw_style" has 18 characters, leaving the 8 of "surface.". For a plain
        // "draw_style" the prefix is empty.
        const std::string prefix = std::string(name).substr(0, std::string(name).size() - std::string("draw_style").size());
        EXPECT_EQ(Detail::ReadDrawStyle(MakeAttributes({{name, value}}), prefix.c_str()), style) << name << "=" << value;
    }
    EXPECT_EQ(Detail::ReadDrawStyle(MakeAttributes({}), ""), 2);
}

// Only "0" and "false" hide a cell; "no" leaves it displayed. Values beyond the bounds are cut: a
// scaling of 500 becomes 100 and a max_width of 70000 becomes 16384. A negative min_height of -9
// ends as -1, the same as no limit at all.
TEST(SkinCellAttributes, DisplayAlignmentScalingAndBoundedLimits)
{
    struct SCase
    {
        std::initializer_list<Attribute> attributes;
        bool displayed;
        int hAlign, vAlign;
        double scaling;
        // -1 means that no limit is set. Width and height are independent: min_width 10 gives {10,
        // -1}.
        Core::C2DSize minSize, maxSize;
        Core::C2DVector offset;
    };
    const SCase cases[] = {
        {{}, true, 1, 1, 1.0, {-1, -1}, {-1, -1}, {0, 0}},
        {{{"display", "0"}}, false, 1, 1, 1.0, {-1, -1}, {-1, -1}, {0, 0}},
        {{{"display", "false"}}, false, 1, 1, 1.0, {-1, -1}, {-1, -1}, {0, 0}},
        {{{"display", "no"}}, true, 1, 1, 1.0, {-1, -1}, {-1, -1}, {0, 0}},
        {{{"internal_h_align", "right"}, {"internal_v_align", "top"}}, true, 2, 0, 1.0, {-1, -1}, {-1, -1}, {0, 0}},
        {{{"internal_h_align", "center"}, {"internal_v_align", "Bottom"}}, true, 1, 1, 1.0, {-1, -1}, {-1, -1}, {0, 0}},
        {{{"scaling", "1.5"}, {"min_width", "10"}, {"max_height", "40"}}, true, 1, 1, 1.5, {10, -1}, {-1, 40}, {0, 0}},
        {{{"h_offset", "-3"}, {"v_offset", "7"}}, true, 1, 1, 1.0, {-1, -1}, {-1, -1}, {-3, 7}},
        {{{"scaling", "500"}, {"max_width", "70000"}, {"min_height", "-9"}},
         true, 1, 1, 100.0, {-1, -1}, {16384, -1}, {0, 0}},
    };
    for (const SCase& cellCase : cases)
    {
        SCOPED_TRACE(cellCase.attributes.size() != 0 ? cellCase.attributes.begin()->first : "(none)");
        // A new cell for each case, so an attribute that is not given shows the default and not
        // the value of the case before.
        Layout::CGroupLayoutCell cell(0, 0, 0, 0, 0, 0);
        Detail::ReadGroupLayoutAttributes(cell, MakeAttributes(cellCase.attributes), nullptr);
        EXPECT_EQ(cell.IsDisplayed(), cellCase.displayed);
        EXPECT_EQ(static_cast<int>(cell.GetInternalHAlign()), cellCase.hAlign);
        EXPECT_EQ(static_cast<int>(cell.GetInternalVAlign()), cellCase.vAlign);
        EXPECT_DOUBLE_EQ(cell.GetScaling(), cellCase.scaling);
        EXPECT_EQ(cell.GetMinSize(), cellCase.minSize);
        EXPECT_EQ(cell.GetMaxSize(), cellCase.maxSize);
        EXPECT_EQ(cell.GetOffset(), cellCase.offset);
    }
}

// "50%" becomes the fraction 0.5. Without the sign, with the sign in the middle ("5%0") or without
// a number ("half%"), the width stays unset. A wrong h_align falls back to 1, while an h_position
// that is no number gives 0.
TEST(SkinCellAttributes, ChildOptionsTakeRelativeSizesOnlyWithATrailingPercent)
{
    struct SCase
    {
        std::initializer_list<Attribute> attributes;
        int hAlign, vAlign;
        double width, height, flex;
        int hPosition;
    };
    // The unset values are read from an untouched object, so the table says "unchanged" without
    // fixing which numbers the class uses for that.
    Layout::CLayoutOptions defaults;
    const double unsetWidth = defaults.GetWidthValue();
    const double unsetHeight = defaults.GetHeightValue();
    const int unsetPosition = defaults.GetHPosition();
    const SCase cases[] = {
        {{{"width", "50%"}}, 1, 1, 0.5, unsetHeight, 0.0, unsetPosition},
        {{{"width", "50"}}, 1, 1, unsetWidth, unsetHeight, 0.0, unsetPosition},
        {{{"width", "5%0"}, {"height", "25%"}}, 1, 1, unsetWidth, 0.25, 0.0, unsetPosition},
        {{{"width", "half%"}}, 1, 1, unsetWidth, unsetHeight, 0.0, unsetPosition},
        {{{"h_align", "right"}, {"v_align", "top"}}, 2, 0, unsetWidth, unsetHeight, 0.0, unsetPosition},
        {{{"h_align", "middle"}}, 1, 1, unsetWidth, unsetHeight, 0.0, unsetPosition},
        {{{"h_position", "12"}, {"flex", "2"}}, 1, 1, unsetWidth, unsetHeight, 2.0, 12},
        {{{"h_position", "left"}}, 1, 1, unsetWidth, unsetHeight, 0.0, 0},
    };
    for (const SCase& optionCase : cases)
    {
        SCOPED_TRACE(optionCase.attributes.begin()->first);
        Layout::CLayoutOptions options;
        Detail::ReadLayoutOptionsAttributes(options, MakeAttributes(optionCase.attributes));
        EXPECT_EQ(static_cast<int>(options.GetHAlign()), optionCase.hAlign);
        EXPECT_EQ(static_cast<int>(options.GetVAlign()), optionCase.vAlign);
        EXPECT_NEAR(options.GetWidthValue(), optionCase.width, 1e-6);
        EXPECT_NEAR(options.GetHeightValue(), optionCase.height, 1e-6);
        EXPECT_DOUBLE_EQ(options.GetFlexValue(), optionCase.flex);
        EXPECT_EQ(options.GetHPosition(), optionCase.hPosition);
    }
}

// The containers read their cell attributes, and each cell the options of its place in the group.
TEST(SkinCellAttributes, ContainersApplyDisplayAndChildOptions)
{
    CSkinHost host(EHost::LightOnly);
    Detail::CSkinBuildState& state = host.mFactory.GetElementsHandler().GetBuildState();
    Layout::CGroupLayoutCell* outer = nullptr;
    Layout::CGroupLayoutCell* column = nullptr;
    Layout::CGroupLayoutCell* row = nullptr;
    // Each WIDGET's end leaves the enclosing ROW and the WIDGET's own group on top of the cell stack.
    host.mParser.mOnEnd = [&](const std::string& name) {
        // Read anew at each call because the stack grows and shrinks with the nesting. The test
        // for fewer than 2 entries must precede the index depth - 2, which would wrap around to a
        // huge unsigned number.
        const std::size_t depth = state.mCells.size();
        if (name != "WIDGET" || depth < 2)
            return;
        // Both calls store the same outer ROW. The order in the skin decides the rest: the first
        // WIDGET sits in the COLUMN and fills column, the second sits in the inner ROW and finds
        // column already set, so it fills row. Swapping the two children in the skin would swap
        // the pointers.
        outer = dynamic_cast<Layout::CGroupLayoutCell*>(state.mCells[depth - 2]);
        (column == nullptr ? column : row) = dynamic_cast<Layout::CGroupLayoutCell*>(state.mCells[depth - 1]);
    };
    ASSERT_TRUE(host.mFactory.LoadFromString("<SKIN><ROW width='200' height='100'>"
                                             "<COLUMN display='false' reflow='true' internal_h_align='left'><WIDGET/></COLUMN>"
                                             "<ROW height='10' width='50%'><WIDGET width='10' height='10'/></ROW>"
                                             "</ROW></SKIN>",
                                             nullptr))
        << host.Log();
    // A null pointer here means that the callback never ran at the expected depth or that the cell
    // was of another class, in which case dynamic_cast returns null. The checks below dereference
    // all three.
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(column->IsDisplayed());
    EXPECT_TRUE(column->IsReflow());
    EXPECT_EQ(static_cast<int>(column->GetInternalHAlign()), 0);
    // The row's width is given only as 50%, so the layout has to run before there is a size to
    // compare: half of the outer 200 is 100. The cells are still alive because the host lives
    // until the end of the test.
    outer->Update();
    EXPECT_EQ(row->GetSize().width, 100);
}

// A container publishes the cell values the skin refers to, and only those.
TEST(SkinCellAttributes, RequiredCellValuesArePublished)
{
    // The ids listed in REQUIRED_OBJECTS decide what the inner ROW 'c' publishes. h_offset is
    // listed and v_offset is not, so of these two siblings only the first may appear in the model.
    CSkinHost host(EHost::LightOnly);
    ASSERT_TRUE(host.mFactory.LoadFromString(
        "<SKIN><REQUIRED_OBJECTS object_ids='c.scaling;c.width;c.h_position;c.h_offset;c.flex;c.spacing;"
        "c.h_margin;c.reflow'/>"
        "<ROW><ROW id='c' scaling='2' h_offset='5' flex='3' spacing='4' max_spacing='50' h_margin.max='20'/></ROW>"
        "</SKIN>",
        nullptr))
        << host.Log();
    const IConstAppObjectsDictionary& objects = host.mSkinUI.mModel.GetObjects();
    struct SCase
    {
        const char* id;
        double value, min, max;
    };
    // Ranges come partly from the skin: max_spacing='50' becomes the upper bound of c.spacing and
    // h_margin.max='20' that of c.h_margin, while their lower bound stays -100. c.width has no
    // attribute and reads 0, with the largest 32-bit int as its maximum.
    const SCase cases[] = {
        {"c.scaling", 2.0, 0.0, 100.0},
        {"c.width", 0.0, 0.0, 2147483647.0},
        // The offset's sub-object starts at 0 whatever the attribute gave.
        {"c.h_offset", 5.0, 0.0, 2147483647.0},
        {"c.flex", 3.0, 0.0, 100.0},
        {"c.spacing", 4.0, -100.0, 50.0},
        {"c.h_margin", 0.0, -100.0, 20.0},
        {"c.reflow", 0.0, 0.0, 1.0},
    };
    for (const SCase& objectCase : cases)
    {
        SCOPED_TRACE(objectCase.id);
        auto* param = FindAppObject<DataModel::ICaptureParam>(objects, objectCase.id, true);
        ASSERT_NE(param, nullptr) << host.Log();
        EXPECT_DOUBLE_EQ(param->GetValue(), objectCase.value);
        EXPECT_DOUBLE_EQ(param->GetInfo().GetMinValue(), objectCase.min);
        EXPECT_DOUBLE_EQ(param->GetInfo().GetMaxValue(), objectCase.max);
    }
    // The 5 from the attribute is the current value only; the default remains 0, so the two must
    // not be taken for one another.
    EXPECT_EQ(FindAppObject<DataModel::IConstCaptureParam>(objects, "c.h_offset", true)->GetInfo().GetDefaultValue(), 0.0);
    EXPECT_NE(FindAppObject<DataModel::IConstCaptureParam>(objects, "c.h_position", true), nullptr);
    EXPECT_EQ(FindAppObject<DataModel::ICaptureParam>(objects, "c.h_position", false), nullptr) << "read only";
    for (const char* notRequired : {"c.v_align", "c.display", "c.layout_type", "c.v_offset"})
        EXPECT_EQ(objects.GetObject(notRequired), nullptr) << notRequired;

    // Writing the width fixes it.
    FindAppObject<DataModel::ICaptureParam>(objects, "c.width", true)->SetValue(30);
    EXPECT_EQ(FindAppObject<DataModel::ICaptureParam>(objects, "c.width", true)->GetValue(), 30.0);
}

// A cell "scaling" that is no number and no formula is reported; the cell keeps scale 1, publishes
// nothing and fails.
TEST(SkinCellAttributes, InvalidScalingFormulaFailsTheCell)
{
    // The skin asks for c.display on purpose. Otherwise its absence at the end would prove
    // nothing, since a value nobody requires is not published anyway.
    CSkinHost host(EHost::LightOnly);
    EXPECT_FALSE(host.mFactory.LoadFromString(
        "<SKIN><REQUIRED_OBJECTS object_ids='c.display'/><ROW id='c' scaling='2*('/></SKIN>", nullptr));
    EXPECT_NE(host.Log().find("' is an invalid formula."), std::string::npos) << host.Log();
    EXPECT_EQ(host.mSkinUI.mModel.GetObjects().GetObject("c.display"), nullptr);
}

// A table takes cells only into a row: one before the first TABLE_ROW is kept by the skin and
// released with it (the leak checker of this build sees any that is not).
TEST(SkinCellAttributes, CellOfATableWithoutRowGoesWithTheSkin)
{
    CSkinHost host(EHost::LightOnly);
    // The misplaced ROW costs only a warning: the load itself succeeds, and the cell is left out
    // of the layout.
    ASSERT_TRUE(host.mFactory.LoadFromString("<SKIN><TABLE><ROW><WIDGET/></ROW></TABLE></SKIN>", nullptr))
        << host.Log();
    EXPECT_NE(host.Log().find("W:ROW: no TABLE_ROW to place it in; it is not laid out"), std::string::npos)
        << host.Log();
    // Unloading explicitly, while the host still exists, allows the registrations to be counted
    // afterwards.
    host.mSkinUI.Unload();
    EXPECT_EQ(host.mSkinUI.RegistrationCount(), 0u);
}

// A sub-object the model refuses (an id given twice) fails the element, and so the load.
TEST(SkinCellAttributes, RefusedSubObjectFailsTheLoad)
{
    // Both elements carry the id 'c', so each of them would publish the required c.display. The
    // ROW comes first and takes the name, and the COLUMN then asks for one already in use.
    CSkinHost host(EHost::LightOnly);
    EXPECT_FALSE(host.mFactory.LoadFromString(
        "<SKIN><REQUIRED_OBJECTS object_ids='c.display'/><ROW id='c'/><COLUMN id='c'/></SKIN>", nullptr))
        << host.Log();
}

/** Pictures in a folder of their own: an opaque 4 × 2 one and one with a transparent half. */
class SkinImageFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name in the path keeps tests apart: several of them write a knob.png, and a
        // knob_mask.png or knob_hover.png from one would change what another loads.
        mFolder = std::filesystem::path(::testing::TempDir()) / (std::string("skin_images_") + test->name());
        // Clears what an interrupted earlier run may have left, since TearDown did not happen
        // then.
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        // Lets the tests name pictures without a path, such as "knob.png".
        mParser.SetRootFilePath(mFolder.c_str());
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    // Paints at most a 4 × 2 area, or 2 × 2 with transparentHalf. A new ARGB32 surface is fully
    // transparent, so its unpainted part stays so: a 6 × 1 picture gets two opaque columns and
    // four transparent ones. RGB24 has no alpha, so an unpainted part, as in a 3 × 5 picture, is
    // black but opaque. The helper returns void because ASSERT_EQ requires that.
    void WritePicture(const char* name, bool transparentHalf, int width = 4, int height = 2)
    {
        cairo_surface_t* surface =
            cairo_image_surface_create(transparentHalf ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 1.0);
        cairo_rectangle(cr, 0, 0, transparentHalf ? 2 : 4, 2);
        cairo_fill(cr);
        cairo_destroy(cr);
        ASSERT_EQ(cairo_surface_write_to_png(surface, (mFolder / name).c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
    }

    // parts holds the base attribute name and, for a state picture, its suffix: {"image",
    // "_hover"} asks for the hover picture of "image".
    Detail::SSkinImage Load(std::initializer_list<Attribute> entries, std::initializer_list<const char*> parts,
                            double scale = 1.0)
    {
        // The loader takes a pointer and a count; the vector provides that array and has to live
        // until the call returns.
        const std::vector<const char*> names(parts);
        return Detail::LoadImageAttribute(mParser, GUI::CResourcesManager::GetInstance().GetGraphicResourcesManager(),
                                          MakeAttributes(entries), names.data(), static_cast<int>(names.size()),
                                          scale);
    }

    std::filesystem::path mFolder;
    // Declared before mParser, which keeps its address: members are built in this order and
    // destroyed in reverse, so the log exists for the parser's whole life.
    CoreUtilities::CMemMessageLog mLog;
    CSkinParser mParser{&mLog};
};

TEST_F(SkinImageFiles, AlphaGivesTheMouseMaskUnlessTheMaskIsOpaque)
{
    // The half-transparent picture has alpha, and a mouse mask comes with it. opaque_mouse_mask
    // only drops the mask; the picture is still loaded. A missing file gives a null image.
    WritePicture("knob.png", true);
    const Detail::SSkinImage plain = Load({{"image", "knob.png"}}, {"image"});
    ASSERT_NE(plain.image, nullptr);
    EXPECT_TRUE(plain.alpha);
    EXPECT_NE(plain.mouseMask, nullptr);
    const Detail::SSkinImage opaque = Load({{"image", "knob.png"}, {"opaque_mouse_mask", "true"}}, {"image"});
    ASSERT_NE(opaque.image, nullptr);
    EXPECT_EQ(opaque.mouseMask, nullptr);
    EXPECT_EQ(Load({{"image", "missing.png"}}, {"image"}).image, nullptr);
}

// The element's scale (1.5 × a cell's 2) times "image_scaling"; an absurd "image_scaling" is bounded.
TEST_F(SkinImageFiles, PicturesAreLoadedAtTheElementScaleTimesImageScaling)
{
    WritePicture("knob.png", false);
    // The picture is 4 wide and the scale passed is 3, so "1" gives 12 and "2" gives 24. "-1"
    // counts as 1, and "1000000" is cut to 100: 4 × 3 × 100 = 1200.
    const std::pair<const char*, int> cases[] = {{"1", 12}, {"2", 24}, {"-1", 12}, {"1000000", 1200}};
    for (const auto& [imageScaling, width] : cases)
    {
        const Detail::SSkinImage image = Load({{"image", "knob.png"}, {"image_scaling", imageScaling}}, {"image"}, 3.0);
        ASSERT_NE(image.image, nullptr) << imageScaling;
        EXPECT_EQ(image.image->GetSize().width, width) << imageScaling;
    }
}

// A PNG keeps its own alpha: its "_mask" file counts only when "ignore_mask_file" is explicitly false.
TEST_F(SkinImageFiles, MaskFileOfAPngOnlyWhenAskedFor)
{
    // The picture is opaque and only the mask file has transparency, so the alpha flag tells
    // whether the mask was used. In the last check ignore_mask_files="true" prevails over
    // ignore_mask_file="false".
    WritePicture("knob.png", false);
    WritePicture("knob_mask.png", true);
    EXPECT_FALSE(Load({{"image", "knob.png"}}, {"image"}).alpha);
    EXPECT_TRUE(Load({{"image", "knob.png"}, {"ignore_mask_file", "false"}}, {"image"}).alpha);
    EXPECT_FALSE(Load({{"image", "knob.png"}, {"ignore_mask_file", "false"}, {"ignore_mask_files", "true"}}, {"image"}).alpha);
}

// A state picture named after the base picture is used when it exists; a missing one is not
// replaced by the base picture.
TEST_F(SkinImageFiles, StatePictureDerivedFromTheBaseName)
{
    // Only the hover file has alpha, so the flag reveals which file was loaded. That is how the
    // last check sees image_hover leading back to knob.png although knob_hover.png exists.
    WritePicture("knob.png", false);
    WritePicture("knob_hover.png", true);
    EXPECT_EQ(Load({{"image", "knob.png"}}, {"image", "_focus"}).image, nullptr);
    const Detail::SSkinImage hover = Load({{"image", "knob.png"}}, {"image", "_hover"});
    ASSERT_NE(hover.image, nullptr);
    EXPECT_TRUE(hover.alpha);
    // An attribute of the state's own name wins.
    EXPECT_FALSE(Load({{"image", "knob.png"}, {"image_hover", "knob.png"}}, {"image", "_hover"}).alpha);
}

// Missing hover and focus pictures leave those slots empty; the drawer fits the pictures it has.
TEST_F(SkinImageFiles, StateImagesFillTheirSlotsAndTheDrawerFitsThem)
{
    // The three pictures have different sizes, which identifies the file in a slot by its size
    // alone. button_pushed.png is found through the base name, while button_off.png does not
    // follow that pattern and is reached only through image_disabled.
    WritePicture("button.png", false);
    WritePicture("button_pushed.png", true, 6, 1);
    WritePicture("button_off.png", false, 3, 5);
    Graphics::CMultiImageDrawer drawer;
    Detail::LoadStateImages(drawer, mParser, GUI::CResourcesManager::GetInstance().GetGraphicResourcesManager(),
                            MakeAttributes({{"image", "button.png"}, {"image_disabled", "button_off.png"}}), 1.0);
    const Graphics::CImageCatalog& catalog = drawer.GetCatalog();
    ASSERT_EQ(catalog.GetCount(), 5);
    // {0, 0} marks a slot that must be empty. The disabled picture goes to slot 0, the base
    // picture to 1 and the pushed one to 4.
    const std::pair<int, Core::C2DSize> slots[] = {
        {0, {3, 5}}, {1, {4, 2}}, {2, {0, 0}}, {3, {0, 0}}, {4, {6, 1}},
    };
    for (const auto& [slot, size] : slots)
    {
        EXPECT_EQ(catalog.GetImage(slot) != nullptr, size.width != 0) << slot;
        if (catalog.GetImage(slot) != nullptr)
        {
            EXPECT_EQ(catalog.GetImageSize(slot), size) << slot;
        }
    }
    EXPECT_TRUE(catalog.IsTransparent(4));
    // The largest width and the largest height are taken separately: 6 comes from the pushed
    // picture and 5 from the disabled one, so no single picture has this size.
    EXPECT_EQ(drawer.GetSize(), Core::C2DSize(6, 5));
}

} // namespace
} // namespace Velmor::AppEngine::Testing
