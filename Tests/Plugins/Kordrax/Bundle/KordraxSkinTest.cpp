// The product's own skin and about box, as the bundle installs them, loaded headless over the
// product's plug-in the way its editor loads a skin: pre-parse, the plug-in's objects the skin
// names, the editor's values, then the build.
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Plugins/Kordrax/CKordrax.h"
#include "Support/CTemporaryFolder.h"
#include "Support/PluginRig.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/FindAppObject.h"
#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/AppEngine/SkinUI/CGUISkinAboutDialog.h"
#include "Velmor/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Velmor/Audio/Plugin/CPackageInfo.h"
#include "Velmor/Audio/Plugin/PluginEntryHooks.h"
#include "Velmor/Audio/Plugin/PluginModelExposure.h"
#include "Velmor/DataModel/GUIWidgets/CGUIImageParamButton.h"
#include "Velmor/DataModel/GUIWidgets/CGUIImageParamMeters.h"
#include "Velmor/DataModel/GUIWidgets/CGUIInvisibleWidgets.h"
#include "Velmor/DataModel/Objects/CAction.h"
#include "Velmor/DataModel/Objects/CCaptureParam.h"
#include "Velmor/DataModel/Objects/CCaptureString.h"
#include "Velmor/DataModel/Objects/CEnumToText.h"
#include "Velmor/DataModel/Objects/CParamValueToText.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/IGUIBackend.h"
#include "Common/Velmor/GUI/BackBufferTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace Velmor::Plugins::Kordrax
{
namespace
{

namespace fs = std::filesystem;
using AppEngine::CGUISkinWidget;

const fs::path kData = KORDRAX_DATA_FOLDER;
constexpr int kInputCount = 93; // "dsp.input0" (Bypass) to "dsp.input92"

/** The loading reports the skin widget showed, one a line: "E:" for a box about errors, "W:" for
    warnings, "I:" for information alone. */
std::string Reports(const Platform::HeadlessGUI::CHeadlessBackend& backend)
{
    std::string text;
    for (const auto& box : backend.GetShownMessageBoxes())
    {
        const bool errors = box.text.rfind("There were errors", 0) == 0;
        const bool warnings = box.text.rfind("There were warnings", 0) == 0;
        text += std::string(errors ? "E: " : warnings ? "W: " : "I: ") + box.text + "\n";
    }
    return text;
}

/** True when no report told of an error or a warning. */
bool Clean(const std::string& reports)
{
    return reports.find("E: ") == std::string::npos && reports.find("W: ") == std::string::npos;
}

/** Where pictures a person looks at go: the artifacts folder of the test run, else the folder given. */
fs::path ArtifactFolder(const fs::path& fallback)
{
    const char* artifacts = std::getenv("VELMOR_ARTIFACT_DIR");
    const fs::path folder = artifacts != nullptr && *artifacts != 0 ? fs::path(artifacts) : fallback;
    fs::create_directories(folder);
    return folder;
}

cairo_surface_t* Paint(CGUISkinWidget& widget)
{
    auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
    adapter.Redraw();
    cairo_surface_t* picture = adapter.GetBackend().GetBackBuffer(adapter.GetWindow());
    cairo_surface_flush(picture);
    return picture;
}

/** Which kind of control a parameter got and the positions it steps through (-1: continuous). */
struct SControl
{
    char kind; // 'k' knob, 's' switch, 'm' menu
    int positions;
};

/** What the controls of the widget tree show: the parameters they are connected to, and the
    film strips of knobs whose frame is not square (a strip cut into the wrong number of frames). */
struct SControls
{
    std::map<const DataModel::ICaptureParam*, SControl> params;
    int knobs = 0;
    int oddKnobs = 0;
};

void CollectControls(GUI::CLightWidget& widget, SControls& controls)
{
    using namespace DataModel::GUIWidgets;
    auto add = [&](DataModel::Controls::CParamControl& control, char kind) {
        if (control.GetParam() != nullptr)
            controls.params[control.GetParam()] = SControl{kind, control.GetPositionsCount()};
    };
    if (auto* knob = dynamic_cast<CGUIInvisibleParamKnob*>(&widget))
        add(knob->GetControl(), 'k');
    else if (auto* strip = dynamic_cast<CGUIImageParamMeter*>(&widget))
    {
        ++controls.knobs;
        if (strip->GetSize().width != strip->GetSize().height || strip->GetSize().width == 0)
            ++controls.oddKnobs;
    }
    else if (auto* button = dynamic_cast<CGUIImageParamButton*>(&widget))
        add(button->GetControl(), 's');
    else if (auto* menu = dynamic_cast<CGUIInvisibleParamDropDownList*>(&widget))
        add(menu->GetControl(), 'm');
    for (int i = 0; i < widget.GetChildCount(); ++i)
        CollectControls(*widget.GetChild(i), controls);
}

/** The knob connected to the parameter, or null. */
DataModel::GUIWidgets::CGUIInvisibleParamKnob* FindKnob(GUI::CLightWidget& widget,
                                                        const DataModel::ICaptureParam* param)
{
    if (auto* knob = dynamic_cast<DataModel::GUIWidgets::CGUIInvisibleParamKnob*>(&widget);
        knob != nullptr && knob->GetControl().GetParam() == param)
        return knob;
    for (int i = 0; i < widget.GetChildCount(); ++i)
        if (auto* found = FindKnob(*widget.GetChild(i), param))
            return found;
    return nullptr;
}

/** The centre of a light widget in its window's pixels. */
Core::C2DPoint Centre(const GUI::CLightWidget& widget)
{
    Core::C2DPoint point(widget.GetSize().width / 2, widget.GetSize().height / 2);
    for (const GUI::CLightWidget* w = &widget; w != nullptr; w = w->GetParent())
        point = Core::C2DPoint(point.x + w->GetPosition().x, point.y + w->GetPosition().y);
    return point;
}

/** The product's plug-in and a skin widget on the headless backend whose GUI thread is the test's. */
class KordraxSkinTest : public ::testing::Test
{
protected:
    KordraxSkinTest()
    {
        PluginsFilters::CKordrax::CConfig config;
        config.channelsCount = 1;
        config.metersEnabled = true; // as the bundle: the meters are its private outputs
        instance = std::make_unique<Velmor::Testing::CPluginInstance>(new PluginsFilters::CKordrax(config), settings);
        // Every message of a load reaches its report, which the headless backend keeps.
        widget.SetShowWarnings(true);
        widget.SetShowInfo(true);
    }
    ~KordraxSkinTest() override
    {
        widget.DestroyView();
        widget.UnloadSkin();
    }

    AppEngine::CSkinModel& Model() { return widget.GetSkinData().GetModel(); }

    /** What the editor publishes to every skin that names it: the preset's name and modified
        flag, the zoom and the named actions, with their infos. */
    void AddEditorValues(const AppEngine::ISkinModelExposure* required)
    {
        using namespace DataModel::Objects;
        auto* name = new CCaptureString("Crunch Lead");
        name->GetInfoObject() = CStringInfo("Preset Name", nullptr, "No Name");
        Model().AddConstString("current_preset.name", name, required, true);
        auto* modified = new CCaptureParam();
        modified->GetInfoObject() =
            CParamInfo(EParamType::Boolean, "Preset Modified", nullptr, nullptr, nullptr, 0.0, 1.0, 0.0);
        modified->SetValue(1.0);
        Model().AddConstParam("current_preset.modified", modified, required, true);
        auto* zoom = new CCaptureParam();
        zoom->GetInfoObject() = CParamInfo(EParamType::Real, "Zoom", "%", nullptr,
                                           new CParamValueToText("%.0f", false, "{value}"), 70.0, 200.0, 100.0);
        zoom->SetValue(100.0);
        Model().AddParam("gui.zoom", zoom, required, true);
        for (const char* action : {"OpenMenu", "OpenPresetsMenu", "DisplayAbout", "Undo", "Redo", "NextPreset",
                                   "PreviousPreset", "LoadPreset", "SavePreset"})
            Model().AddAction(action, new CAction(), required, true);
    }

    /** Loads the file at the zoom as the editor does; true when the skin widget took it. */
    bool Load(const fs::path& path, double zoom)
    {
        const AppEngine::ISkinModelExposure* required = widget.PreParseSkin(path.c_str());
        if (required == nullptr)
            return false;
        Audio::Plugin::ExposePluginToModel(instance->internals->GetConnections(), Model(), required, nullptr, nullptr,
                                           nullptr, nullptr, false);
        AddEditorValues(required);
        return widget.LoadSkin(path.c_str(), zoom) && widget.CreateView({0, 0});
    }

    fs::path WritePicture(const std::string& name)
    {
        const fs::path file = ArtifactFolder(folder.Path()) / name;
        EXPECT_EQ(cairo_surface_write_to_png(Paint(widget), file.c_str()), CAIRO_STATUS_SUCCESS) << file;
        return file;
    }

    Velmor::Testing::CTemporaryFolder folder;
    Velmor::Testing::CStaticSettings settings{folder.Path()};
    std::unique_ptr<Velmor::Testing::CPluginInstance> instance;
    Platform::HeadlessGUI::CHeadlessBackend backend;
    Velmor::Testing::CManualTimerProvider timer;
    Velmor::Testing::CQueuedInvoker invoker;
    CGUISkinWidget widget{backend, nullptr, &invoker, &timer};
};

TEST_F(KordraxSkinTest, TheBundleInstallsTheSkinItsPicturesAndTheAboutBox)
{
    for (const char* file :
         {"Skins/default.xml", "About/about.xml", "Skins/Images/knob_large.png", "Skins/Images/knob_small_bipolar.png",
          "Skins/Images/switch.png", "Skins/Images/meter_tall.png", "Skins/Images/meter_tall_selected.png",
          "Skins/Images/button.png"})
        EXPECT_TRUE(fs::is_regular_file(kData / file)) << file;
}

TEST_F(KordraxSkinTest, TheDefaultSkinLoadsWithoutErrorAndEveryInputHasAControlOfItsKind)
{
    for (const double zoom : {0.7, 1.0, 2.0})
    {
        SCOPED_TRACE(zoom);
        ASSERT_TRUE(Load(kData / "Skins/default.xml", zoom)) << Reports(backend);
        EXPECT_TRUE(Clean(Reports(backend))) << Reports(backend);

        SControls controls;
        CollectControls(*widget.GetLightWidget(), controls);
        EXPECT_GT(controls.knobs, 0);
        // Below zoom 1 a frame's side may round differently from the strip's length over its frames.
        if (zoom >= 1.0)
            EXPECT_EQ(controls.oddKnobs, 0);
        for (int n = 0; n < kInputCount; ++n)
        {
            const std::string id = "dsp.input" + std::to_string(n);
            const auto* param =
                AppEngine::FindAppObject<DataModel::ICaptureParam>(Model().GetObjects(), id.c_str(), false);
            ASSERT_NE(param, nullptr) << id;
            const auto control = controls.params.find(param);
            ASSERT_NE(control, controls.params.end()) << id << " has no control";
            // A switch for an on/off parameter; a step for every value of a whole-number one.
            const auto& info = param->GetInfo();
            if (info.GetType() == DataModel::Objects::EParamType::Boolean)
                EXPECT_EQ(control->second.kind, 's') << id;
            else
                EXPECT_NE(control->second.kind, 's') << id;
            const int steps = info.GetType() == DataModel::Objects::EParamType::Real
                                  ? -1
                                  : static_cast<int>(info.GetMaxValue() - info.GetMinValue()) + 1;
            EXPECT_EQ(control->second.positions, steps) << id << " " << info.GetName();
        }

        // At zoom 1 the panel has its designed width; at 2 every side doubles.
        cairo_surface_t* picture = Paint(widget);
        if (zoom >= 1.0)
            EXPECT_EQ(cairo_image_surface_get_width(picture), static_cast<int>(1145 * zoom));
        WritePicture(zoom == 1.0   ? "kordrax-skin-zoom1.png"
                     : zoom == 2.0 ? "kordrax-skin-zoom2.png"
                                   : "kordrax-skin-zoom0.7.png");
        widget.DestroyView();
        widget.UnloadSkin();
    }
}

TEST_F(KordraxSkinTest, DraggingAKnobOverItsPictureMovesThePluginsParameter)
{
    ASSERT_TRUE(Load(kData / "Skins/default.xml", 1.0)) << Reports(backend);
    const auto* drive = AppEngine::FindAppObject<DataModel::ICaptureParam>(Model().GetObjects(), "dsp.input60", false);
    ASSERT_NE(drive, nullptr);
    auto* knob = FindKnob(*widget.GetLightWidget(), drive);
    ASSERT_NE(knob, nullptr);
    const Core::C2DPoint at = Centre(*knob);

    // Up a pixel at a time with Shift held (fine steps), over the film strip drawn inside the knob.
    using GUI::Private::EBackendInput;
    auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
    auto send = [&](EBackendInput kind, int y, std::uint32_t buttons) {
        GUI::Private::SBackendInput event;
        event.kind = kind;
        event.window = adapter.GetWindow();
        event.x = at.x;
        event.y = y;
        event.button = kind == EBackendInput::kButtonDown || kind == EBackendInput::kButtonUp ? 0 : -1;
        event.buttons = buttons;
        event.modifiers = GUI::Private::kBackendModifierShift;
        backend.Send(event);
    };
    const auto& host = instance->adapters->GetItem(60);
    std::set<double> seen{host.GetValue()};
    send(EBackendInput::kMotion, at.y, 0);
    send(EBackendInput::kButtonDown, at.y, GUI::Private::kBackendButtonLeft);
    for (int dy = 1; dy <= 12; ++dy)
    {
        send(EBackendInput::kMotion, at.y - dy, GUI::Private::kBackendButtonLeft);
        seen.insert(host.GetValue());
    }
    send(EBackendInput::kButtonUp, at.y - 12, 0);
    // The picture lets the mouse through to the knob: every pixel of the drag reached the host.
    EXPECT_EQ(seen.size(), 13u);
    EXPECT_GT(host.GetValue(), host.GetInfo().GetDefaultValue());
}

TEST_F(KordraxSkinTest, TheAboutBoxShowsTheProductsDescription)
{
    // The about window sets these variables before the parse; here they lead a copy of the file,
    // placed beside the skins as the package places it.
    std::ifstream in(kData / "About/about.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string about = text.str();
    const std::size_t root = about.find('>', about.find("<SKIN"));
    ASSERT_NE(root, std::string::npos);
    const auto* info = instance->internals->GetConnections().GetProductInfo();
    ASSERT_NE(info, nullptr);
    std::string variables;
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"SOFTWARE_NAME", info->GetName()},
                                      {"SOFTWARE_VERSION", info->GetVersion()},
                                      {"SOFTWARE_COPYRIGHT", info->GetRightsNotice()},
                                      {"SOFTWARE_COMMENT", info->GetComment()},
                                      {"SKIN_NAME", "Kordrax"},
                                      {"SKIN_AUTHOR", "Tarnwick Audio"},
                                      {"SKIN_ENGINE_VERSION", "1.0"}})
        variables += std::string("<VARIABLE id=\"") + name + "\" value=\"" + value + "\"/>";
    about.insert(root + 1, variables);
    const fs::path package = folder.Path() / fs::path("package");
    fs::create_directories(package / "About");
    fs::create_directory_symlink(kData / "Skins", package / "Skins");
    const fs::path copy = package / "About/about.xml";
    std::ofstream(copy) << about;

    // The about window gives its skin the action that closes it.
    const AppEngine::ISkinModelExposure* required = widget.PreParseSkin(copy.c_str());
    ASSERT_NE(required, nullptr);
    Model().AddAction("CloseWindow", new DataModel::Objects::CAction(), required, true);
    ASSERT_TRUE(widget.LoadSkin(copy.c_str(), 1.0)) << Reports(backend);
    EXPECT_TRUE(Clean(Reports(backend))) << Reports(backend);
    ASSERT_TRUE(widget.CreateView({0, 0}));
    WritePicture("kordrax-about.png");
}

// The about window as the editor shows it: the product's description and the skin's lines reach
// the package's about skin, which loads clean; its "CloseWindow" closes the window.
TEST_F(KordraxSkinTest, TheAboutWindowLoadsThePackagesAboutSkinAndItsCloseActionClosesIt)
{
    GUI::Private::CGUIRunLoop loop{&backend.GetClock()};
    const auto* info = instance->internals->GetConnections().GetProductInfo();
    ASSERT_NE(info, nullptr);
    AppEngine::CGUISkinAboutDialog about(backend, (kData / "About/about.xml").c_str(), 1.0);
    about.GetSkinWidget().SetShowWarnings(true);
    about.SetProductInfo(*info);
    about.SetVariable("SKIN_NAME", "Kordrax");
    about.SetVariable("SKIN_AUTHOR", "Tarnwick Audio");
    about.SetVariable("SKIN_ENGINE_VERSION", "1.0");
    ASSERT_TRUE(about.Create()) << Reports(backend);
    EXPECT_TRUE(Clean(Reports(backend))) << Reports(backend);
    EXPECT_EQ(std::string(about.GetTitle()), std::string("About ") + info->GetName());
    EXPECT_EQ(about.GetSize(), about.GetSkinWidget().GetWidget()->GetSize());
    const fs::path file = ArtifactFolder(folder.Path()) / "kordrax-about-window.png";
    EXPECT_EQ(cairo_surface_write_to_png(Paint(about.GetSkinWidget()), file.c_str()), CAIRO_STATUS_SUCCESS);

    auto* close = AppEngine::FindAppObject<DataModel::Objects::IConstAction>(
        about.GetSkinWidget().GetSkinData().GetSkinModel().GetObjects(), "CloseWindow", false);
    ASSERT_NE(close, nullptr);
    close->Execute();
    loop.RunPending();
    EXPECT_FALSE(about.IsCreated());
}

// A skin someone else made, with a canvas that draws through the graphics library, loads in the
// product as its editor loads skins: the scripting the bundle installs when it loads includes the
// libraries scripts name.
TEST_F(KordraxSkinTest, ASkinCanvasDrawsThroughTheScriptLibrariesTheBundleInstalls)
{
    ASSERT_NE(Audio::Plugin::GetPackageInfo().GetPackageName(), nullptr); // the bundle's hooks are in
    const fs::path skin = folder.Path() / fs::path("canvas.xml");
    std::ofstream(skin) << "<SKIN width='60' height='40' background_color='#000000'><CANVAS width='60' height='40' "
                           "render_script='Vm::Graphics::Context@ c = Vm::Graphics::GetCurrentContext();"
                           " c.source.SetRGB(0, 0, 1); c.path.Rectangle(0, 0, 30, 40); c.FillPath();'/></SKIN>";
    ASSERT_TRUE(Load(skin, 1.0)) << Reports(backend);
    EXPECT_TRUE(Clean(Reports(backend))) << Reports(backend);
    cairo_surface_t* picture = Paint(widget);
    WritePicture("kordrax-skin-canvas.png");
    EXPECT_EQ(GUI::TestSupport::PixelAt(picture, 10, 20), 0xFF0000FFu) << "the left half, blue";
    EXPECT_EQ(GUI::TestSupport::PixelAt(picture, 50, 20), 0xFF000000u) << "the skin's background";
}

} // namespace
} // namespace Velmor::Plugins::Kordrax
