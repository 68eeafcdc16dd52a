#pragma once

#include "Velmor/DataModel/GUIWidgets/CGUIImageParamKnob.h"
#include "Velmor/GUI/CLightWidget.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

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

} // namespace Velmor::AppEngine::Testing
