#pragma once

#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/Views/SkinUI/CGUISubSkinLightWidget.h"
#include "Velmor/Views/GUIWidgets/Graphs/CColorMapGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveOverTimeColorMap.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamJoystick.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamKnob.h"
#include "Velmor/Views/GUIWidgets/CGUIInvisibleWidgets.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGUIRulerGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGUIXYZoomSelector.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGridGraphics.h"
#include "Velmor/Views/GUIWidgets/CParamScratchPad.h"
#include "Velmor/Views/GUIWidgets/Graphs/CXYCurvesGraphics.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/Views/OpenGL/CGUI3DObjectViewer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{

/** A film strip of kFrames frames of kFrame × kFrame pixels, one above the other. */
constexpr int kFrame = 16;
constexpr int kFrames = 5;

/** Frame k: its own colour with a mark at row k, so that no two frames share their pixels. */
inline std::uint32_t StripPixel(int x, int y)
{
    const int frame = y / kFrame;
    if (y % kFrame == frame && x < kFrame / 2)
        return 0xFFFFFFFFu;
    return 0xFF000000u | static_cast<std::uint32_t>(frame * 50) << 16 |
           static_cast<std::uint32_t>(255 - frame * 40) << 8 | 0x40u;
}

/** The strip as knob.png beside the skin file. */
inline void WriteStrip(const std::string& skinPath)
{
    cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFrame, kFrame * kFrames);
    cairo_surface_flush(strip);
    unsigned char* data = cairo_image_surface_get_data(strip);
    const int stride = cairo_image_surface_get_stride(strip);
    for (int y = 0; y < kFrame * kFrames; ++y)
        for (int x = 0; x < kFrame; ++x)
            reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = StripPixel(x, y);
    cairo_surface_mark_dirty(strip);
    const std::string file = (std::filesystem::path(skinPath).parent_path() / "knob.png").string();
    ASSERT_EQ(cairo_surface_write_to_png(strip, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(strip);
}

/** The frame a control over the strip shows for a value of a 0…max parameter. */
inline int StripFrameOf(double value, double max)
{
    return static_cast<int>(std::lround(value / max * (kFrames - 1)));
}

/** A pixel of a drawn picture as 0xAARRGGBB (opaque pictures: alpha 0xFF). */
using PixelReader = std::function<std::uint32_t(int x, int y)>;

/** The strip's frame stands at left, top of the picture, pixel for pixel. */
inline ::testing::AssertionResult ShowsStripFrame(const PixelReader& pixel, int left, int top, int frame)
{
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x)
            if (pixel(left + x, top + y) != StripPixel(x, frame * kFrame + y))
                return ::testing::AssertionFailure()
                       << "frame " << frame << " differs at " << left + x << ", " << top + y << ": " << std::hex
                       << pixel(left + x, top + y) << " against " << StripPixel(x, frame * kFrame + y);
    return ::testing::AssertionSuccess();
}

/** A pixel of a cairo image surface, flushed by the caller. */
inline std::uint32_t SurfacePixel(cairo_surface_t* picture, int x, int y)
{
    const unsigned char* row = cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

/** Where pictures for people to look at go: VELMOR_ARTIFACT_DIR, else the temporary folder. */
inline std::string ArtifactPath(const std::string& name)
{
    const char* folder = std::getenv("VELMOR_ARTIFACT_DIR");
    const std::filesystem::path base = folder != nullptr && *folder != '\0'
                                           ? std::filesystem::path(folder)
                                           : std::filesystem::temp_directory_path() / "velmor-artifacts";
    std::filesystem::create_directories(base);
    return (base / name).string();
}

/** A skin with one element of each kind the element table registers, over knob.png (WriteStrip):
    controls over parameters of their own, texts, a picture, a colour scale and a ruler, a layer
    stack, a table, plain widgets and action buttons, in rows of a column, then a popup menu and a
    window of its own. Its lower right corner stays blank. */
constexpr int kEveryElementWidth = 420;
constexpr int kEveryElementHeight = 300;
constexpr std::uint32_t kEveryElementBackground = 0xFF1E2A38u;
constexpr double kEveryElementKnobMax = 10.0;
inline const char* EveryElementSkin()
{
    return "<SKIN width='420' height='300' background_color='#1E2A38' text_color='#E6E6E6'>"
           "<PARAM id='gain' max='10'/><PARAM id='steps' max='4' default='2'/>"
           "<PARAM id='toggle' max='1' default='1'/><PARAM id='slide' max='10' default='3'/>"
           "<PARAM id='level' max='10' default='6'/><PARAM id='mode' max='3' default='1'/>"
           "<STRING id='name' default='Skin name'/>"
           "<COLUMN h_align='left' v_align='top' spacing='8' h_margin='8' v_margin='8'>"
           "<ROW spacing='8' v_align='top'>"
           "<IMAGE_PARAM_KNOB param_id='gain' image='knob.png' images_count='5'/>"
           "<INVISIBLE_PARAM_KNOB param_id='gain' width='16' height='16'/>"
           "<IMAGE_PARAM_METER param_id='level' image='knob.png' images_count='5'/>"
           "<IMAGE_PARAM_BUTTON param_id='steps' image='knob.png' images_count='5'/>"
           "<IMAGE_PARAM_TOGGLE_SWITCH param_id='toggle' image='knob.png'/>"
           "<INVISIBLE_PARAM_TOGGLE_SWITCH param_id='toggle' width='16' height='16'/>"
           "<IMAGE_PARAM_SLIDER param_id='slide' image='knob.png' thumb_image='knob.png' height='100'/>"
           "<INVISIBLE_PARAM_SLIDER param_id='slide' width='16' height='40'/>"
           "<IMAGE_PARAM_LINEAR_METER param_id='level' image='knob.png' thumb_image='knob.png' height='100'/>"
           "<IMAGE_PARAM_MENU_BUTTON param_id='mode' image='knob.png'/>"
           "<INVISIBLE_PARAM_MENU_BUTTON param_id='mode' width='16' height='16'/>"
           "<IMAGE image='knob.png'/>"
           "</ROW>"
           "<ROW spacing='8'>"
           "<TEXT value='Every element' width='100' height='18'/>"
           "<TEXT_FIELD string_id='name' width='90' height='18'/>"
           "<PARAM_TEXT param_id='gain' width='60' height='18'/>"
           "</ROW>"
           "<ROW spacing='8'>"
           "<COLOR_SCALE param_info_id='gain.info' low_color='#2040FF' high_color='#FF4020' width='120' height='10'/>"
           "<RULER param_info_id='gain.info' width='160' height='14'/>"
           "</ROW>"
           "<ROW spacing='8'>"
           "<LAYER_STACK><WIDGET background_color='#3A5A7A' width='90' height='24'/>"
           "<TEXT value='stacked' width='90' height='24'/></LAYER_STACK>"
           "<TABLE spacing='2'><TABLE_ROW><WIDGET background_color='#7A3A5A' width='20' height='12'/>"
           "<WIDGET background_color='#5A7A3A' width='20' height='12'/></TABLE_ROW>"
           "<TABLE_ROW><WIDGET background_color='#5A7A3A' width='20' height='12'/>"
           "<WIDGET background_color='#7A3A5A' width='20' height='12'/></TABLE_ROW></TABLE>"
           "<CELL width='30' height='24'><WIDGET background_color='#C0A040' width='30' height='24'/></CELL>"
           "<IMAGE_ACTION_BUTTON image='knob.png'/>"
           "<INVISIBLE_ACTION_BUTTON width='16' height='16'/>"
           "</ROW>"
           "<ROW spacing='8' v_align='top'>"
           "<LOAD_FONT file='missing-font.ttf' ignore_missing='true'/>"
           "<TEXT_EDIT_BOX string_id='name' width='70' height='18'/>"
           "<PARAM_TEXT_EDIT_BOX param_id='gain' width='50' height='18'/>"
           "<PARAM_TEXT_CONTROL param_id='slide' width='50' height='18'>"
           "<PARAM_TOOLTIP param_id='slide'/></PARAM_TEXT_CONTROL>"
           "<INVISIBLE_PARAM_BUTTON param_id='steps' width='16' height='16'><TOOLTIP text='Steps'/>"
           "</INVISIBLE_PARAM_BUTTON>"
           "<IMAGE_GROUP_BOX image_top_left='knob.png' width='40' height='30'/>"
           "<svg width='24' height='24' viewBox='0 0 10 10'><circle cx='5' cy='5' r='4' fill='#2E8B57'/></svg>"
           "</ROW>"
           "<ROW spacing='8'><SYSTEM_PARAM_CHECKBOX param_id='toggle'/>"
           "<SYSTEM_PARAM_DROPDOWN_LIST param_id='mode'/><SYSTEM_ACTION_BUTTON action_id='menu.Popup'/></ROW>"
           "<POPUP_MENU id='menu' name='Menu'><MENU_ITEM name='Item'/><MENU_SEPARATOR/>"
           "<FILE_SELECT_MENU><MENU_ITEM name='File'/></FILE_SELECT_MENU></POPUP_MENU>"
           "<WINDOW id='tools' title='Tools' width='60' height='30'><TEXT value='Tools'/></WINDOW>"
           "</COLUMN></SKIN>";
}

/** A second picture skin, of the elements that draw model data or need more than the first one
    has: graphs over formula curves and surfaces, pads over graphs with the joystick's thumb
    (thumb.png, WriteThumb) and the zoom selector's selection, a 3-D view of a grid, a surface,
    a pair of curves and a script object, a script canvas and a sub-skin. Every element has a
    size no other widget of the skin has, by which the test finds it; the lower right corner
    stays blank. */
constexpr int kDataElementsWidth = 460;
constexpr int kDataElementsHeight = 380;
constexpr std::uint32_t kDataElementsBackground = 0xFF1E2A38u;
inline const char* DataElementsSkin()
{
    return "<SKIN width='460' height='380' background_color='#1E2A38' text_color='#E6E6E6'>"
           "<PARAM id='axis' min='-1' max='1'/><PARAM id='phase' max='6.3'/>"
           "<PARAM id='px' max='1' default='0.3'/><PARAM id='py' max='1' default='0.7'/><PARAM id='pz' max='1'/>"
           "<FORMULA_CURVE id='wave' formula='sin(6*x+phase)' x_min='0' x_max='1' y_min='-1' y_max='1'/>"
           "<FORMULA_CURVE id='cosine' formula='cos(2*pi*x)' x_min='0' x_max='1' y_min='-1' y_max='1'/>"
           "<FORMULA_CURVE id='sine' formula='sin(2*pi*x)' x_min='0' x_max='1' y_min='-1' y_max='1'/>"
           "<FORMULA_SURFACE id='hill' formula='x*x+y*y' x_min='-1' x_max='1' y_min='-1' y_max='1' z_max='2'/>"
           "<SCRIPT script='int unused = 0;'/>" // the model's scripts start the engine the drawing scripts use
           "<COLUMN h_align='left' v_align='top' spacing='10' h_margin='10' v_margin='10'>"
           "<ROW spacing='10' v_align='top'>"
           "<GRID x_param_info_id='axis.info' y_param_info_id='axis.info' color='#6080A0' "
           "origin_color='#F0F0F0' subdiv_color='#304050' x_subdiv_count='1' y_subdiv_count='1' "
           "x_positions_count='5' y_positions_count='5' width='90' height='61'/>"
           "<CURVE_GRAPH curve_id='wave' color='#FF6040' line_width='2' width='91' height='61'/>"
           "<XY_CURVES_GRAPH x_curve_id='cosine' y_curve_id='sine' graph_style='curve' color='#40E0A0' "
           "width='61' height='61'/>"
           "<CURVE_GRID curve_id='wave' color='#7090B0' origin_color='#F0F0F0' x_subdiv_count='1' "
           "x_positions_count='6' y_positions_count='5' width='92' height='61'/>"
           "<CURVE_YSCALE curve_id='wave' y_positions_count='5' text_v_align='center' color='#E6E6E6' width='36' height='61'/>"
           "</ROW>"
           "<ROW spacing='10' v_align='top'>"
           "<CURVE_XSCALE curve_id='wave' x_positions_count='6' text_h_align='center' color='#E6E6E6' width='150' height='16'/>"
           "<CURVE_OVER_TIME_COLOR_MAP curve_id='wave' low_color='#102060' high_color='#FFD040' "
           "duration_ms='1000' width='121' height='41'/>"
           "<SURFACE_COLORMAP_2DPLOT surface_id='hill' low_color='#000080' high_color='#FF8000' "
           "width='62' height='62'/>"
           "</ROW>"
           "<ROW spacing='10' v_align='top'>"
           "<XYZ_PARAM_SCRATCH_PAD x_param_id='px' y_param_id='py' width='70' height='60'>"
           "<GRID x_param_info_id='px.info' y_param_info_id='py.info' x_positions_count='5' "
           "y_positions_count='5' color='#A0A040' width='70' height='60'/>"
           "</XYZ_PARAM_SCRATCH_PAD>"
           "<XYZ_IMAGE_PARAM_JOYSTICK x_param_id='px' y_param_id='py' thumb_image='thumb.png' margin='8' "
           "width='63' height='63'/>"
           "<XYZ_PARAM_CLICK_PAD x_param_id='px' y_param_id='py' width='64' height='60'>"
           "<SURFACE_COLORMAP_2DPLOT surface_id='hill' low_color='#203000' high_color='#A0FF60' "
           "width='64' height='60'/></XYZ_PARAM_CLICK_PAD>"
           "<XY_PARAM_PAD x_param_id='px' y_param_id='py' width='65' height='60'>"
           "<XY_CURVES_GRAPH x_curve_id='sine' y_curve_id='cosine' color='#E080FF' width='65' height='60'/>"
           "</XY_PARAM_PAD>"
           "<XY_ZOOM_SELECT_PAD x_param_id='px' y_param_id='py' color='#FFFF00' width='100' height='60'>"
           "<CURVE_GRAPH curve_id='cosine' color='#60C0FF' width='100' height='60'/></XY_ZOOM_SELECT_PAD>"
           "</ROW>"
           "<ROW spacing='10' v_align='top'>"
           // The objects plot in a unit cube of positions: moved by half a unit, it turns about its centre.
           "<VIEW_3D width='120' height='120' transform.tz='-3' transform.rx='-60' transform.rz='25'>"
           "<GRID_3D x_param_info_id='axis.info' y_param_info_id='axis.info' z_param_info_id='axis.info' "
           "x_positions_count='5' y_positions_count='5' z_positions_count='5' "
           "x_position='-0.5' y_position='-0.5' z_position='-0.5'/>"
           "<COLOR_SURFACE_3D surface_id='hill' low_color='#0040FF' high_color='#FF2000' draw_style='wireframe' "
           "x_positions_count='16' y_positions_count='16' x_position='-0.5' y_position='-0.5' z_position='-0.5'/>"
           "<XY_CURVES_3D x_curve_id='cosine' y_curve_id='sine' color='#40FF40' "
           "x_position='-0.5' y_position='-0.5' z_position='-0.5'/>"
           "<GL_OBJECT_3D render_script='glBegin(GL_TRIANGLES); glColor3d(1, 1, 0); glVertex3d(-0.3, -0.3, 0.6);"
           " glVertex3d(0.3, -0.3, 0.6); glVertex3d(0, 0.3, 0.6); glEnd();'/>"
           "</VIEW_3D>"
           "<CANVAS width='100' height='66' render_script='"
           "  Vm::Graphics::Context@ c = Vm::Graphics::GetCurrentContext();"
           "  c.source.SetRGB(0.9, 0.2, 0.3); c.path.Rectangle(0, 0, 30, 66); c.FillPath();"
           "  c.source.SetRGB(0.2, 0.8, 0.3); c.path.Clear(); c.path.Rectangle(35, 20, 30, 46); c.FillPath();"
           "  c.source.SetRGB(0.3, 0.4, 1.0); c.path.Clear(); c.path.Arc(85, 33, 14, 0, 360); c.FillPath();'/>"
           "<VLML_WIDGET innerVLML='&lt;SKIN background_color=\"#405060\"&gt;"
           "&lt;COLUMN h_margin=\"6\" v_margin=\"6\" spacing=\"4\"&gt;"
           "&lt;WIDGET background_color=\"#C04080\" width=\"70\" height=\"20\"/&gt;"
           "&lt;TEXT value=\"Sub-skin\" text_color=\"#FFFFFF\" width=\"70\" height=\"16\"/&gt;"
           "&lt;/COLUMN&gt;&lt;/SKIN&gt;'/>"
           "</ROW>"
           "</COLUMN></SKIN>";
}

/** The joystick's thumb: a 16 x 16 orange disc on transparency, as thumb.png beside the skin. */
inline void WriteThumb(const std::string& skinPath)
{
    cairo_surface_t* thumb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(thumb);
    cairo_arc(cr, 8, 8, 7, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1.0, 0.55, 0.1);
    cairo_fill(cr);
    cairo_destroy(cr);
    const std::string file = (std::filesystem::path(skinPath).parent_path() / "thumb.png").string();
    ASSERT_EQ(cairo_surface_write_to_png(thumb, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(thumb);
}

/** The first light widget of the kind in a tree, depth first; null when there is none. */
template <class Widget>
Widget* FindLightWidget(GUI::CLightWidget& root)
{
    if (auto* found = dynamic_cast<Widget*>(&root))
        return found;
    for (int i = 0; i < root.GetChildCount(); ++i)
        if (auto* found = FindLightWidget<Widget>(*root.GetChild(i)))
            return found;
    return nullptr;
}

/** Every light widget of the kind in a tree, depth first (a widget before its children). */
template <class Widget>
void CollectLightWidgets(GUI::CLightWidget& root, std::vector<Widget*>& found)
{
    if (auto* widget = dynamic_cast<Widget*>(&root))
        found.push_back(widget);
    for (int i = 0; i < root.GetChildCount(); ++i)
        CollectLightWidgets(*root.GetChild(i), found);
}

/** One element of a picture skin and the area where the skin's view shows it (empty when the
    view has none). */
struct SElementArea
{
    std::string element;
    Core::C2DRectangle area;
};

/** Where the light widget of the kind and size stands in the view, empty when there is none. */
template <class Widget>
Core::C2DRectangle LightWidgetArea(GUI::CLightWidget& root, Core::C2DSize size)
{
    std::vector<Widget*> found;
    CollectLightWidgets(root, found);
    for (Widget* widget : found)
        if (widget->GetSize() == size)
            return Core::C2DRectangle(widget->GetAbsolutePosition(), size);
    return {};
}

/** Each element of DataElementsSkin with its area in the skin widget's view. */
inline std::vector<SElementArea> DataElementAreas(CGUISkinWidget& widget)
{
    using namespace DataModel::GUIWidgets;
    GUI::CLightWidget& root = *widget.GetLightWidget();
    Core::C2DRectangle view;
    for (GUI::CWidget* child : widget.GetWidget()->GetChildren())
        if (dynamic_cast<GUI::OpenGL::CGUI3DObjectViewer*>(child) != nullptr)
            view = child->GetFrame();
    std::vector<CGUISubSkinLightWidget*> subSkins;
    CollectLightWidgets(root, subSkins);
    const Core::C2DRectangle subSkin =
        subSkins.empty() ? Core::C2DRectangle()
                         : Core::C2DRectangle(subSkins.front()->GetAbsolutePosition(), subSkins.front()->GetSize());
    return {
        {"GRID", LightWidgetArea<CGUIGrid>(root, {90, 61})},
        {"CURVE_GRAPH", LightWidgetArea<CGUICurveViewer>(root, {91, 61})},
        {"XY_CURVES_GRAPH", LightWidgetArea<CXYCurvesViewer>(root, {61, 61})},
        {"CURVE_GRID", LightWidgetArea<CGUICurveGridViewer>(root, {92, 61})},
        {"CURVE_YSCALE", LightWidgetArea<CGUIYCurveRuler>(root, {36, 61})},
        {"CURVE_XSCALE", LightWidgetArea<CGUIXCurveRuler>(root, {150, 16})},
        {"CURVE_OVER_TIME_COLOR_MAP", LightWidgetArea<CGUICurveOverTimeColorMap>(root, {121, 41})},
        {"SURFACE_COLORMAP_2DPLOT", LightWidgetArea<CGUISurfaceColorMap>(root, {62, 62})},
        {"XYZ_PARAM_SCRATCH_PAD", LightWidgetArea<CParamScratchPad>(root, {70, 60})},
        {"XYZ_IMAGE_PARAM_JOYSTICK", LightWidgetArea<CGUIImageParamJoystick>(root, {63, 63})},
        {"XYZ_PARAM_CLICK_PAD", LightWidgetArea<CGUIInvisibleParamPad>(root, {64, 60})},
        {"XY_PARAM_PAD", LightWidgetArea<CGUIParamMouseCoordinates>(root, {65, 60})},
        {"XY_ZOOM_SELECT_PAD", LightWidgetArea<CGUIXYZoomSelector>(root, {100, 60})},
        {"CANVAS", LightWidgetArea<GUI::LightWidgets::CGraphicsLightWidget>(root, {100, 66})},
        {"VLML_WIDGET", subSkin},
        // The 3-D objects are drawn by the view.
        {"VIEW_3D", view},
        {"GRID_3D", view},
        {"COLOR_SURFACE_3D", view},
        {"XY_CURVES_3D", view},
        {"GL_OBJECT_3D", view},
    };
}

/** What the picture skin shows beyond its first drawing: a selection held in the zoom selector
    and a second of the wave's history in the colour map, its phase turning as time goes (on a
    clock of its own, so that the picture is the same at every run). */
inline void AnimateDataElements(CGUISkinWidget& widget)
{
    using namespace DataModel::GUIWidgets;
    std::vector<CGUIXYZoomSelector*> selectors;
    CollectLightWidgets(*widget.GetLightWidget(), selectors);
    for (CGUIXYZoomSelector* selector : selectors)
        selector->GetSelectorGraphics().SetSelection(Core::C2DRectangle(20, 12, 50, 34));
    std::vector<CGUICurveOverTimeColorMap*> maps;
    CollectLightWidgets(*widget.GetLightWidget(), maps);
    auto* phase =
        FindAppObject<DataModel::ICaptureParam>(widget.GetSkinData().GetSkinModel().GetObjects(), "phase", false);
    if (phase == nullptr)
        return;
    for (CGUICurveOverTimeColorMap* map : maps)
    {
        auto now = std::make_shared<double>(0.0);
        CGUICurveOverTimeColorMapDrawer& drawer = map->GetDrawer();
        drawer.SetClock([now] { return *now; });
        drawer.SetPaused(true);
        drawer.SetPaused(false); // a new history from the clock's start
        for (int step = 0; step <= 20; ++step)
        {
            phase->SetValue(step * 0.3);
            *now = step * 50.0;
            drawer.Tick();
        }
    }
}

/** Within the area something other than the background is drawn, and just outside each side
    (three pixels away) the background shows. */
inline ::testing::AssertionResult ShowsContentOverBackground(const PixelReader& pixel, const Core::C2DRectangle& area,
                                                             std::uint32_t background)
{
    if (area.GetWidth() <= 0 || area.GetHeight() <= 0)
        return ::testing::AssertionFailure() << "not in the view";
    int drawn = 0;
    for (int y = area.GetY(); y < area.GetY() + area.GetHeight(); ++y)
        for (int x = area.GetX(); x < area.GetX() + area.GetWidth(); ++x)
            drawn += pixel(x, y) != background ? 1 : 0;
    // A few pixels could be a stray edge; content covers more than a line's worth.
    if (drawn < area.GetWidth())
        return ::testing::AssertionFailure() << "only " << drawn << " pixels drawn in " << area.GetWidth() << " x "
                                             << area.GetHeight();
    const int midX = area.GetX() + area.GetWidth() / 2;
    const int midY = area.GetY() + area.GetHeight() / 2;
    const Core::C2DPoint outside[] = {{area.GetX() - 3, midY},
                                      {area.GetX() + area.GetWidth() + 2, midY},
                                      {midX, area.GetY() - 3},
                                      {midX, area.GetY() + area.GetHeight() + 2}};
    for (const Core::C2DPoint& p : outside)
        if (pixel(p.x, p.y) != background)
            return ::testing::AssertionFailure() << "drawn outside at " << p.x << ", " << p.y << ": " << std::hex
                                                 << pixel(p.x, p.y);
    return ::testing::AssertionSuccess() << drawn << " pixels drawn";
}

} // namespace Velmor::AppEngine::Testing
