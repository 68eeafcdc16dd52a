// A parameter shown as text (PARAM_TEXT), its scale (RULER) and its colour legend (COLOR_SCALE).

#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/Detail/SkinParamResponse.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Views/SkinUI/Detail/SkinTextAttributes.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Views/GUIWidgets/Graphs/CColorMapGraphics.h"
#include "Velmor/Views/GUIWidgets/CGUIParamTextWidgets.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGUIRulerGraphics.h"
#include "Velmor/Graphics/Fonts/CTextDrawer.h"
#include "Velmor/Graphics/Fonts/IFont.h"

#include <cstdint>

namespace Velmor::AppEngine::Detail
{

namespace
{

// Turns the attributes of the three elements into light widgets placed in the skin. Each Begin
// function opens the element's style, creates its widget, connects it to the model, sets up its
// drawing and ends with PlaceLightWidget. Results of the earlier steps are held and joined at the
// end, so a failed style or response group still leaves a placed widget while the element reports
// false. The colour scale and the ruler work in two units: the placement takes skin units, the
// drawer takes pixels, and the element scale times the enclosing scale leads from one to the
// other.
int ParamToSkinUnits(int pixels, double scale)
{
    // A zero, negative or NaN scale cannot be divided by, so the pixels pass unchanged. At scale
    // 2, 31 pixels give 15.5 and round to 16 units.
    return scale > 0.0 ? RoundSkinPixels(pixels / scale) : pixels;
}

int ParamToPixels(int side, double scale)
{
    // Both directions round, so a round trip may be off by a pixel: at scale 1.5, 25 pixels become
    // 17 units, and those become 26 pixels.
    return RoundSkinPixels(side * scale);
}

Graphics::SRGBColor ToRGB(const Containers::CAttributeColor& color)
{
    return {color.red, color.green, color.blue};
}

} // namespace

// Covers both ways the elements name a parameter: the text connects through "param_id", the colour
// scale and the ruler through "param_info_id".
bool CollectParamIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    // Model objects are built only when something requires them.
    state.mModelFactory.AddObjectIdList(attributes.GetValue("param_id"), nullptr);
    state.mModelFactory.AddObjectIdList(attributes.GetValue("param_info_id"), nullptr);
    return true;
}

// Sets up the drawer and works out its placement. -1 stands for an absent side, which takes the
// measured text's side instead: width 80 with no height and a text of 60 by 14 gives 80 by 14.
SPlacement PlaceParamTextDrawer(Graphics::CTextDrawer& drawer, const SkinAttributes& attributes,
                                CSkinBuildState& state)
{
    const int width = state.ClampLength(Containers::GetIntAttribute(attributes, "width", -1), -1, "width");
    const int height = state.ClampLength(Containers::GetIntAttribute(attributes, "height", -1), -1, "height");
    const Core::C2DSize measured = SetUpTextDrawer(drawer, attributes, state, width, height);
    SPlacement placement;
    placement.size = Core::C2DSize(width != -1 ? width : measured.width, height != -1 ? height : measured.height);
    placement.fitWidth = false;
    placement.fitHeight = false;
    // Only a given width asks for the size to be applied; a height alone still enters the size but
    // leaves this false.
    placement.applySize = width != -1;
    placement.mouseSensitiveByDefault = false;
    return placement;
}

bool BeginParamText(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool ok = state.BeginElementStyle(attributes, false);
    auto* widget = new DataModel::GUIWidgets::CGUIParamTextWidget(nullptr);
    ConnectParamTextViewer(state, "param_id", widget->GetViewer(), attributes, "");
    const SPlacement placement = PlaceParamTextDrawer(widget->GetTextDrawer(), attributes, state);
    // The placement is the left operand so that it runs even when the style failed; with the
    // operands swapped, the widget would be created and never placed.
    return state.PlaceLightWidget(*widget, attributes, placement, true) && ok;
}

bool BeginColorScale(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool ok = state.BeginElementStyle(attributes, false);
    auto* widget = new DataModel::GUIWidgets::CGUIColorScaleViewer(nullptr);
    ConnectParamInfo(state, widget->GetConfig(), attributes, "");
    // Kept for the final result instead of returning here, as the widget still has to be coloured
    // and placed.
    const bool response = ReadParamViewerConfigAttributes(state, widget->GetConfig(), attributes, "");
    DataModel::GUIWidgets::CColorScaleGraphics& drawer = widget->GetScaleGraphics();
    drawer.SetLowColor(ToRGB(Containers::GetColorAttribute(attributes, "low_color", {0, 0, 0})));
    drawer.SetHighColor(ToRGB(Containers::GetColorAttribute(attributes, "high_color", {255, 255, 255})));
    // Anything but "vertical", an absent attribute included, gives 0, the horizontal scale.
    drawer.SetOrientation(Containers::IsAttributeEqual(attributes, "orientation", "vertical") ? 1 : 0);
    const int width = state.ClampLength(Containers::GetIntAttribute(attributes, "width", -1), -1, "width");
    const int height = state.ClampLength(Containers::GetIntAttribute(attributes, "height", -1), -1, "height");
    const double scale = state.mElementScale * state.GetEnclosingScale();
    // An absent side counts as 0 here, so the drawer never receives the -1 marker; the fit flags
    // below record that it was absent.
    const Core::C2DSize size(width == -1 ? 0 : width, height == -1 ? 0 : height);
    drawer.SetSize(Core::C2DSize(ParamToPixels(size.width, scale), ParamToPixels(size.height, scale)));
    SPlacement placement;
    placement.size = size;
    placement.fitWidth = width == -1;
    placement.fitHeight = height == -1;
    placement.applySize = true;
    placement.mouseSensitiveByDefault = false;
    return state.PlaceLightWidget(*widget, attributes, placement, true) && response && ok;
}

bool BeginRuler(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool ok = state.BeginElementStyle(attributes, false);
    auto* widget = new DataModel::GUIWidgets::CGUIRuler(nullptr);
    ConnectParamInfo(state, widget->GetConfig(), attributes, "");
    const bool response = ReadParamViewerConfigAttributes(state, widget->GetConfig(), attributes, "");
    DataModel::GUIWidgets::CGUIRulerGraphics& drawer = widget->GetRulerGraphics();
    // The innermost open escapement applies, or the root's when none is open;
    // ReadTextFormatAttributes receives it as the inherited value.
    const double escapement = !state.mEscapements.empty() ? state.mEscapements.back() : state.mRoot.fontEscapement;
    const STextFormat format = ReadTextFormatAttributes(attributes, escapement);
    const bool vertical = Containers::IsAttributeEqual(attributes, "orientation", "vertical");
    Graphics::CTextFormat textFormat;
    textFormat.flags = static_cast<std::uint8_t>(format.flags);
    // Labels sit at the end of a vertical ruler and on top of a horizontal one unless told.
    textFormat.horizontalAlignment =
        vertical && attributes.GetValue("text_h_align") == nullptr ? 2 : format.hAlign;
    textFormat.verticalAlignment = !vertical && attributes.GetValue("text_v_align") == nullptr ? 0 : format.vAlign;
    textFormat.rotation = format.escapement;
    drawer.GetTextDrawer().SetTextFormat(textFormat);
    // The created font lives only until the end of this statement, so nothing may hold on to the
    // reference passed here.
    drawer.SetFont(*CreateSkinFont(state.CurrentFont()));
    const std::uint32_t current = !state.mTextColors.empty() ? state.mTextColors.back() : state.mRoot.textColor;
    // The inherited colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in the
    // lowest byte: 0xFF8040 unpacks to 255, 128, 64. It serves only as the default for "color".
    drawer.SetColor(ToRGB(Containers::GetColorAttribute(
        attributes, "color",
        {static_cast<std::uint8_t>(current >> 16), static_cast<std::uint8_t>(current >> 8),
         static_cast<std::uint8_t>(current)})));
    drawer.SetOrientation(vertical ? 1 : 0);
    const double scale = state.mElementScale * state.GetEnclosingScale();
    const int margin = Containers::GetIntAttribute(attributes, "margin", 0);
    // The margin of the ruler's own direction wins over the general one: a horizontal ruler with
    // margin 4 and h_margin 10 uses 10, and ignores v_margin.
    const int along = Containers::GetIntAttribute(attributes, vertical ? "v_margin" : "h_margin", margin);
    drawer.SetMargin(state.ClampLength(ParamToPixels(along, scale), 0, "margin"));
    drawer.SetTextCentered(Containers::IsAttributeEqual(attributes, vertical ? "text_v_align" : "text_h_align",
                                                        "center"));
    // Must follow the font and text format set above and precede GetSize below, which supplies the
    // sides the skin left out.
    drawer.FitHeightToText();

    const int width = state.ClampLength(Containers::GetIntAttribute(attributes, "width", -1), -1, "width");
    const int height = state.ClampLength(Containers::GetIntAttribute(attributes, "height", -1), -1, "height");
    const Core::C2DSize fitted = drawer.GetSize();
    const Core::C2DSize size(width != -1 ? width : ParamToSkinUnits(fitted.width, scale),
                             height != -1 ? height : ParamToSkinUnits(fitted.height, scale));
    // Set again from the rounded skin units, so that the drawer and the placement agree even where
    // a fitted side moved by a pixel.
    drawer.SetSize(Core::C2DSize(ParamToPixels(size.width, scale), ParamToPixels(size.height, scale)));
    SPlacement placement;
    placement.size = size;
    // Only the width is left to fit; a missing height has already been filled from the text.
    placement.fitWidth = width == -1;
    placement.fitHeight = false;
    placement.applySize = true;
    placement.mouseSensitiveByDefault = false;
    return state.PlaceLightWidget(*widget, attributes, placement, true) && response && ok;
}

} // namespace Velmor::AppEngine::Detail
