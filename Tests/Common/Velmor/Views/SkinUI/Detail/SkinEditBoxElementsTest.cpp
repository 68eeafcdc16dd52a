#include "../SkinViewTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Core/Events/INotify.h"
#include "Velmor/Views/GUIWidgets/CGUISysEditBoxes.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

using DataModel::GUIWidgets::CGUISysEditBoxBase;

// A string box above a parameter box, each at its given size; the column centres the narrower.
const char* const kEditBoxSkin = "<SKIN><STRING id='name' default='old'/><PARAM id='gain' min='0' max='20' default='3'/>"
                          "<COLUMN><TEXT_EDIT_BOX string_id='name' width='120' height='20' $typing$/>"
                          "<PARAM_TEXT_EDIT_BOX param_id='gain' width='80' height='20'/></COLUMN></SKIN>";

std::string EditBoxSkin(const char* typing)
{
    std::string skin = kEditBoxSkin;
    skin.replace(skin.find("$typing$"), 8, typing);
    return skin;
}

template <class T>
T* FindEditedObject(CSkinView& view, const char* id)
{
    return FindAppObject<T>(view.host.widget->GetSkinData().GetSkinModel().GetObjects(), id, false);
}

/** The box of the skin's view whose place holds the point. */
CGUISysEditBoxBase* EditBoxAt(CSkinView& view, int x, int y)
{
    GUI::CLightWidget& root = *view.host.widget->GetLightWidget();
    for (int i = 0; i < root.GetChildCount(); ++i)
        if (auto* box = dynamic_cast<CGUISysEditBoxBase*>(root.GetChild(i)))
        {
            const Core::C2DRectangle place = box->GetRectangle();
            if (x >= place.GetX() && x < place.GetX() + place.GetWidth() && y >= place.GetY() &&
                y < place.GetY() + place.GetHeight())
                return box;
        }
    return nullptr;
}

// The boxes take their cells and follow their objects' texts; unloading releases them.
TEST(SkinEditBoxElements, BoxesOpenInTheirCellsWithTheirObjectsTexts)
{
    CSkinView view(EditBoxSkin(""));
    ASSERT_TRUE(view.opened) << view.Log();
    CGUISysEditBoxBase* name = EditBoxAt(view, 5, 5);
    CGUISysEditBoxBase* gain = EditBoxAt(view, 30, 25);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(name->GetRectangle(), Core::C2DRectangle(0, 0, 120, 20));
    EXPECT_EQ(gain->GetRectangle(), Core::C2DRectangle(20, 20, 80, 20));
    EXPECT_EQ(name->GetBox().GetText(), "old");
    EXPECT_NE(gain->GetBox().GetText().find('3'), std::string::npos) << gain->GetBox().GetText();

    // A change of the string elsewhere shows in the box and redraws it.
    class CRedraws final : public Core::TIArgCommand<const Core::C2DRectangle&>
    {
    public:
        void Execute(const Core::C2DRectangle&) override { ++count; }
        int count = 0;
    } counter;
    name->GetGraphics().GetRedrawEvent().AddListener(&counter);
    FindEditedObject<DataModel::ICaptureString>(view, "name")->SetValue("Reel");
    EXPECT_EQ(name->GetBox().GetText(), "Reel");
    EXPECT_GT(counter.count, 0);
    name->GetGraphics().GetRedrawEvent().PurgeListener(&counter);
    view.host.widget->UnloadSkin();
    EXPECT_EQ(view.host.widget->GetSkinData().GetRegisteredCount(), 0u);
}

// Typing into the string box: a click takes the keyboard and selects the text; without
// "change_on_type" the string is written when Enter ends the editing, with it at every key.
// An edit in the parameter box is an edit gesture of the skin.
TEST(SkinEditBoxElements, TheParameterBoxsGestureIsOneOfTheSkin)
{
    CSkinView view(EditBoxSkin(""));
    ASSERT_TRUE(view.opened) << view.Log();
    auto* box = dynamic_cast<DataModel::GUIWidgets::CGUISysParamTextEditBox*>(EditBoxAt(view, 50, 30));
    ASSERT_NE(box, nullptr);
    CGUISkinData& data = view.host.widget->GetSkinData();
    auto& began = dynamic_cast<Core::INotify&>(*box->GetControl().GetBeginCaptureEventProvider());
    auto& ended = dynamic_cast<Core::INotify&>(*box->GetControl().GetEndCaptureEventProvider());
    began.Notify();
    EXPECT_TRUE(data.IsCapturing());
    ended.Notify();
    EXPECT_FALSE(data.IsCapturing());
}

TEST(SkinEditBoxElements, TypingWritesTheStringAtEnterOrAtEveryKey)
{
    struct SCase
    {
        const char* typing;
        const char* afterFirstKey;
    };
    const SCase cases[] = {{"", "old"}, {"change_on_type='true'", "n"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.typing);
        CSkinView view(EditBoxSkin(c.typing));
        ASSERT_TRUE(view.opened) << view.Log();
        auto* name = FindEditedObject<DataModel::ICaptureString>(view, "name");
        ASSERT_NE(name, nullptr);
        view.Click(10, 10);
        view.Type(U"n");
        EXPECT_STREQ(name->GetValue(), c.afterFirstKey);
        view.Type(U"ew");
        view.Key(GUI::Keys::kVirtualKeyEnter, U"\r");
        EXPECT_STREQ(name->GetValue(), "new");
    }
}

// The parameter box reads what is typed through the parameter's own text conversion when the
// editing ends; a text it cannot read leaves the value, and the box shows the value again.
TEST(SkinEditBoxElements, TypingAValueSetsTheParameterThroughItsTextConversion)
{
    struct SCase
    {
        const char32_t* typed;
        double value;
    };
    const SCase cases[] = {{U"12.5", 12.5}, {U"loud", 3.0}};
    for (const SCase& c : cases)
    {
        CSkinView view(EditBoxSkin(""));
        ASSERT_TRUE(view.opened) << view.Log();
        auto* gain = FindEditedObject<DataModel::ICaptureParam>(view, "gain");
        ASSERT_NE(gain, nullptr);
        CGUISysEditBoxBase* box = EditBoxAt(view, 30, 25);
        ASSERT_NE(box, nullptr);
        const std::string shown = box->GetBox().GetText();
        view.Click(30, 30);
        view.Type(c.typed);
        EXPECT_EQ(gain->GetValue(), 3.0) << "nothing is written before the editing ends";
        view.Key(GUI::Keys::kVirtualKeyEnter, U"\r");
        EXPECT_DOUBLE_EQ(gain->GetValue(), c.value);
        if (c.value == 3.0)
            EXPECT_EQ(box->GetBox().GetText(), shown);
    }
}

std::uint32_t ViewPixel(cairo_surface_t* picture, int x, int y)
{
    const unsigned char* row = cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
}

// The text boxes in their colours beside a parameter's text control and a picture written in the
// skin; the view is written to a PNG for a look.
TEST(SkinEditBoxElements, TheViewDrawsTheBoxesInTheirColours)
{
    CSkinView view("<SKIN width='220' height='90' background_color='#E8E4DC' text_color='#202020'>"
                   "<STRING id='name' default='Tape'/><PARAM id='gain' min='0' max='20' default='12.5'/>"
                   "<ROW v_margin='10' h_margin='10' spacing='10'><COLUMN spacing='6'>"
                   "<TEXT_EDIT_BOX string_id='name' width='110' height='22' background_color='#FFF6D8'/>"
                   "<PARAM_TEXT_EDIT_BOX param_id='gain' width='110' height='22' show_edges='false' "
                   "background_color='#D8ECFF' text_color='#103060'/>"
                   "<PARAM_TEXT_CONTROL param_id='gain' width='110' height='20' text_color='#A02020'/></COLUMN>"
                   "<svg width='70' height='70' viewBox='0 0 10 10'><circle cx='5' cy='5' r='4' fill='#2E8B57'/>"
                   "<rect x='3' y='3' width='4' height='4' fill='#F0C020'/></svg></ROW></SKIN>");
    ASSERT_TRUE(view.opened) << view.Log();
    view.Click(60, 20);
    view.Type(U"Reel");
    GUI::CLightWidgetAdapter& adapter = view.Adapter();
    adapter.Redraw();
    cairo_surface_t* picture = adapter.GetBackend().GetBackBuffer(adapter.GetWindow());
    ASSERT_NE(picture, nullptr);
    cairo_surface_flush(picture);
    EXPECT_EQ(ViewPixel(picture, 100, 13), 0xFFF6D8u) << "the string box's field";
    EXPECT_EQ(ViewPixel(picture, 100, 46), 0xD8ECFFu) << "the parameter box's field";
    EXPECT_EQ(ViewPixel(picture, 170, 45), 0xF0C020u) << "the square in the middle of the picture";
    EXPECT_EQ(ViewPixel(picture, 145, 45), 0x2E8B57u) << "the disc around it";

    const char* folder = std::getenv("VELMOR_ARTIFACT_DIR");
    const std::string file =
        (std::filesystem::path(folder != nullptr ? folder : std::filesystem::temp_directory_path().string()) /
         "skin-text-boxes.png")
            .string();
    EXPECT_EQ(cairo_surface_write_to_png(picture, file.c_str()), CAIRO_STATUS_SUCCESS) << file;
}

} // namespace
} // namespace Velmor::AppEngine::Testing
