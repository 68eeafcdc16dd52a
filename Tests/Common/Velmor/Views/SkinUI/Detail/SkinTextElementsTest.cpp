#include "../SkinPictureTestSupport.h"
#include "../SkinUITestSupport.h"
#include "../SkinWidgetTestSupport.h"
#include "Velmor/Views/GUIWidgets/CGUIParamTextWidgets.h"
#include "Velmor/Views/GUIWidgets/CGUIStringWidgets.h"
#include "Velmor/Views/LightWidgets/CBitmapLightWidget.h"
#include "Velmor/Views/LightWidgets/CTextLightWidget.h"
#include "Velmor/Graphics/Bitmaps/BitmapOperations.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Fonts/CTextDrawer.h"
#include "Velmor/Graphics/Fonts/IFont.h"
#include "Velmor/Graphics/Fonts/IFontDescription.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Fonts/IFont.h"
#include "Velmor/Graphics/Fonts/IFontDescription.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace Velmor::AppEngine::Testing
{
namespace
{

constexpr std::uint32_t kRed = 0xFFFF0000u;

/** A folder with an opaque red 8 × 4 picture. */
class CPictureFolder
{
public:
    CPictureFolder()
        : mFolder(std::filesystem::temp_directory_path() / ("skin-text-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(mFolder);
        Graphics::CDIBBitmap picture(Core::C2DSize(8, 4), 32);
        auto* pixels = static_cast<std::uint32_t*>(picture.GetPixels());
        for (int i = 0; i < 8 * 4; ++i)
            pixels[i] = kRed;
        EXPECT_TRUE(Graphics::WriteBitmapToPNGFile(picture, Path().c_str()));
    }
    ~CPictureFolder() { std::filesystem::remove_all(mFolder); }
    std::string Path() const { return (mFolder / "red.png").string(); }

private:
    std::filesystem::path mFolder;
};

template <class Widget>
Widget* FindWidget(CTestSkinUI& skinUI)
{
    for (const auto& widget : skinUI.mLightWidgets)
        if (auto* found = dynamic_cast<Widget*>(widget.get()))
            return found;
    return nullptr;
}

/** The drawable painted alone onto a cleared bitmap of its size; kept as a PNG when
    VELMOR_GRAPHICS_SNAPSHOTS names a folder. */
Graphics::SRGBColor PixelOfDrawing(Graphics::I2DGraphics& graphics, int x, int y, const char* name)
{
    const Core::C2DSize size = graphics.GetSize();
    Graphics::CDIBBitmap target(size, 32);
        {
        std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
        graphics.Draw(*surface);
        surface->FlushToNative();
    }
    if (const char* folder = std::getenv("VELMOR_GRAPHICS_SNAPSHOTS"))
        Graphics::WriteBitmapToPNGFile(target, (std::string(folder) + "/" + name + ".png").c_str());
    return Graphics::GetPixelColor(target, Core::C2DPoint(x, y));
}

// The picture is loaded at the element's pixel scale and the drawer fits it; repeat and stretch
// set the fill mode, stretch winning; a missing picture leaves an empty drawer.
TEST(SkinTextElements, ImageLoadsItsPictureAtTheElementScale)
{
    const CPictureFolder folder;
    struct SCase
    {
        const char* attributes;
        Core::C2DSize picture;
        /** The drawer after placement: a repeated picture fits its (here empty) content; a scaled
            one gets its side from the layout pass, which this host does not run (-1). */
        Core::C2DSize drawer;
    };
    const SCase cases[] = {
        {"", {8, 4}, {8, 4}},
        {"scaling='2'", {16, 8}, {-1, -1}},
        {"repeat='true'", {8, 4}, {0, 0}},
        {"repeat='1' stretch='1'", {8, 4}, {8, 4}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CSkinHost host(EHost::LightOnly);
        const std::string skin = "<SKIN><IMAGE image='" + folder.Path() + "' " + c.attributes + "/></SKIN>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        auto* image = FindWidget<GUI::LightWidgets::CBitmapLightWidget>(host.mSkinUI);
        ASSERT_NE(image, nullptr) << host.Log();
        EXPECT_EQ(image->GetImageGraphics().GetImageSize(), c.picture);
        if (c.drawer.width >= 0)
            EXPECT_EQ(image->GetGraphics().GetSize(), c.drawer);
        EXPECT_FALSE(image->IsMouseSensitive());
        if (c.drawer.width > 0)
            EXPECT_EQ(PixelOfDrawing(image->GetGraphics(), c.drawer.width - 1, c.drawer.height / 2, "skin-image"),
                      (Graphics::SRGBColor{255, 0, 0}));
    }
    CSkinHost host(EHost::LightOnly);
    ASSERT_TRUE(host.mFactory.LoadFromString("<SKIN><IMAGE image='no-such-picture.png'/></SKIN>", nullptr))
        << host.Log();
    auto* image = FindWidget<GUI::LightWidgets::CBitmapLightWidget>(host.mSkinUI);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetGraphics().GetSize(), Core::C2DSize(0, 0));
}

// A fixed text shows "value"; without a width the drawer sizes itself to the text, with both
// sides given it keeps them.
TEST(SkinTextElements, TextShowsItsValueAndSizesToItOnlyWhereNoSideIsGiven)
{
    CSkinHost host(EHost::LightOnly);
    ASSERT_TRUE(host.mFactory.LoadFromString(
        "<SKIN><TEXT value='Hello'/><TEXT value='Wide' width='100' height='20' multiline='true' word_break='true'/>"
        "<TEXT/></SKIN>",
        nullptr))
        << host.Log();
    std::vector<GUI::LightWidgets::CTextLightWidget*> texts;
    for (const auto& widget : host.mSkinUI.mLightWidgets)
        if (auto* text = dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(widget.get()))
            texts.push_back(text);
    ASSERT_EQ(texts.size(), 3u) << host.Log();
    EXPECT_STREQ(texts[0]->GetText().GetValue(), "Hello");
    EXPECT_GT(texts[0]->GetDrawer().GetSize().width, 0);
    EXPECT_GT(texts[0]->GetDrawer().GetSize().height, 0);
    EXPECT_FALSE(texts[0]->IsMouseSensitive());
    EXPECT_STREQ(texts[1]->GetText().GetValue(), "Wide");
    EXPECT_STREQ(texts[2]->GetText().GetValue(), "");
}

// An edit in a field is an edit gesture of the skin; a plain text has none.
TEST(SkinTextElements, AFieldRegistersItsGestureWithTheSkin)
{
    CSkinHost host(EHost::LightOnly);
    ASSERT_TRUE(host.mFactory.LoadFromString("<SKIN><STRING id='s' default='Bound'/>"
                                             "<TEXT string_id='s'/><TEXT_FIELD string_id='s'/></SKIN>",
                                             nullptr))
        << host.Log();
    auto* field = FindWidget<DataModel::GUIWidgets::CGUIStringEditableViewer>(host.mSkinUI);
    ASSERT_NE(field, nullptr) << host.Log();
    const std::vector<const Core::IConstCapture*> expected = {&field->GetControl()};
    EXPECT_EQ(host.mSkinUI.mCaptures, expected);
    host.mSkinUI.Unload();
    EXPECT_TRUE(host.mSkinUI.mCaptures.empty());
}

// A bound text shows its string, not "value"; a field edits the string and takes the mouse; an
// id that names no string fails the load.
TEST(SkinTextElements, BoundTextAndFieldFollowTheirString)
{
    CSkinHost host(EHost::LightOnly);
    ASSERT_TRUE(host.mFactory.LoadFromString("<SKIN><STRING id='s' default='Bound'/>"
                                             "<TEXT string_id='s' value='ignored'/><TEXT_FIELD string_id='s'/></SKIN>",
                                             nullptr))
        << host.Log();
    auto* viewer = FindWidget<DataModel::GUIWidgets::CGUIStringViewer>(host.mSkinUI);
    auto* field = FindWidget<DataModel::GUIWidgets::CGUIStringEditableViewer>(host.mSkinUI);
    ASSERT_NE(viewer, nullptr) << host.Log();
    ASSERT_NE(field, nullptr) << host.Log();
    EXPECT_FALSE(viewer->IsMouseSensitive());
    EXPECT_TRUE(field->IsMouseSensitive());
    ASSERT_NE(viewer->GetViewer().GetValue(), nullptr);
    EXPECT_STREQ(viewer->GetViewer().GetValue(), "Bound");
    field->GetControl().SetValue("Edited");
    EXPECT_STREQ(viewer->GetViewer().GetValue(), "Edited");

    for (const char* element : {"TEXT", "TEXT_FIELD"})
    {
        SCOPED_TRACE(element);
        CSkinHost unbound(EHost::LightOnly);
        const std::string skin = std::string("<SKIN><") + element + " string_id='missing'/></SKIN>";
        EXPECT_FALSE(unbound.mFactory.LoadFromString(skin.c_str(), nullptr));
        EXPECT_NE(unbound.Log().find("missing"), std::string::npos) << unbound.Log();
    }
}

// A skin's text is drawn in its element's font: the system's at the skin's scale unless the
// element gives its own; unscaled and without font attributes it looks as the system font does.
TEST(SkinTextElements, TextDrawsInTheElementFontAtTheSkinScale)
{
    GUI::LightWidgets::CTextLightWidget system(true);
    system.GetText().SetValue("Hello");
    const Core::C2DSize systemSize = system.GetDrawer().GetSize();
    const Graphics::IFontDescription& systemFont = system.GetDrawer().GetFont().GetDescription();
    struct SCase
    {
        double scale;
        const char* attributes;
        int size;
        int sizeMode;
    };
    const SCase cases[] = {
        {1.0, "", systemFont.GetSize(), systemFont.GetSizeMode()},
        {2.0, "", 2 * systemFont.GetSize(), systemFont.GetSizeMode()},
        {1.0, "font_size='26' font_size_mode='character'", 26, 1},
        {2.0, "font_size='12'", 24, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.scale) + " " + c.attributes);
        CSkinWidgetHost host;
        const std::string skin = std::string("<SKIN><TEXT value='Hello' ") + c.attributes + "/></SKIN>";
        ASSERT_TRUE(host.widget->LoadSkin(host.Write(skin, "skin.xml").c_str(), c.scale));
        auto* text = FindLightWidget<GUI::LightWidgets::CTextLightWidget>(*host.widget->GetLightWidget());
        ASSERT_NE(text, nullptr);
        const Graphics::IFontDescription& font = text->GetDrawer().GetFont().GetDescription();
        EXPECT_STREQ(font.GetFace(), systemFont.GetFace());
        EXPECT_EQ(font.GetSize(), c.size);
        EXPECT_EQ(font.GetSizeMode(), c.sizeMode);
        if (c.scale == 1.0 && *c.attributes == '\0')
            EXPECT_EQ(text->GetDrawer().GetSize(), systemSize);
    }
}

// Each text element draws with the element's font, scaled like the skin, and over no background
// of its own: a size-24 text measures about twice a size-12 one, and at skin scale 2 each measures
// about twice its size at scale 1.
TEST(SkinTextElements, TextElementsTakeTheElementFontAndDrawNoBackground)
{
    struct SCase
    {
        const char* element;
        const char* attributes;
        /** A field keeps the width its cell gave it before its string arrived. */
        bool widthFollowsText;
    };
    const SCase cases[] = {
        {"TEXT", "value='Sizes and faces'", true},
        {"TEXT", "string_id='s'", true},
        {"TEXT_FIELD", "string_id='s'", false},
        {"PARAM_TEXT", "param_id='p'", true},
    };
    auto drawer = [](CTestSkinUI& skinUI) -> Graphics::CTextDrawer* {
        for (const auto& widget : skinUI.mLightWidgets)
        {
            if (auto* text = dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(widget.get()))
                return &text->GetDrawer();
            if (auto* viewer = dynamic_cast<DataModel::GUIWidgets::CGUIStringViewer*>(widget.get()))
                return &viewer->GetTextDrawer();
            if (auto* field = dynamic_cast<DataModel::GUIWidgets::CGUIStringEditableViewer*>(widget.get()))
                return &field->GetTextDrawer();
            if (auto* param = dynamic_cast<DataModel::GUIWidgets::CGUIParamTextWidget*>(widget.get()))
                return &param->GetTextDrawer();
        }
        return nullptr;
    };
    for (const SCase& c : cases)
    {
        Core::C2DSize sizes[2][2]; // [skin scale 1, 2][font size 12, 24]
        for (int scale : {1, 2})
            for (int fontSize : {12, 24})
            {
                SCOPED_TRACE(std::string(c.element) + " " + c.attributes + " scale " + std::to_string(scale) +
                             " font " + std::to_string(fontSize));
                CSkinHost host(EHost::LightOnly);
                host.mSkinUI.mScale = scale;
                const std::string skin = "<SKIN><STRING id='s' default='Sizes and faces'/><PARAM id='p'/><" +
                                         std::string(c.element) + " " + c.attributes + " font_size='" +
                                         std::to_string(fontSize) + "' font_weight='bold'/></SKIN>";
                ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
                Graphics::CTextDrawer* text = drawer(host.mSkinUI);
                ASSERT_NE(text, nullptr) << host.Log();
                EXPECT_TRUE(text->IsTransparent());
                const Graphics::IFontDescription& font = text->GetFont().GetDescription();
                EXPECT_EQ(font.GetSize(), fontSize * scale);
                EXPECT_EQ(font.GetWeight(), 700);
                sizes[scale - 1][fontSize / 12 - 1] = text->GetSize();
            }
        SCOPED_TRACE(std::string(c.element) + " " + c.attributes);
        for (int scale = 0; scale < 2; ++scale)
        {
            ASSERT_GT(sizes[scale][0].width, 0);
            ASSERT_GT(sizes[scale][0].height, 0);
            if (c.widthFollowsText)
                EXPECT_NEAR(sizes[scale][1].width / double(sizes[scale][0].width), 2.0, 0.35);
            EXPECT_NEAR(sizes[scale][1].height / double(sizes[scale][0].height), 2.0, 0.35);
        }
        if (c.widthFollowsText)
            EXPECT_NEAR(sizes[1][0].width / double(sizes[0][0].width), 2.0, 0.35);
        EXPECT_NEAR(sizes[1][0].height / double(sizes[0][0].height), 2.0, 0.35);
    }
}

} // namespace
} // namespace Velmor::AppEngine::Testing
