#include "../SkinViewTestSupport.h"
#include "Velmor/AppEngine/FindAppObject.h"
#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/DataModel/GUIWidgets/CGUISysEditBoxes.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <gtest/gtest.h>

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

// The boxes take their cells and show their objects' texts; unloading releases them.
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
    view.host.widget->UnloadSkin();
    EXPECT_EQ(view.host.widget->GetSkinData().GetRegisteredCount(), 0u);
}

// Typing into the string box: a click takes the keyboard and selects the text; without
// "change_on_type" the string is written when Enter ends the editing, with it at every key.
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

} // namespace
} // namespace Velmor::AppEngine::Testing
