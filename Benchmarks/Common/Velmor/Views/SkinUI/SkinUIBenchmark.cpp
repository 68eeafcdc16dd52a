// An editor's skin through the skin widget on the headless display, each beside the plainest work
// that stands for it in the same run: the load beside the XML library's SAX2 pass over the same
// text and beside the model pass alone, the full repaint beside one cairo fill of the skin's area,
// and a meter's 30 Hz update beside cairo painting the meter's frame into its rectangle.
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Support/InlineScheduling.h"
#include "Support/RatioReporter.h"
#include "Support/SchedulingFakes.h"
#include "Support/XercesReference.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/CConstCaptureParamTimerProxy.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace Velmor;

namespace
{

constexpr int kSkinWidth = 960;
constexpr int kSkinHeight = 640;
constexpr int kFrame = 32;
constexpr int kFrames = 64;

/** A row of ten controls of one kind each and their labels, ten rows: 100 controls over 100
    parameters, a level meter the host publishes in the first row. */
std::string EditorSkin()
{
    const char* const controls[] = {
        "<IMAGE_PARAM_KNOB param_id='p$' image='strip.png' images_count='64'/>",
        "<IMAGE_PARAM_METER param_id='p$' image='strip.png' images_count='64'/>",
        "<IMAGE_PARAM_BUTTON param_id='p$' image='strip.png' images_count='64'/>",
        "<IMAGE_PARAM_SLIDER param_id='p$' image='track.png' thumb_image='thumb.png' height='120'/>",
        "<INVISIBLE_PARAM_KNOB param_id='p$' width='32' height='32'/>",
        "<IMAGE_PARAM_KNOB param_id='p$' image='strip.png' images_count='64'/>",
        "<IMAGE_PARAM_TOGGLE_SWITCH param_id='p$' image='switch.png'/>",
        "<IMAGE_PARAM_MENU_BUTTON param_id='p$' image='button.png'/>",
        "<INVISIBLE_PARAM_SLIDER param_id='p$' width='20' height='60'/>",
        "<IMAGE_PARAM_KNOB param_id='p$' image='strip.png' images_count='64'/>",
    };
    std::string skin = "<SKIN width='960' height='640' background_color='#1E2A38' text_color='#E6E6E6'>\n";
    for (int i = 0; i < 100; ++i)
        skin += "<PARAM id='p" + std::to_string(i) + "' max='10' default='" + std::to_string(i % 11) + "'/>\n";
    skin += "<COLUMN spacing='4' h_margin='8' v_margin='8'>\n<ROW spacing='6'>"
            "<IMAGE_PARAM_METER param_id='level' image='strip.png' images_count='64'/>"
            "<TEXT value='Editor' width='200' height='20'/></ROW>\n";
    for (int row = 0; row < 10; ++row)
    {
        skin += "<ROW spacing='6'>";
        for (int k = 0; k < 10; ++k)
        {
            std::string control = controls[row];
            const std::string id = std::to_string(row * 10 + k);
            control.replace(control.find('$'), 1, id);
            skin += control;
            skin += "<PARAM_TEXT param_id='p" + id + "' width='40' height='16'/>";
        }
        skin += "<TEXT value='Row " + std::to_string(row) + "' width='60' height='16'/></ROW>\n";
    }
    return skin + "</COLUMN></SKIN>\n";
}

std::int64_t CountElements(const std::string& xml)
{
    std::int64_t count = 0;
    for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1))
        count += xml[at + 1] != '/' ? 1 : 0;
    return count;
}

/** A picture of frames one above the other, frame k a colour of its own. */
void WriteFrames(const std::filesystem::path& file, int width, int height, int frames)
{
    cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height * frames);
    cairo_t* cr = cairo_create(strip);
    for (int k = 0; k < frames; ++k)
    {
        cairo_set_source_rgb(cr, k / static_cast<double>(frames), 1.0 - k / static_cast<double>(frames), 0.3);
        cairo_rectangle(cr, 0, k * height, width, height);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(strip, file.c_str());
    cairo_surface_destroy(strip);
}

/** The skin and its strip in a folder of their own, for the whole run. */
struct SSkinFiles
{
    SSkinFiles()
    {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmor-skin-ui-bench";
        std::filesystem::create_directories(folder);
        WriteFrames(folder / "strip.png", kFrame, kFrame, kFrames);
        WriteFrames(folder / "switch.png", kFrame, kFrame, 2);
        WriteFrames(folder / "button.png", kFrame, kFrame, 1);
        WriteFrames(folder / "track.png", 8, 120, 1);
        WriteFrames(folder / "thumb.png", 24, 8, 1);
        path = (folder / "editor.xml").string();
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string text = EditorSkin();
    std::string path;
    std::int64_t elements = CountElements(text);
};

const SSkinFiles& Files()
{
    static const SSkinFiles files;
    return files;
}

/** The skin widget on the headless display with hand-driven timers, the level published as a
    plug-in publishes its meters. */
struct SEditor
{
    SEditor() : widget(backend, nullptr, &invoker, &timer)
    {
        widget.SetShowLoadingReport(false);
        level.GetInfoObject().CopyFrom(DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Real, "Level", "",
                                                                      "", nullptr, 0.0, 1.0, 0.0));
    }
    ~SEditor()
    {
        widget.DestroyView();
        widget.UnloadSkin();
    }
    /** Both passes after the host published the level; false on failure. */
    bool Load()
    {
        AppEngine::ISkinModelExposure* required = widget.PreParseSkin(Files().path.c_str());
        if (required == nullptr)
            return false;
        AppEngine::ISkinModel& model = widget.GetSkinData().GetSkinModel();
        auto* proxy = new DataModel::Objects::CConstCaptureParamTimerProxy(level, *model.GetTimerProvider());
        proxy->SetRefreshTime(33);
        return model.AddConstParamTimerProxy("level", proxy, required, true) &&
               widget.LoadSkin(Files().path.c_str(), 1.0);
    }
    GUI::CLightWidgetAdapter& Adapter() { return static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget()); }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    Velmor::Testing::CManualTimerProvider timer;
    VelmorBench::CInlineInvoker invoker;
    DataModel::Objects::CCaptureParam level;
    AppEngine::CGUISkinWidget widget;
};

// ---- loading ----

void BM_SkinLoad(benchmark::State& state)
{
    SEditor editor;
    for (auto _ : state)
    {
        if (!editor.Load())
            state.SkipWithError("the skin did not load");
        state.PauseTiming();
        editor.widget.UnloadSkin();
        state.ResumeTiming();
    }
    state.counters["elements"] = static_cast<double>(Files().elements);
    state.SetItemsProcessed(state.iterations() * Files().elements);
}
BENCHMARK(BM_SkinLoad)->Unit(benchmark::kMillisecond);

void BM_SkinPreParse(benchmark::State& state)
{
    SEditor editor;
    for (auto _ : state)
        if (editor.widget.PreParseSkin(Files().path.c_str()) == nullptr)
            state.SkipWithError("the pre-parse failed");
    state.SetItemsProcessed(state.iterations() * Files().elements);
}
BENCHMARK(BM_SkinPreParse)->Unit(benchmark::kMillisecond);

void BM_Ref_XercesSAX2_SkinText(benchmark::State& state)
{
    VelmorBench::RunXercesSAX2(state, Files().text);
    state.SetItemsProcessed(state.iterations() * Files().elements);
}
BENCHMARK(BM_Ref_XercesSAX2_SkinText)->Unit(benchmark::kMillisecond);

// ---- painting ----

void BM_SkinFullRepaint(benchmark::State& state)
{
    SEditor editor;
    if (!editor.Load() || !editor.widget.CreateView({0, 0}))
    {
        state.SkipWithError("the skin did not open");
        return;
    }
    GUI::CLightWidgetAdapter& adapter = editor.Adapter();
    const Core::C2DRectangle all(0, 0, kSkinWidth, kSkinHeight);
    for (auto _ : state)
    {
        adapter.Invalidate(all);
        if (!adapter.Redraw())
            state.SkipWithError("nothing was drawn");
    }
}
BENCHMARK(BM_SkinFullRepaint)->Unit(benchmark::kMicrosecond);

void BM_Ref_CairoFill_SkinArea(benchmark::State& state)
{
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSkinWidth, kSkinHeight);
    for (auto _ : state)
    {
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 0x1E / 255.0, 0x2A / 255.0, 0x38 / 255.0);
        cairo_rectangle(cr, 0, 0, kSkinWidth, kSkinHeight);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
    }
    cairo_surface_destroy(target);
}
BENCHMARK(BM_Ref_CairoFill_SkinArea)->Unit(benchmark::kMicrosecond);

/** Where the level meter stands, what its first move asks to repaint, and how many ticks of the
    model's base period pass before its proxy reads the level: one refresh period. */
struct SMeter
{
    Core::C2DRectangle rectangle;
    int ticks = 0;
};

SMeter FindMeter(SEditor& editor)
{
    SMeter meter;
    editor.Adapter().Redraw();
    editor.level.SetValue(0.5);
    Core::ICommand* tick = editor.timer.Only();
    while (tick != nullptr && meter.ticks < 100 && editor.Adapter().GetDirtyRectangle().GetWidth() == 0)
    {
        editor.timer.Tick(tick);
        ++meter.ticks;
    }
    meter.rectangle = editor.Adapter().GetDirtyRectangle();
    editor.Adapter().Redraw();
    return meter;
}

// One tick of the 30 Hz refresh after the level moved: the proxy publishes, the meter asks for
// its rectangle, the view repaints and presents it.
void BM_MeterUpdate(benchmark::State& state)
{
    SEditor editor;
    if (!editor.Load() || !editor.widget.CreateView({0, 0}) || editor.timer.Only() == nullptr)
    {
        state.SkipWithError("the skin did not open");
        return;
    }
    const SMeter meter = FindMeter(editor);
    Core::ICommand* tick = editor.timer.Only();
    int step = 0;
    for (auto _ : state)
    {
        editor.level.SetValue((++step % kFrames) / static_cast<double>(kFrames - 1));
        for (int i = 0; i < meter.ticks; ++i)
            editor.timer.Tick(tick);
        if (!editor.Adapter().Redraw())
            state.SkipWithError("the meter did not repaint");
    }
    state.counters["ticks"] = meter.ticks;
    state.counters["rect_px"] = static_cast<double>(meter.rectangle.GetWidth() * meter.rectangle.GetHeight());
}
BENCHMARK(BM_MeterUpdate)->Unit(benchmark::kMicrosecond);

// The frame of the strip painted into the meter's rectangle of a skin-sized surface.
void BM_Ref_CairoMeterRect(benchmark::State& state)
{
    SEditor editor;
    if (!editor.Load() || !editor.widget.CreateView({0, 0}))
    {
        state.SkipWithError("the skin did not open");
        return;
    }
    const Core::C2DRectangle meter = FindMeter(editor).rectangle;
    const std::string strip = (std::filesystem::path(Files().path).parent_path() / "strip.png").string();
    cairo_surface_t* frames = cairo_image_surface_create_from_png(strip.c_str());
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSkinWidth, kSkinHeight);
    int step = 0;
    for (auto _ : state)
    {
        const int frame = ++step % kFrames;
        cairo_t* cr = cairo_create(target);
        cairo_rectangle(cr, meter.GetX(), meter.GetY(), meter.GetWidth(), meter.GetHeight());
        cairo_clip(cr);
        cairo_set_source_surface(cr, frames, meter.GetX(), meter.GetY() - frame * kFrame);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
    }
    cairo_surface_destroy(target);
    cairo_surface_destroy(frames);
}
BENCHMARK(BM_Ref_CairoMeterRect)->Unit(benchmark::kMicrosecond);

const bool ratios = VelmorBench::AddRatio("skin load / XML library SAX2 pass of the text", "BM_SkinLoad",
                                          "BM_Ref_XercesSAX2_SkinText") &&
                    VelmorBench::AddRatio("skin load / its pre-parse pass alone", "BM_SkinLoad", "BM_SkinPreParse") &&
                    VelmorBench::AddRatio("full repaint / one cairo fill of the skin's area", "BM_SkinFullRepaint",
                                          "BM_Ref_CairoFill_SkinArea") &&
                    VelmorBench::AddRatio("meter 30 Hz update / cairo paint of its rectangle", "BM_MeterUpdate",
                                          "BM_Ref_CairoMeterRect");
} // namespace

int main(int argc, char** argv)
{
    return VelmorBench::RunWithRatios(argc, argv);
}
