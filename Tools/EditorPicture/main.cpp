// kordrax-editor-picture: draws the product's editor from its skin on the headless backend, over
// the product's plug-in, and writes it as PNG and as PDF (for the manual). No X server is needed,
// so the bundle's build runs it.
// usage: kordrax-editor-picture SKIN.xml OUT.png OUT.pdf
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Plugins/Kordrax/CKordrax.h"
#include "Support/PluginRig.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/Audio/Plugin/Model/PluginModelExposure.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

namespace
{

using namespace Velmor;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "kordrax-editor-picture: %s\n", message.c_str());
    return 1;
}

/** What the editor publishes to its skin beside the plug-in: the preset's name and modified mark,
    the zoom, and the actions its buttons run. */
void AddEditorValues(AppEngine::CSkinModel& model, const AppEngine::ISkinModelExposure* required)
{
    using namespace DataModel::Objects;
    auto* name = new CCaptureString("Default");
    name->GetInfoObject() = CStringInfo("Preset Name", nullptr, "No Name");
    model.AddConstString("current_preset.name", name, required, true);
    auto* modified = new CCaptureParam();
    modified->GetInfoObject() =
        CParamInfo(EParamType::Boolean, "Preset Modified", nullptr, nullptr, nullptr, 0.0, 1.0, 0.0);
    model.AddConstParam("current_preset.modified", modified, required, true);
    auto* zoom = new CCaptureParam();
    zoom->GetInfoObject() = CParamInfo(EParamType::Real, "Zoom", "%", nullptr,
                                       new CParamValueToText("%.0f", false, "{value}"), 70.0, 200.0, 100.0);
    zoom->SetValue(100.0);
    model.AddParam("gui.zoom", zoom, required, true);
    for (const char* action : {"OpenMenu", "OpenPresetsMenu", "DisplayAbout", "Undo", "Redo", "NextPreset",
                               "PreviousPreset", "LoadPreset", "SavePreset"})
        model.AddAction(action, new CAction(), required, true);
    // The controls' MIDI menus the labels open, which the editor makes for the inputs the skin names.
    for (int input = 0; input < 128; ++input)
        model.AddAction(("Show_dsp.input" + std::to_string(input) + "_ControlSetup").c_str(), new CAction(),
                        required, true);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Fail("usage: kordrax-editor-picture SKIN.xml OUT.png OUT.pdf");
    char pattern[] = "/tmp/kordrax-editor-picture-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return Fail("cannot make a work folder");
    int result = 0;
    {
        // The plug-in's folders in a work folder of its own: nothing of the builder's changes.
        Testing::CStaticSettings settings{pattern};
        PluginsFilters::CKordrax::CConfig config;
        config.channelsCount = 1;
        config.metersEnabled = true; // as the bundle: the meters are its private outputs
        Testing::CPluginInstance instance(new PluginsFilters::CKordrax(config), settings);
        Platform::HeadlessGUI::CHeadlessBackend backend;
        Testing::CManualTimerProvider timer;
        Testing::CQueuedInvoker invoker;
        AppEngine::CGUISkinWidget widget{backend, nullptr, &invoker, &timer};
        AppEngine::CSkinModel& model = widget.GetSkinData().GetModel();
        const AppEngine::ISkinModelExposure* required = widget.PreParseSkin(argv[1]);
        if (required == nullptr)
            return Fail(std::string("cannot read the skin ") + argv[1]);
        Audio::Plugin::ExposePluginToModel(instance.internals->GetConnections(), model, required, nullptr, nullptr,
                                           nullptr, nullptr, false);
        AddEditorValues(model, required);
        if (!widget.LoadSkin(argv[1], 1.0) || !widget.CreateView({0, 0}))
            return Fail(std::string("the skin did not load: ") + argv[1]);

        auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
        adapter.Redraw();
        cairo_surface_t* picture = adapter.GetBackend().GetBackBuffer(adapter.GetWindow());
        cairo_surface_flush(picture);
        const int width = cairo_image_surface_get_width(picture);
        const int height = cairo_image_surface_get_height(picture);
        if (cairo_surface_write_to_png(picture, argv[2]) != CAIRO_STATUS_SUCCESS)
            result = Fail(std::string("cannot write ") + argv[2]);
        // The PDF page holds the picture at 96 pixels to the inch.
        const double scale = 72.0 / 96.0;
        cairo_surface_t* pdf = cairo_pdf_surface_create(argv[3], width * scale, height * scale);
        // groff's PDF writer embeds only PDF 1.4: a cross-reference table, no object streams.
        cairo_pdf_surface_restrict_to_version(pdf, CAIRO_PDF_VERSION_1_4);
        cairo_t* cr = cairo_create(pdf);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_finish(pdf);
        if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS)
            result = Fail(std::string("cannot write ") + argv[3]);
        cairo_surface_destroy(pdf);
        widget.DestroyView();
        widget.UnloadSkin();
    }
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return result;
}
