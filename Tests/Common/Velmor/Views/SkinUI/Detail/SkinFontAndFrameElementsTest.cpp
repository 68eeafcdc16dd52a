#include "../SkinUITestSupport.h"
#include "../SkinWidgetTestSupport.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageGroupBox.h"
#include "Velmor/Graphics/Fonts/FontHelpers.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

const char* const kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

/** A copy of a system font beside the skin files, so that no one else registers its path. */
std::string CopyFontBeside(const std::string& skinPath, const char* name)
{
    const std::filesystem::path copy = std::filesystem::path(skinPath).parent_path() / name;
    std::filesystem::copy_file(kSystemFont, copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

// A font file two skins load stays registered while either is loaded: the second keeps its font
// when the first unloads, and the file goes with the last.
TEST(SkinFontElements, AFontStaysWhileAnySkinThatLoadedItIsLoaded)
{
    CSkinWidgetHost first, second;
    const std::string skin = "<SKIN><LOAD_FONT file='serif.ttf'/></SKIN>";
    const std::string path = CSkinWidgetHost::Write(skin, "skin.xml");
    const std::string font = CopyFontBeside(path, "serif.ttf");
    ASSERT_FALSE(Graphics::IsFontFileRegistered(font.c_str()));

    ASSERT_TRUE(first.widget->LoadSkin(path.c_str(), 1.0));
    EXPECT_TRUE(Graphics::IsFontFileRegistered(font.c_str()));
    ASSERT_TRUE(second.widget->LoadSkin(path.c_str(), 1.0));
    first.widget->UnloadSkin();
    EXPECT_TRUE(Graphics::IsFontFileRegistered(font.c_str())) << "the second skin keeps its font";
    second.widget->UnloadSkin();
    EXPECT_FALSE(Graphics::IsFontFileRegistered(font.c_str()));
}

// A font that does not register fails the load with the path named, unless "ignore_missing" is
// exactly "true"; without "file" there is nothing to load.
TEST(SkinFontElements, AMissingFontFailsTheLoadUnlessIgnored)
{
    struct SCase
    {
        const char* attributes;
        bool loads;
        const char* message;
    };
    const SCase cases[] = {
        {"file='none.ttf'", false, "E:Could not load font "},
        {"file='none.ttf' ignore_missing='1'", false, "E:Could not load font "},
        {"file='none.ttf' ignore_missing='true'", true, ""},
        {"", false, "E:Cannot load font. \"file\" attribute missing."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CSkinHost host(EHost::LightOnly);
        const std::string skin = std::string("<SKIN><LOAD_FONT ") + c.attributes + "/></SKIN>";
        EXPECT_EQ(host.mFactory.LoadFromString(skin.c_str(), nullptr), c.loads) << host.Log();
        EXPECT_NE(host.Log().find(*c.message != '\0' ? c.message : "I:"), std::string::npos) << host.Log();
        if (c.loads)
            EXPECT_EQ(host.Log().find("E:"), std::string::npos) << host.Log();
        EXPECT_TRUE(host.mSkinUI.mFontFiles.empty());
    }
}

/** A 4 by 3 picture beside the skin file. */
void WriteFramePart(const std::string& skinPath, const char* name)
{
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 3);
    const std::string file = (std::filesystem::path(skinPath).parent_path() / name).string();
    ASSERT_EQ(cairo_surface_write_to_png(part, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(part);
}

// The frame's parts come from "image" and each part's suffix; given both sides the drawer takes
// them at the element's scale.
TEST(SkinFrameElements, AnImageGroupBoxTakesItsPartsAndItsScaledSides)
{
    struct SCase
    {
        const char* attributes;
        Core::C2DSize size;
    };
    const SCase cases[] = {{"width='40' height='30'", {40, 30}}, {"width='40' height='30' scaling='2'", {80, 60}}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CSkinHost host(EHost::LightOnly);
        const std::string skin = std::string("<SKIN><IMAGE_GROUP_BOX image_top_left='corner.png' ") + c.attributes +
                                 "/></SKIN>";
        const std::string path = CSkinWidgetHost::Write(skin, "skin.xml");
        WriteFramePart(path, "corner.png");
        ASSERT_TRUE(host.mFactory.LoadFromFile(path.c_str(), nullptr)) << host.Log();
        ASSERT_EQ(host.mSkinUI.mLightWidgets.size(), 1u);
        auto* box = dynamic_cast<DataModel::GUIWidgets::CGUIImageGroupBox*>(host.mSkinUI.mLightWidgets[0].get());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetBoxGraphics().GetSize(), c.size);
        EXPECT_EQ(box->GetBoxGraphics().GetPartPosition(0), Core::C2DPoint(0, 0));
        EXPECT_GT(box->GetBoxGraphics().GetPartSize(0).width, 0);
    }
}

} // namespace
} // namespace Velmor::AppEngine::Testing
