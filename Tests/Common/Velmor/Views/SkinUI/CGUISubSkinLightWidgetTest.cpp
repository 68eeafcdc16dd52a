#include "SkinUITestSupport.h"
#include "SkinWidgetTestSupport.h"
#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Views/SkinUI/CGUISubSkinLightWidget.h"
#include "Velmor/Views/SkinUI/CSubSkinPersistentData.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace Velmor::AppEngine::Testing
{
namespace
{

/** A folder of skin files, removed with the object. */
class CSkinFolder
{
public:
    CSkinFolder() : mFolder(std::filesystem::temp_directory_path() / ("sub-skin-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(mFolder);
    }
    ~CSkinFolder() { std::filesystem::remove_all(mFolder); }
    std::string Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(mFolder / name) << text;
        return Path(name);
    }
    std::string Path(const std::string& name) const { return (mFolder / name).string(); }

private:
    std::filesystem::path mFolder;
};

/** A sub-skin showing one persistent parameter and an object only it has. */
std::string SubSkinText(const char* only)
{
    return std::string("<SKIN><PARAM id='level' max='10' persistent='true'/><PARAM id='") + only +
           "'/><PARAM_TEXT param_id='level'/><PARAM_TEXT param_id='" + only + "'/></SKIN>";
}

/** The enclosing skin: a sub-skin "sub" with the attributes given, its ".src" and ".loaded" shown. */
std::string EnclosingText(const std::string& subSkinAttributes)
{
    return "<SKIN width='120' height='60'><TEXT string_id='sub.src'/><PARAM_TEXT param_id='sub.loaded'/>"
           "<VLML_WIDGET id='sub' persistent='true' " +
           subSkinAttributes + "/></SKIN>";
}

std::string Quoted(const std::string& text)
{
    std::string quoted;
    for (char c : text)
        quoted += c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : c == '\'' ? "&apos;" : std::string(1, c);
    return quoted;
}

CGUISubSkinLightWidget* FindSubSkin(CTestSkinUI& skinUI)
{
    for (const auto& widget : skinUI.mLightWidgets)
        if (auto* found = dynamic_cast<CGUISubSkinLightWidget*>(widget.get()))
            return found;
    return nullptr;
}

template <class I>
I* Find(ISkinModel& model, const char* id)
{
    Runtime::IDynamicObject* object = model.GetObjects().GetObject(id);
    return object != nullptr ? Runtime::QueryInterfaceAs<I>(*object) : nullptr;
}

double Level(CGUISubSkinLightWidget& subSkin)
{
    auto* level = Find<DataModel::ICaptureParam>(subSkin.GetSkinData().GetModel(), "level");
    return level != nullptr ? level->GetValue() : -1;
}

/** An enclosing skin host with a sub-skin loaded from it; the reports stay in the widget. */
struct CLoadedSubSkin
{
    explicit CLoadedSubSkin(const std::string& subSkinAttributes)
    {
        loaded = host.mFactory.LoadFromString(EnclosingText(subSkinAttributes).c_str(), nullptr);
        subSkin = FindSubSkin(host.mSkinUI);
        if (subSkin != nullptr)
            subSkin->SetShowLoadingReport(false);
    }
    CSkinHost host{EHost::LightOnly};
    bool loaded = false;
    CGUISubSkinLightWidget* subSkin = nullptr;
};

// A file source and inline text both load into the sub-skin's own model, not the enclosing one.
TEST(GUISubSkinLightWidget, LoadsFromFileAndFromInlineText)
{
    const CSkinFolder folder;
    const std::string file = folder.Write("a.vlml", SubSkinText("onlyA"));
    for (const std::string& attributes :
         {"src='" + file + "'", "innerVLML='" + Quoted(SubSkinText("onlyA")) + "'"})
    {
        SCOPED_TRACE(attributes);
        CLoadedSubSkin fixture(attributes);
        ASSERT_TRUE(fixture.loaded) << fixture.host.Log();
        ASSERT_NE(fixture.subSkin, nullptr);
        EXPECT_TRUE(fixture.subSkin->IsLoaded());
        EXPECT_TRUE(fixture.subSkin->IsSourceLoaded());
        EXPECT_NE(fixture.subSkin->GetSkinData().GetModel().GetObjects().GetObject("onlyA"), nullptr);
        EXPECT_EQ(fixture.host.mSkinUI.mModel.GetObjects().GetObject("onlyA"), nullptr);
        auto* loadedParam = Find<DataModel::IConstCaptureParam>(fixture.host.mSkinUI.mModel, "sub.loaded");
        ASSERT_NE(loadedParam, nullptr);
        EXPECT_EQ(loadedParam->GetValue(), 1);
        EXPECT_EQ(fixture.subSkin->GetLastReport(), "");
    }
}

// A gesture inside the sub-skin is one of the enclosing skin while the sub-skin is loaded.
TEST(GUISubSkinLightWidget, ItsSkinDataIsACaptureSourceOfTheEnclosingSkinWhileLoaded)
{
    CLoadedSubSkin fixture("innerVLML='" + Quoted(SubSkinText("onlyA")) + "'");
    ASSERT_TRUE(fixture.loaded) << fixture.host.Log();
    ASSERT_NE(fixture.subSkin, nullptr);
    const std::vector<const Core::IConstCapture*> registered = {&fixture.subSkin->GetSkinData()};
    EXPECT_EQ(fixture.host.mSkinUI.mCaptures, registered);
    fixture.subSkin->Unload();
    EXPECT_TRUE(fixture.host.mSkinUI.mCaptures.empty());
}

// The sub-skin's widgets are drawn inside the enclosing skin, in the element's place: a red
// block of the sub-skin centred on the enclosing skin's blue background.
TEST(GUISubSkinLightWidget, DrawsItsContentInsideTheEnclosingSkin)
{
    CSkinWidgetHost host;
    CGUISkinWidget& widget = *host.widget;
    const std::string inner = "<SKIN><WIDGET width='20' height='10' background_color='#FF0000'/></SKIN>";
    const std::string skin = "<SKIN width='40' height='20' background_color='#0000FF'><ROW><VLML_WIDGET innerVLML='" +
                             Quoted(inner) + "'/></ROW></SKIN>";
    ASSERT_TRUE(widget.LoadSkin(host.Write(skin, "skin.xml").c_str(), 1.0));
    ASSERT_TRUE(widget.CreateView({0, 0}));
    auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
    adapter.Redraw();
    cairo_surface_t* picture = adapter.GetBackend().GetBackBuffer(adapter.GetWindow());
    ASSERT_NE(picture, nullptr);
    cairo_surface_flush(picture);
    const auto pixel = [&](int x, int y) {
        const unsigned char* row = cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    };
    EXPECT_EQ(pixel(20, 10), 0xFFFF0000u);
    EXPECT_EQ(pixel(2, 2), 0xFF0000FFu);
    const char* folder = std::getenv("VELMOR_SCREENSHOTS");
    const std::string file = std::string(folder != nullptr ? folder : "/tmp") + "/sub-skin.png";
    EXPECT_EQ(cairo_surface_write_to_png(picture, file.c_str()), CAIRO_STATUS_SUCCESS);
    widget.UnloadSkin();
    widget.DestroyView();
}

// A new ".src" reloads on the GUI thread: the old skin stays until the posted request runs, and
// the persistent values whose ids the new skin has are carried over.
TEST(GUISubSkinLightWidget, SourceChangeReloadsOnTheGUIThreadKeepingValues)
{
    const CSkinFolder folder;
    const std::string a = folder.Write("a.vlml", SubSkinText("onlyA"));
    const std::string b = folder.Write("b.vlml", SubSkinText("onlyB"));
    CLoadedSubSkin fixture("src='" + a + "'");
    ASSERT_TRUE(fixture.loaded) << fixture.host.Log();
    CGUISubSkinLightWidget& subSkin = *fixture.subSkin;
    Find<DataModel::ICaptureParam>(subSkin.GetSkinData().GetModel(), "level")->SetValue(3);

    auto* src = Find<DataModel::ICaptureString>(fixture.host.mSkinUI.mModel, "sub.src");
    ASSERT_NE(src, nullptr);
    src->SetValue(b.c_str());
    EXPECT_STREQ(src->GetValue(), b.c_str());
    EXPECT_NE(subSkin.GetSkinData().GetModel().GetObjects().GetObject("onlyA"), nullptr);
    fixture.host.mInvoker.RunAll();
    EXPECT_EQ(subSkin.GetSkinData().GetModel().GetObjects().GetObject("onlyA"), nullptr);
    EXPECT_NE(subSkin.GetSkinData().GetModel().GetObjects().GetObject("onlyB"), nullptr);
    EXPECT_EQ(Level(subSkin), 3);
    EXPECT_TRUE(subSkin.IsSourceLoaded());
}

// A missing file falls back to the declared "src" without a report; ".src" keeps the missing path.
TEST(GUISubSkinLightWidget, MissingFileFallsBackToTheDeclaredSource)
{
    const CSkinFolder folder;
    const std::string a = folder.Write("a.vlml", SubSkinText("onlyA"));
    CLoadedSubSkin fixture("src='" + a + "'");
    ASSERT_TRUE(fixture.loaded) << fixture.host.Log();
    const std::string missing = folder.Path("missing.vlml");
    Find<DataModel::ICaptureString>(fixture.host.mSkinUI.mModel, "sub.src")->SetValue(missing.c_str());
    fixture.host.mInvoker.RunAll();
    EXPECT_TRUE(fixture.subSkin->IsLoaded());
    EXPECT_NE(fixture.subSkin->GetSkinData().GetModel().GetObjects().GetObject("onlyA"), nullptr);
    EXPECT_STREQ(fixture.subSkin->GetFileSource(), missing.c_str());
    EXPECT_EQ(fixture.subSkin->GetLastReport(), "");
}

// Enabling the load when the invoker refuses the posted request reloads at once, as a change of
// source does: the source already reads new, so dropping the request would leave it unshown.
TEST(GUISubSkinLightWidget, EnablingTheLoadReloadsAtOnceWhenThePostIsRefused)
{
    const CSkinFolder folder;
    const std::string a = folder.Write("a.vlml", SubSkinText("onlyA"));
    const std::string b = folder.Write("b.vlml", SubSkinText("onlyB"));
    CLoadedSubSkin fixture("src='" + a + "'");
    ASSERT_TRUE(fixture.loaded) << fixture.host.Log();
    CGUISubSkinLightWidget& subSkin = *fixture.subSkin;
    subSkin.SetLoadEnabled(false);
    subSkin.SetFileSource(b.c_str());
    EXPECT_NE(subSkin.GetSkinData().GetModel().GetObjects().GetObject("onlyA"), nullptr);
    fixture.host.mInvoker.refusePosts = true;
    subSkin.SetLoadEnabled(true);
    EXPECT_NE(subSkin.GetSkinData().GetModel().GetObjects().GetObject("onlyB"), nullptr);
    EXPECT_TRUE(subSkin.IsSourceLoaded());
}

// A skin that names itself, two that name each other, or a chain deeper than the bound: the
// sub-skin refuses to load with an error in its report instead of recursing without end.
TEST(GUISubSkinLightWidget, NestingIsBounded)
{
    const CSkinFolder folder;
    const auto nest = [&](const std::string& name, const std::string& inner) {
        return folder.Write(name, "<SKIN><PARAM id='p'/><VLML_WIDGET src='" + folder.Path(inner) + "'/></SKIN>");
    };
    nest("self.vlml", "self.vlml");
    nest("a.vlml", "b.vlml");
    nest("b.vlml", "a.vlml");
    for (int i = 0; i < 12; ++i)
        nest("chain" + std::to_string(i) + ".vlml", "chain" + std::to_string(i + 1) + ".vlml");
    folder.Write("chain12.vlml", "<SKIN/>");
    const struct
    {
        const char* first;
        const char* error;
    } cases[] = {
        {"self.vlml", "already being loaded"},
        {"a.vlml", "already being loaded"},
        {"chain0.vlml", "nest deeper than 8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        CLoadedSubSkin fixture("load_enabled='false' src='" + folder.Path(c.first) + "'");
        ASSERT_TRUE(fixture.loaded) << fixture.host.Log();
        fixture.subSkin->SetLoadEnabled(true);
        fixture.host.mInvoker.RunAll();
        EXPECT_FALSE(fixture.subSkin->IsSourceLoaded());
        EXPECT_FALSE(fixture.subSkin->IsLoaded());
        EXPECT_NE(fixture.subSkin->GetLastReport().find(c.error), std::string::npos)
            << fixture.subSkin->GetLastReport();
    }
    // Eight deep loads.
    CLoadedSubSkin fixture("src='" + folder.Path("chain5.vlml") + "'");
    EXPECT_TRUE(fixture.loaded) << fixture.host.Log();
}

// ".persistent_data" carries kind, source and state: written into another sub-skin it loads that
// source with that state; a state restored across a reload keeps the value.
TEST(GUISubSkinLightWidget, PersistentDataCarriesSourceAndState)
{
    const CSkinFolder folder;
    const std::string a = folder.Write("a.vlml", SubSkinText("onlyA"));
    const std::string b = folder.Write("b.vlml", SubSkinText("onlyB"));
    CLoadedSubSkin first("src='" + b + "'");
    ASSERT_TRUE(first.loaded) << first.host.Log();
    Find<DataModel::ICaptureParam>(first.subSkin->GetSkinData().GetModel(), "level")->SetValue(7);
    auto* data = Find<DataModel::ICaptureCustomProperty>(first.host.mSkinUI.mModel, "sub.persistent_data");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> saved(data->GetValue().Clone());

    // Through the stored form, as a preset carries it.
    Serialization::CMemDataObject stored;
    ASSERT_TRUE(saved->SerializeTo(stored));
    char* type = nullptr;
    ASSERT_TRUE(stored.ReadString("srcType", type));
    EXPECT_STREQ(type, "file");
    delete[] type;
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> read(
        Runtime::CreateTypedObject<DataModel::Objects::IDynamicPropertyValue>(CSubSkinPersistentData::ClassId));
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->DeSerializeFrom(stored));

    CLoadedSubSkin second("src='" + a + "'");
    ASSERT_TRUE(second.loaded) << second.host.Log();
    auto* target = Find<DataModel::ICaptureCustomProperty>(second.host.mSkinUI.mModel, "sub.persistent_data");
    ASSERT_NE(target, nullptr);
    target->SetValue(*read);
    second.host.mInvoker.RunAll();
    EXPECT_STREQ(second.subSkin->GetFileSource(), b.c_str());
    EXPECT_NE(second.subSkin->GetSkinData().GetModel().GetObjects().GetObject("onlyB"), nullptr);
    EXPECT_EQ(Level(*second.subSkin), 7);

    // A value of another type leaves the sub-skin as it was.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> foreign(
        DataModel::Objects::CEmptyDynamicPropertyValue().Clone());
    target->SetValue(*foreign);
    second.host.mInvoker.RunAll();
    EXPECT_STREQ(second.subSkin->GetFileSource(), b.c_str());
    EXPECT_EQ(Level(*second.subSkin), 7);
}

// The stored keys: an unknown "srcType" keeps the kind, a missing "src" the source, and a source
// longer than a skin may be is refused with nothing changed.
TEST(SubSkinPersistentData, StoredKeys)
{
    CSubSkinPersistentData data;
    data.Set(CSubSkinPersistentData::kInline, "<SKIN/>");
    Serialization::CMemDataObject stored;
    ASSERT_TRUE(data.SerializeTo(stored));
    char* type = nullptr;
    ASSERT_TRUE(stored.ReadString("srcType", type));
    EXPECT_STREQ(type, "string");
    delete[] type;

    CSubSkinPersistentData read;
    ASSERT_TRUE(read.DeSerializeFrom(stored));
    EXPECT_EQ(read.GetKind(), CSubSkinPersistentData::kInline);
    EXPECT_STREQ(read.GetSource(), "<SKIN/>");

    Serialization::CMemDataObject unknown;
    ASSERT_TRUE(unknown.WriteString("srcType", "url"));
    ASSERT_TRUE(unknown.WriteObject("state", CModelState()));
    EXPECT_FALSE(read.DeSerializeFrom(unknown));
    EXPECT_EQ(read.GetKind(), CSubSkinPersistentData::kInline);
    EXPECT_STREQ(read.GetSource(), "<SKIN/>");

    Serialization::CMemDataObject huge;
    ASSERT_TRUE(huge.WriteString("srcType", "file"));
    ASSERT_TRUE(huge.WriteString("src", std::string(std::size_t(CSkinParser::CLimits().maxFileBytes) + 1, 'x').c_str()));
    ASSERT_TRUE(huge.WriteObject("state", CModelState()));
    EXPECT_FALSE(read.DeSerializeFrom(huge));
    EXPECT_EQ(read.GetKind(), CSubSkinPersistentData::kInline);
    EXPECT_STREQ(read.GetSource(), "<SKIN/>");
}

} // namespace
} // namespace Velmor::AppEngine::Testing
