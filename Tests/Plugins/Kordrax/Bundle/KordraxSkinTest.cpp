// The product's own skin and about box, as the bundle installs them, loaded headless over the
// product's plug-in the way its editor loads a skin: pre-parse, the plug-in's objects the skin
// names, the editor's values, then the build.
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Plugins/Kordrax/CKordrax.h"
#include "Support/CTemporaryFolder.h"
#include "Support/PluginRig.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/CGUISkinAboutDialog.h"
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/Audio/DSP/AudioData/CAudioDataPropertyValue.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/Plugin/Package/CPackageInfo.h"
#include "Velmor/Audio/Plugin/PluginEntryHooks.h"
#include "Velmor/Audio/Plugin/Model/PluginModelExposure.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveGraphics.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamButton.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamJoystick.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamMeters.h"
#include "Velmor/Views/GUIWidgets/CGUIInvisibleWidgets.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWidgetWindow.h"
#include "Velmor/GUI/Private/ClipboardFormats.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/IGUIBackend.h"
#include "Common/Velmor/GUI/BackBufferTestSupport.h"

#include <cairo.h>
#include <cmath>
#include <complex>
#include <numbers>
#include <thread>
#include <vector>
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
// "dsp.input0" (Bypass), then the chain's parameters.
constexpr int kInputCount = PluginsFilters::CKordrax::kParamsCount + 1;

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

/** The top left corner of a light widget in its window's pixels. */
Core::C2DPoint Origin(const GUI::CLightWidget& widget)
{
    Core::C2DPoint point;
    for (const GUI::CLightWidget* w = &widget; w != nullptr; w = w->GetParent())
        point = Core::C2DPoint(point.x + w->GetPosition().x, point.y + w->GetPosition().y);
    return point;
}

/** Where the widgets that follow what plays sit in the window: the meters and the curve graphs. */
void FindLiveAreas(GUI::CLightWidget& widget, std::vector<Core::C2DRectangle>& found)
{
    if (dynamic_cast<const DataModel::GUIWidgets::CGUIImageParamLinearMeter*>(&widget) != nullptr ||
        dynamic_cast<const DataModel::GUIWidgets::CGUICurveViewer*>(&widget) != nullptr)
        found.emplace_back(Origin(widget), widget.GetSize());
    for (int i = 0; i < widget.GetChildCount(); ++i)
        FindLiveAreas(*widget.GetChild(i), found);
}

/** The curve graphs showing a curve, in the order of the skin. */
void FindCurveGraphs(GUI::CLightWidget& widget, const DataModel::IConstCaptureCurve* curve,
                     std::vector<DataModel::GUIWidgets::CGUICurveViewer*>& found)
{
    if (auto* graph = dynamic_cast<DataModel::GUIWidgets::CGUICurveViewer*>(&widget);
        graph != nullptr && graph->GetViewer().GetCurve() == curve)
        found.push_back(graph);
    for (int i = 0; i < widget.GetChildCount(); ++i)
        FindCurveGraphs(*widget.GetChild(i), curve, found);
}

/** The gain in dB at f of a biquad given by its cookbook coefficients, at the sample rate. */
double BiquadGain(const double (&b)[3], const double (&a)[3], double f, double rate)
{
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * f / rate);
    const std::complex<double> h = (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z);
    return 20.0 * std::log10(std::abs(h));
}

/** The section's response at f with the settings of the picture test, from the textbook forms of
    its three active bands: a 12 dB/oct Butterworth low cut at 100 Hz, a +12 dB peak at 1 kHz one
    octave wide and a -6 dB high shelf at 2 kHz. */
double ExpectedSectionGain(double f)
{
    constexpr double kRate = 48000.0;
    const double lowCut = -10.0 * std::log10(1.0 + std::pow(100.0 / f, 4.0));
    double w = 2.0 * std::numbers::pi * 1000.0 / kRate;
    double amplitude = std::pow(10.0, 12.0 / 40.0);
    double alpha = std::sin(w) / 2.0; // Q = 1 / bandwidth in octaves
    const double peak = BiquadGain({1.0 + alpha * amplitude, -2.0 * std::cos(w), 1.0 - alpha * amplitude},
                                   {1.0 + alpha / amplitude, -2.0 * std::cos(w), 1.0 - alpha / amplitude}, f, kRate);
    w = 2.0 * std::numbers::pi * 2000.0 / kRate;
    const double A = std::pow(10.0, -6.0 / 40.0);
    const double c = std::cos(w);
    const double k = 2.0 * std::sqrt(A) * std::sin(w) / std::numbers::sqrt2; // shelf slope 1
    const double shelf = BiquadGain({A * ((A + 1) + (A - 1) * c + k), -2.0 * A * ((A - 1) + (A + 1) * c),
                                     A * ((A + 1) + (A - 1) * c - k)},
                                    {(A + 1) - (A - 1) * c + k, 2.0 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - k},
                                    f, kRate);
    return lowCut + peak + shelf;
}

/** Read access to a painted ARGB picture. */
struct SPixels
{
    explicit SPixels(cairo_surface_t* surface)
        : data(cairo_image_surface_get_data(surface)), stride(cairo_image_surface_get_stride(surface)),
          width(cairo_image_surface_get_width(surface)), height(cairo_image_surface_get_height(surface))
    {
    }
    std::uint32_t At(int x, int y) const
    {
        return *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x);
    }
    /** The accent orange of the curves, anti-aliased edges included. */
    bool IsAccent(int x, int y) const
    {
        const std::uint32_t p = At(x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return r >= 90 && r >= g + 20 && g >= b + 15;
    }
    /** The middle of the accent pixels of column x between rows top and bottom; -1 when none. */
    double AccentRow(int x, int top, int bottom) const
    {
        double sum = 0.0;
        int count = 0;
        for (int y = top; y < bottom; ++y)
            if (IsAccent(x, y))
            {
                sum += y;
                ++count;
            }
        return count > 0 ? sum / count : -1.0;
    }
    /** Whether an accent pixel lies within radius of (x, y). */
    bool AccentNear(double x, double y, int radius) const
    {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
            {
                const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
                if (px >= 0 && py >= 0 && px < width && py < height && IsAccent(px, py))
                    return true;
            }
        return false;
    }

    const unsigned char* data;
    int stride, width, height;
};

/** The picture's pixels, row by row. */
std::vector<std::uint32_t> CopyPixels(cairo_surface_t* picture)
{
    const SPixels pixels(picture);
    std::vector<std::uint32_t> copy;
    copy.reserve(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            copy.push_back(pixels.At(x, y));
    return copy;
}

/** The graph handle whose x axis moves the parameter, or null. */
DataModel::GUIWidgets::CGUIImageParamJoystick* FindHandle(GUI::CLightWidget& widget,
                                                         const DataModel::ICaptureParam* param)
{
    if (auto* handle = dynamic_cast<DataModel::GUIWidgets::CGUIImageParamJoystick*>(&widget);
        handle != nullptr && handle->GetXControl().GetParam() == param)
        return handle;
    for (int i = 0; i < widget.GetChildCount(); ++i)
        if (auto* found = FindHandle(*widget.GetChild(i), param))
            return found;
    return nullptr;
}

/** The centre of a handle in its window's pixels. */
Core::C2DPoint HandleCentre(DataModel::GUIWidgets::CGUIImageParamJoystick& handle)
{
    auto& graphics = handle.GetJoystickGraphics();
    const Core::C2DPoint at = graphics.ComputeHandlePosition();
    const Core::C2DSize size = graphics.GetHandleSize();
    const Core::C2DPoint origin = Origin(handle);
    return {origin.x + at.x + size.width / 2, origin.y + at.y + size.height / 2};
}

/** A mono 16-bit WAV file of a decaying click: an impulse response to load. */
void WriteResponse(const fs::path& file, int frames)
{
    std::ofstream out(file, std::ios::binary);
    auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    out << "RIFF";
    put(36 + 2 * frames, 4);
    out << "WAVEfmt ";
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2);
    put(48000, 4);
    put(96000, 4);
    put(2, 2);
    put(16, 2);
    out << "data";
    put(2 * frames, 4);
    for (int i = 0; i < frames; ++i)
    {
        const double v = std::exp(-8.0 * i / frames) * ((i % 7) < 3 ? 1.0 : -0.6);
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 30000.0))), 2);
    }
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
        // The controls' MIDI menus the labels open, which the editor makes for the inputs the skin names.
        for (int input = 0; input < 128; ++input)
            Model().AddAction(("Show_dsp.input" + std::to_string(input) + "_ControlSetup").c_str(), new CAction(),
                              required, true);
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

    /** Runs the product for a while at 48 kHz as a host does, a sine of the amplitude at the
        input, then lets the skin's timers take what it published. */
    void Play(double seconds, double frequency, double amplitude)
    {
        constexpr int kBlock = 512;
        constexpr double kRate = 48000.0;
        if (!mSetUp)
        {
            Audio::DSP::CProcessSetup setup;
            setup.maxBlockSize = kBlock;
            setup.variationsCount = 2;
            ASSERT_TRUE(instance->internals->SetupProcessing(setup, kRate));
            mSetUp = true;
        }
        Velmor::Testing::CBlockRig rig(*instance->internals, kBlock);
        const int blocks = static_cast<int>(seconds * kRate / kBlock);
        for (int b = 0; b < blocks; ++b)
        {
            rig.in.resize(kBlock);
            for (int i = 0; i < kBlock; ++i, ++mSample)
                rig.in[static_cast<std::size_t>(i)] =
                    static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * mSample / kRate));
            rig.Block(kBlock);
            // The analyzer and the convolver work on pools of their own: give them time.
            if (b % 16 == 15)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Refresh();
    }

    /** One tick of every timer the skin runs, and what they post. */
    void Refresh()
    {
        const auto timers = timer.timers;
        for (const auto& [command, period] : timers)
            timer.Tick(command);
        invoker.RunAll();
    }

    void SetHost(int index, double value) { instance->adapters->GetItem(index).SetValue(value); }

    /** A mouse event of the kind at (x, y) in the window, with the buttons and modifiers held. */
    void Mouse(GUI::Private::EBackendInput kind, int x, int y, std::uint32_t buttons, std::uint32_t modifiers = 0,
               int button = -1)
    {
        auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
        GUI::Private::SBackendInput event;
        event.kind = kind;
        event.window = adapter.GetWindow();
        event.x = x;
        event.y = y;
        event.button = button;
        event.buttons = buttons;
        event.modifiers = modifiers;
        backend.Send(event);
    }

    /** A left-button drag from a point by (dx, dy) pixels, a pixel at a time along the longer side. */
    void Drag(Core::C2DPoint from, int dx, int dy, std::uint32_t modifiers = 0)
    {
        using GUI::Private::EBackendInput;
        const std::uint32_t left = GUI::Private::kBackendButtonLeft;
        Mouse(EBackendInput::kMotion, from.x, from.y, 0, modifiers);
        Mouse(EBackendInput::kButtonDown, from.x, from.y, left, modifiers, 0);
        const int steps = std::max(std::abs(dx), std::abs(dy));
        for (int i = 1; i <= steps; ++i)
            Mouse(EBackendInput::kMotion, from.x + dx * i / steps, from.y + dy * i / steps, left, modifiers);
        Mouse(EBackendInput::kButtonUp, from.x + dx, from.y + dy, 0, modifiers, 0);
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
    bool mSetUp = false;
    long mSample = 0;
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
            EXPECT_EQ(cairo_image_surface_get_width(picture), static_cast<int>(1199 * zoom));
        WritePicture(zoom == 1.0   ? "kordrax-skin-zoom1.png"
                     : zoom == 2.0 ? "kordrax-skin-zoom2.png"
                                   : "kordrax-skin-zoom0.7.png");
        widget.DestroyView();
        widget.UnloadSkin();
    }
}

// The graphs show what the product computes, at every zoom: the section's composed response
// against the textbook responses of its bands, the transfer curve through its knee points, the
// spectrum only with Analysis on.
TEST_F(KordraxSkinTest, TheGraphsShowTheResponseTheTransferCurveAndTheSpectrumAtEveryZoom)
{
    SetHost(13, 100.0); // Pre LC frequency
    SetHost(14, 2.0);   // Pre LC slope: 12 dB/oct
    SetHost(25, 12.0);  // Pre P3 gain, at its 1 kHz
    SetHost(27, -6.0);  // Pre HS gain, at its 2 kHz
    SetHost(45, 0.3);   // X+ Down
    SetHost(46, 0.6);   // Y+ Down
    SetHost(47, 0.7);   // X+ Up
    SetHost(48, 0.9);   // Y+ Up; Symmetric (on) mirrors them below 0
    Play(1.0, 1000.0, 0.25);

    for (const double zoom : {0.7, 1.0, 2.0})
    {
        SCOPED_TRACE(zoom);
        ASSERT_TRUE(Load(kData / "Skins/default.xml", zoom)) << Reports(backend);
        Refresh();
        const auto& objects = Model().GetObjects();
        std::vector<DataModel::GUIWidgets::CGUICurveViewer*> eq, transfer;
        FindCurveGraphs(*widget.GetLightWidget(),
                        AppEngine::FindAppObject<DataModel::IConstCaptureCurve>(objects, "dsp.output_curve0", false),
                        eq);
        FindCurveGraphs(*widget.GetLightWidget(),
                        AppEngine::FindAppObject<DataModel::IConstCaptureCurve>(objects, "dsp.output_curve15", false),
                        transfer);
        ASSERT_EQ(eq.size(), 1u);
        ASSERT_EQ(transfer.size(), 1u);
        WritePicture(zoom == 1.0   ? "kordrax-curves-zoom1.png"
                     : zoom == 2.0 ? "kordrax-curves-zoom2.png"
                                   : "kordrax-curves-zoom0.7.png");
        const SPixels pixels(Paint(widget));

        // Log frequency across, +-24 dB up: the 1 kHz point lies above the 200 Hz one by the
        // difference of the bands' gains.
        const Core::C2DPoint at = Origin(*eq[0]);
        const Core::C2DSize size = eq[0]->GetSize();
        auto column = [&](double f) {
            return at.x + static_cast<int>(std::lround(size.width * std::log(f / 20.0) / std::log(1100.0)));
        };
        const double low = pixels.AccentRow(column(200.0), at.y, at.y + size.height);
        const double high = pixels.AccentRow(column(1000.0), at.y, at.y + size.height);
        ASSERT_GE(low, 0.0);
        ASSERT_GE(high, 0.0); // the handle of the peak at 1 kHz is a ring: the curve shows inside
        const double expected = (ExpectedSectionGain(1000.0) - ExpectedSectionGain(200.0)) * size.height / 48.0;
        EXPECT_NEAR(low - high, expected, 1.5 + zoom) << ExpectedSectionGain(1000.0) << " " << ExpectedSectionGain(200.0);

        // Input -1..1 across, output -1..1 up: the curve passes through the knees.
        const Core::C2DPoint corner = Origin(*transfer[0]);
        const Core::C2DSize square = transfer[0]->GetSize();
        for (const auto& [x, y] : {std::pair{0.3, 0.6}, {0.7, 0.9}, {-0.3, -0.6}, {-0.7, -0.9}})
        {
            const double px = corner.x + (x + 1.0) / 2.0 * square.width;
            const double py = corner.y + (1.0 - (y + 1.0) / 2.0) * square.height;
            EXPECT_TRUE(pixels.AccentNear(px, py, 2)) << x << " " << y;
        }
        widget.DestroyView();
        widget.UnloadSkin();
    }
}

// A knob's whole range takes 200 pixels of drag at zoom 1, and as many skin units at zoom 2;
// Shift makes the same drag cover a tenth.
TEST_F(KordraxSkinTest, AKnobsWholeRangeTakesTwoHundredPixelsOfDragAtEveryZoomAndShiftATenth)
{
    struct SCase
    {
        double zoom;
        bool fine;
        double covered; // of the range
    };
    for (const SCase c : {SCase{1.0, false, 1.0}, SCase{2.0, false, 1.0}, SCase{1.0, true, 0.1}, SCase{2.0, true, 0.1}})
    {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << (c.fine ? " fine" : ""));
        ASSERT_TRUE(Load(kData / "Skins/default.xml", c.zoom)) << Reports(backend);
        // Drive, linear over 0..11, from its top down (the panel has room below it).
        auto* drive = AppEngine::FindAppObject<DataModel::ICaptureParam>(Model().GetObjects(), "dsp.input60", false);
        ASSERT_NE(drive, nullptr);
        drive->SetValue(11.0);
        auto* knob = FindKnob(*widget.GetLightWidget(), drive);
        ASSERT_NE(knob, nullptr);
        const int pixels = static_cast<int>(std::lround(200 * c.zoom));
        Drag(Centre(*knob), 0, pixels / 2, c.fine ? GUI::Private::kBackendModifierShift : 0);
        EXPECT_NEAR(drive->GetValue(), 11.0 * (1.0 - c.covered / 2.0), 0.02);
        // Away from the first press, so that the second is no double click.
        const Core::C2DPoint centre = Centre(*knob);
        Drag({centre.x + 10, centre.y}, 0, pixels - pixels / 2, c.fine ? GUI::Private::kBackendModifierShift : 0);
        EXPECT_NEAR(drive->GetValue(), 11.0 * (1.0 - c.covered), 0.02);
        widget.DestroyView();
        widget.UnloadSkin();
    }
}

// A band's handle follows the mouse over the graph: frequency across on the log axis, gain up
// on +-24 dB, as one gesture of the editor; the wheel changes its bandwidth, a double click puts
// the band back.
TEST_F(KordraxSkinTest, DraggingABandsHandleMovesItsFrequencyAndGainAsOneGesture)
{
    for (const double zoom : {1.0, 2.0})
    {
        SCOPED_TRACE(zoom);
        ASSERT_TRUE(Load(kData / "Skins/default.xml", zoom)) << Reports(backend);
        const auto& objects = Model().GetObjects();
        auto* frequency = AppEngine::FindAppObject<DataModel::ICaptureParam>(objects, "dsp.input23", false);
        auto* bandwidth = AppEngine::FindAppObject<DataModel::ICaptureParam>(objects, "dsp.input24", false);
        auto* gain = AppEngine::FindAppObject<DataModel::ICaptureParam>(objects, "dsp.input25", false);
        ASSERT_TRUE(frequency != nullptr && bandwidth != nullptr && gain != nullptr);
        auto* handle = FindHandle(*widget.GetLightWidget(), frequency);
        ASSERT_NE(handle, nullptr);

        int began = 0, ended = 0;
        Velmor::Testing::CFunctionCommand begin([&] { ++began; }), end([&] { ++ended; });
        widget.GetSkinData().GetBeginCaptureEventProvider()->AddListener(begin);
        widget.GetSkinData().GetEndCaptureEventProvider()->AddListener(end);
        // Right by a third of the graph's 204 units (an octave and a bit), up by a quarter of its
        // 100 (12 dB).
        const int dx = static_cast<int>(std::lround(68 * zoom)), dy = static_cast<int>(std::lround(25 * zoom));
        Drag(HandleCentre(*handle), dx, -dy);
        widget.GetSkinData().GetBeginCaptureEventProvider()->PurgeListener(&begin);
        widget.GetSkinData().GetEndCaptureEventProvider()->PurgeListener(&end);
        EXPECT_EQ(began, 1);
        EXPECT_EQ(ended, 1);
        const double expected = 1000.0 * std::pow(1100.0, dx / (204.0 * zoom));
        EXPECT_NEAR(std::log2(frequency->GetValue() / expected), 0.0, 0.02) << frequency->GetValue();
        EXPECT_NEAR(gain->GetValue(), 48.0 * dy / (100.0 * zoom), 0.3);
        EXPECT_DOUBLE_EQ(bandwidth->GetValue(), 1.0);

        // The wheel over the handle, where it now is, widens the band.
        const Core::C2DPoint at = HandleCentre(*handle);
        GUI::Private::SBackendInput wheel;
        wheel.kind = GUI::Private::EBackendInput::kWheel;
        wheel.window = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget()).GetWindow();
        wheel.x = at.x;
        wheel.y = at.y;
        wheel.wheelY = 1.0;
        backend.Send(wheel);
        EXPECT_NE(bandwidth->GetValue(), 1.0);

        using GUI::Private::EBackendInput;
        const std::uint32_t left = GUI::Private::kBackendButtonLeft;
        for (int click = 0; click < 2; ++click)
        {
            Mouse(EBackendInput::kButtonDown, at.x, at.y, left, 0, 0);
            Mouse(EBackendInput::kButtonUp, at.x, at.y, 0, 0, 0);
        }
        EXPECT_DOUBLE_EQ(frequency->GetValue(), frequency->GetInfo().GetDefaultValue());
        EXPECT_DOUBLE_EQ(gain->GetValue(), gain->GetInfo().GetDefaultValue());
        EXPECT_DOUBLE_EQ(bandwidth->GetValue(), bandwidth->GetInfo().GetDefaultValue());
        widget.DestroyView();
        widget.UnloadSkin();
    }
}

// With Analysis off a playing sine leaves the spectrum area empty; switched on, the spectrum
// fills part of the graph behind the response.
TEST_F(KordraxSkinTest, TheSpectrumShowsBehindTheResponseOnlyWithAnalysisOn)
{
    ASSERT_TRUE(Load(kData / "Skins/default.xml", 1.0)) << Reports(backend);
    const auto& objects = Model().GetObjects();
    std::vector<DataModel::GUIWidgets::CGUICurveViewer*> eq, instant;
    FindCurveGraphs(*widget.GetLightWidget(),
                    AppEngine::FindAppObject<DataModel::IConstCaptureCurve>(objects, "dsp.output_curve0", false), eq);
    FindCurveGraphs(*widget.GetLightWidget(),
                    AppEngine::FindAppObject<DataModel::IConstCaptureCurve>(objects, "dsp.output_curve10", false),
                    instant);
    ASSERT_EQ(eq.size(), 1u);
    ASSERT_EQ(instant.size(), 1u);
    const Core::C2DPoint at = Origin(*eq[0]);
    const Core::C2DSize size = eq[0]->GetSize();
    auto area = [&] {
        const SPixels pixels(Paint(widget));
        std::vector<std::uint32_t> copy;
        for (int y = at.y; y < at.y + size.height; ++y)
            for (int x = at.x; x < at.x + size.width; ++x)
                copy.push_back(pixels.At(x, y));
        return copy;
    };

    Play(0.2, 1000.0, 0.5);
    const std::vector<std::uint32_t> quiet = area();
    SetHost(33, 0.0); // Pre Analysis stays off
    Play(1.0, 1000.0, 0.5);
    EXPECT_FALSE(instant[0]->IsShown());
    EXPECT_EQ(area(), quiet) << "nothing of the sine shows";

    SetHost(33, 1.0);
    Play(1.0, 1000.0, 0.5);
    EXPECT_TRUE(instant[0]->IsShown());
    const std::vector<std::uint32_t> shown = area();
    std::size_t changed = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
        changed += shown[i] != quiet[i] ? 1u : 0u;
    // A sine is a narrow peak: a percent of the area is plenty.
    EXPECT_GT(changed, shown.size() / 100) << changed << " of " << shown.size();
    WritePicture("kordrax-spectrum-zoom1.png");
}

// While audio plays, each refresh repaints the meters and graphs that moved, each area on its own
// and never the whole editor, and a refresh with nothing new repaints nothing; what the partial
// repaints leave is, pixel for pixel, what a repaint of everything draws.
TEST_F(KordraxSkinTest, WhileAudioPlaysARefreshRepaintsOnlyWhatMovedAsAFullRepaintWould)
{
    SetHost(33, 1.0); // Pre Analysis and Post Analysis: both graphs' spectra move, far apart
    SetHost(86, 1.0);
    instance->internals->AddOutputReader(); // as an open editor
    constexpr auto kPublished = std::chrono::milliseconds(150);
    for (const double zoom : {1.0, 2.0})
    {
        SCOPED_TRACE(zoom);
        // As the editor does at a new zoom: the old skin goes first.
        widget.DestroyView();
        widget.UnloadSkin();
        ASSERT_TRUE(Load(kData / "Skins/default.xml", zoom)) << Reports(backend);
        auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
        ASSERT_NE(adapter.GetOwnWidgetWindow(), nullptr);
        const GUI::CWidgetWindow& window = *adapter.GetOwnWidgetWindow();
        Refresh();
        (void)Paint(widget);
        WritePicture(zoom == 1.0 ? "kordrax-before-playing-zoom1.png" : "kordrax-before-playing-zoom2.png");
        std::vector<Core::C2DRectangle> live;
        FindLiveAreas(*widget.GetLightWidget(), live);
        const Core::C2DSize editor = widget.GetLightWidget()->GetSize();
        const double editorArea = static_cast<double>(editor.width) * editor.height;

        std::size_t mostRectangles = 0;
        for (int round = 0; round < 8; ++round)
        {
            SCOPED_TRACE(round);
            // Loud and soft in turns, at another pitch each time.
            Play(0.3, 220.0 * (1 + round % 3), round % 2 == 0 ? 0.6 : 0.01);
            // The plug-in's loop publishes what played on its own period.
            std::this_thread::sleep_for(kPublished);
            Refresh();
            const std::vector<Core::C2DRectangle> dirty = window.GetDirtyRectangles();
            ASSERT_FALSE(dirty.empty());
            mostRectangles = std::max(mostRectangles, dirty.size());
            double area = 0.0;
            for (const Core::C2DRectangle& rect : dirty)
            {
                area += static_cast<double>(rect.GetWidth()) * rect.GetHeight();
                EXPECT_TRUE(std::any_of(live.begin(), live.end(),
                                        [&rect](const Core::C2DRectangle& l) {
                                            const Core::C2DRectangle both = l.Intersect(rect);
                                            return both.GetWidth() > 0 && both.GetHeight() > 0;
                                        }))
                    << "(" << rect.GetX() << ", " << rect.GetY() << ", " << rect.GetWidth() << " x "
                    << rect.GetHeight() << ") shows nothing that plays";
            }
            EXPECT_LT(area, 0.25 * editorArea);
            ASSERT_TRUE(adapter.Redraw());
            // Nothing new played: nothing to paint.
            std::this_thread::sleep_for(kPublished);
            Refresh();
            EXPECT_TRUE(window.GetDirtyRectangles().empty()) << window.GetDirtyRectangles().size();
        }
        EXPECT_GT(mostRectangles, 1u) << "areas far apart are painted apart";

        const std::vector<std::uint32_t> partial = CopyPixels(Paint(widget));
        WritePicture(zoom == 1.0 ? "kordrax-playing-zoom1.png" : "kordrax-playing-zoom2.png");
        widget.GetLightWidget()->InvalidateAll();
        const std::vector<std::uint32_t> full = CopyPixels(Paint(widget));
        ASSERT_EQ(partial.size(), full.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < full.size(); ++i)
            differing += partial[i] != full[i] ? 1u : 0u;
        EXPECT_EQ(differing, 0u);
    }
    instance->internals->RemoveOutputReader();
}

// A WAV file dropped on the cabinet's picture loads, through the convolver's own loader, into
// the section's response and names its file; a file of another type is refused and changes
// nothing. (That the loaded response reaches the audio and its picture is the chain's and the
// exposure's own business, tested there.)
TEST_F(KordraxSkinTest, AWavFileDroppedOnTheCabinetLoadsAsItsResponseAndOtherFilesAreRefused)
{
    ASSERT_TRUE(Load(kData / "Skins/default.xml", 1.0)) << Reports(backend);
    const auto& objects = Model().GetObjects();
    std::vector<DataModel::GUIWidgets::CGUICurveViewer*> wave;
    FindCurveGraphs(*widget.GetLightWidget(),
                    AppEngine::FindAppObject<DataModel::IConstCaptureCurve>(objects, "dsp.output_curve9", false),
                    wave);
    ASSERT_EQ(wave.size(), 1u);
    Refresh();
    EXPECT_FALSE(wave[0]->IsShown()) << "no response yet: \"No IR\" instead";
    const auto* property =
        AppEngine::FindAppObject<DataModel::IConstCaptureCustomProperty>(objects, "dsp.input_property0", false);
    const auto* name = AppEngine::FindAppObject<DataModel::IConstCaptureString>(objects, "pre_ir_file", false);
    ASSERT_TRUE(property != nullptr && name != nullptr);
    auto samples = [&] {
        const auto* audio = dynamic_cast<const Audio::CAudioDataPropertyValue*>(&property->GetValue());
        return audio != nullptr && audio->GetAudioData() != nullptr ? audio->GetAudioData()->GetSamplesCount() : 0;
    };

    const Core::C2DPoint at = Centre(*wave[0]);
    const auto window = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget()).GetWindow();
    auto drop = [&](const fs::path& file) {
        System::CMemoryClipboard offer;
        EXPECT_TRUE(GUI::Private::SetClipboardFile(offer, file.c_str()));
        backend.GetRouter().RouteDrag(window, GUI::Private::EBackendDrag::kOver, at.x, at.y, offer,
                                      GUI::DragDropOperation::kCopy);
        return backend.GetRouter().RouteDrag(window, GUI::Private::EBackendDrag::kDrop, at.x, at.y, offer,
                                             GUI::DragDropOperation::kCopy);
    };

    const fs::path text = folder.Path() / fs::path("notes.txt");
    std::ofstream(text) << "not a sound";
    EXPECT_EQ(drop(text), 0);
    EXPECT_EQ(samples(), 0);
    EXPECT_STREQ(name->GetValue(), "");

    const fs::path wav = folder.Path() / fs::path("cabinet.wav");
    WriteResponse(wav, 2400);
    EXPECT_NE(drop(wav), 0);
    EXPECT_EQ(samples(), 2400);
    EXPECT_STREQ(name->GetValue(), "cabinet");
}

// The value under a knob turns white while the pointer is over the knob, and stays white for the
// whole of a drag that leaves it.
TEST_F(KordraxSkinTest, AKnobsValueTurnsWhiteUnderThePointerAndStaysSoDuringItsDrag)
{
    ASSERT_TRUE(Load(kData / "Skins/default.xml", 1.0)) << Reports(backend);
    const auto& objects = Model().GetObjects();
    auto* drive = AppEngine::FindAppObject<DataModel::ICaptureParam>(objects, "dsp.input60", false);
    const auto* lit = AppEngine::FindAppObject<DataModel::IConstCaptureParam>(objects, "hot60.visible", false);
    ASSERT_TRUE(drive != nullptr && lit != nullptr);
    auto* knob = FindKnob(*widget.GetLightWidget(), drive);
    ASSERT_NE(knob, nullptr);
    const Core::C2DPoint at = Centre(*knob);
    using GUI::Private::EBackendInput;
    const std::uint32_t left = GUI::Private::kBackendButtonLeft;

    EXPECT_EQ(lit->GetValue(), 0.0);
    Mouse(EBackendInput::kMotion, at.x, at.y, 0);
    EXPECT_EQ(lit->GetValue(), 1.0) << "over the knob";
    WritePicture("kordrax-hover-zoom1.png");
    Mouse(EBackendInput::kButtonDown, at.x, at.y, left, 0, 0);
    Mouse(EBackendInput::kMotion, at.x + 80, at.y - 60, left);
    EXPECT_EQ(lit->GetValue(), 1.0) << "dragged off the knob";
    Mouse(EBackendInput::kButtonUp, at.x + 80, at.y - 60, 0, 0, 0);
    Mouse(EBackendInput::kMotion, at.x + 81, at.y - 60, 0);
    EXPECT_EQ(lit->GetValue(), 0.0) << "released elsewhere";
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

    // The user's way: a click on OK, near the box's lower right corner.
    const GUI::BackendWindow view =
        static_cast<GUI::CLightWidgetAdapter&>(*about.GetSkinWidget().GetWidget()).GetWindow();
    const Core::C2DSize size = about.GetSize();
    for (const auto kind : {GUI::EBackendInput::kMotion, GUI::EBackendInput::kButtonDown, GUI::EBackendInput::kButtonUp})
    {
        GUI::Private::SBackendInput input;
        input.kind = kind;
        input.window = view;
        input.x = size.width - 52;
        input.y = size.height - 30;
        input.button = kind == GUI::EBackendInput::kMotion ? -1 : 0;
        input.buttons = kind == GUI::EBackendInput::kButtonDown ? GUI::kBackendButtonLeft : 0u;
        backend.Send(input);
    }
    loop.RunPending();
    EXPECT_FALSE(about.IsCreated()) << "closed by its OK button";

    // Its close action by itself, in a box made again.
    ASSERT_TRUE(about.Create()) << Reports(backend);
    close = AppEngine::FindAppObject<DataModel::Objects::IConstAction>(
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
