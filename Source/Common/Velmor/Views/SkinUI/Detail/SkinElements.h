#pragma once

#include "Velmor/Views/SkinUI/Detail/CSkinBuildState.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"

#include <span>

namespace Velmor::DataModel::GUIWidgets
{
class CPushableImageWidgetGraphics;
}
namespace Velmor::Graphics
{
class CTextDrawer;
}
namespace Velmor::GUI::OpenGL
{
class I3DObject;
}

namespace Velmor::AppEngine::Detail
{

/** A skin element's begin: false fails the pass (the element has logged why). */
using SkinElementBegin = bool (*)(const SkinAttributes& attributes, CSkinBuildState& state);
/** A skin element's end, after its content. */
using SkinElementEnd = bool (*)(CSkinBuildState& state);

/** What a skin element does in the pre-parse pass (begin only). A row says "none" on purpose
    (kNoSkinPreParse): an entry left out of a row reads as neither, and the table's test finds it. */
struct SSkinPreParseEntry
{
    SkinElementBegin begin;
    bool none;
};
inline constexpr SSkinPreParseEntry kNoSkinPreParse{nullptr, true};

/** One element of the skin language: its pre-parse entry, then its build-pass begin and end. */
struct SSkinElement
{
    const char* name;
    SSkinPreParseEntry preParse;
    SkinElementBegin begin;
    SkinElementEnd end;
};

/** The skin language's own elements, one row per name, in registration order. Elements not
    listed stay unknown: the parser skips them and reads their children. */
std::span<const SSkinElement> SkinElements();

/** The pass's handlers of every row, then of every custom widget element, bound to the state. */
void RegisterSkinParseElements(CSkinParser& parser, CSkinBuildState& state);
void RegisterSkinPreParseElements(CSkinParser& parser, CSkinBuildState& state);

/** The drag and drop ids of an element: its source and target lists, and with targets "alive"
    and the dropped-file strings. */
void CollectDragDropIds(const SkinAttributes& attributes, CSkinBuildState& state);

// ---- the entries, by family ----

// Layout containers (SkinLayoutElements.cpp).
bool BeginColumn(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginRow(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginCell(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginLayerStack(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginTable(const SkinAttributes& attributes, CSkinBuildState& state);
bool EndTable(CSkinBuildState& state);
bool BeginTableRow(const SkinAttributes& attributes, CSkinBuildState& state);
bool EndTableRow(CSkinBuildState& state);
bool BeginWidget(const SkinAttributes& attributes, CSkinBuildState& state);
// Parameter controls (SkinControlElements.cpp).
bool CollectControlIds(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginImageParamButton(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginImageParamToggleSwitch(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginInvisibleParamToggleSwitch(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginInvisibleParamSlider(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginImageParamMenuButton(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginInvisibleParamMenuButton(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginImageParamSlider(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginImageParamLinearMeter(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginImageParamMeter(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginImageParamKnob(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginInvisibleParamKnob(const SkinAttributes& attributes, CSkinBuildState& state);
/** An invisible control's size: "width" and "height" in skin units; a dimension not given comes
    from the nested elements. Mouse-sensitive by default. */
SPlacement InvisiblePlacement(const SkinAttributes& attributes, CSkinBuildState& state);
/** A drawn control's placement: its drawer's size in skin units, mouse-sensitive or not. */
SPlacement DrawnPlacement(const Core::C2DSize& pixels, CSkinBuildState& state, bool mouseSensitive);
/** "image" and its "_disabled", "_hover", "_focus" and "_pushed" forms into a pushable drawer,
    which then takes the largest of their sizes. */
void LoadPushableImages(DataModel::GUIWidgets::CPushableImageWidgetGraphics& graphics, const SkinAttributes& attributes,
                        CSkinBuildState& state);
bool BeginInvisibleParamButton(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginParamTextControl(const SkinAttributes& attributes, CSkinBuildState& state);
/** The end of an element that opened one level: its style and its cell. */
bool EndElementLevel(CSkinBuildState& state);
/** The end of a placed widget: its frame, then its level. */
bool EndWidget(CSkinBuildState& state);

// Text and pictures (SkinTextElements.cpp).
/** Pre-parse: the "string_id" a text element shows becomes required. */
bool CollectStringId(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginText(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginTextField(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginImage(const SkinAttributes& attributes, CSkinBuildState& state);

// Parameters as text and legends (SkinParamTextElements.cpp).
/** Pre-parse: "param_id" and "param_info_id" become required. */
bool CollectParamIds(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginParamText(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginColorScale(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginRuler(const SkinAttributes& attributes, CSkinBuildState& state);
/** A parameter's text on its drawer: the text format, the current text colour, automatic sizing
    on each side not given, and the placement at the measured size in skin units ("width" and
    "height" replacing their sides), not fitted, the size applied only with a "width". */
SPlacement PlaceParamTextDrawer(Graphics::CTextDrawer& drawer, const SkinAttributes& attributes,
                                CSkinBuildState& state);

// Text boxes (SkinEditBoxElements.cpp).
bool BeginTextEditBox(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginParamTextEditBox(const SkinAttributes& attributes, CSkinBuildState& state);

// Tooltips of the current widget (SkinTooltipElements.cpp).
bool BeginParamTooltip(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginTooltip(const SkinAttributes& attributes, CSkinBuildState& state);
/** Nothing to close: answers true. */
bool EndTooltip(CSkinBuildState& state);

// A picture written in the skin (SkinSvgElement.cpp): recorded at its begin, built at its end.
bool BeginSvg(const SkinAttributes& attributes, CSkinBuildState& state);
bool EndSvg(CSkinBuildState& state);

// Fonts and framed groups (SkinFontAndFrameElements.cpp).
/** Registers "file" for the process as long as the skin is loaded; places nothing. */
bool LoadFont(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginImageGroupBox(const SkinAttributes& attributes, CSkinBuildState& state);

// Windows (SkinWindowElements.cpp).
/** A top-level window whose content is built as a WIDGET of the same attributes. */
bool BeginWindow(const SkinAttributes& attributes, CSkinBuildState& state);
/** The same window whose content is a sub-skin, built as a VLML_WIDGET of the same attributes. */
bool BeginSubSkinWindow(const SkinAttributes& attributes, CSkinBuildState& state);
/** Pops the window's open list, then the content's frame and level and the window's. */
bool EndWindow(CSkinBuildState& state);

// Action buttons and menus (SkinMenuElements.cpp).
/** A menu of the skin holds at most this many entries, and menu items nest at most this deep; a
    skin that asks for more is refused with an error. */
inline constexpr int kMaxSkinMenuItems = 1024;
inline constexpr int kMaxSkinMenuDepth = 16;
/** Pre-parse: the actions a button or menu item runs become required. */
bool CollectActionIds(const SkinAttributes& attributes, CSkinBuildState& state);
/** Pre-parse: a menu item's actions, then its "checked_param_id". */
bool CollectMenuItemIds(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginImageActionButton(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginInvisibleActionButton(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginPopupMenu(const SkinAttributes& attributes, CSkinBuildState& state);
bool EndPopupMenu(CSkinBuildState& state);
bool BeginMenuItem(const SkinAttributes& attributes, CSkinBuildState& state);
bool EndMenuItem(CSkinBuildState& state);
bool BeginMenuSeparator(const SkinAttributes& attributes, CSkinBuildState& state);
/** Pre-parse: the model objects a folder menu writes its selection to. */
bool CollectFileSelectMenuIds(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginFileSelectMenu(const SkinAttributes& attributes, CSkinBuildState& state);

// Script-drawn elements (SkinScriptElements.cpp).
/** Pre-parse: the ids a render script "requires" become required (a canvas's drag and drop ids too). */
bool CollectRenderScriptIds(const SkinAttributes& attributes, CSkinBuildState& state);
bool CollectCanvasIds(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginCanvas(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginGLObject3D(const SkinAttributes& attributes, CSkinBuildState& state);
/** The end of every 3-D object: the popped object becomes the last closed sibling. */
bool End3DObject(CSkinBuildState& state);

// 3-D viewer and plots (Skin3DElements.cpp).
/** "opacity", "visible" and the position of a 3-D object, with its required "<id>.opacity" and
    "<id>.visible"; false when the model refused one. */
bool Read3DObjectAttributes(GUI::OpenGL::I3DObject& object, const SkinAttributes& attributes, CSkinBuildState& state);
/** Pre-parse: with "persistent_viewpoint", the viewer's six "transform." ids become required. */
bool CollectView3DIds(const SkinAttributes& attributes, CSkinBuildState& state);
/** Pre-parse: "x_curve_id" and "y_curve_id". */
bool CollectXYCurves3DIds(const SkinAttributes& attributes, CSkinBuildState& state);
/** Pre-parse: "surface_id". */
bool CollectColorSurface3DIds(const SkinAttributes& attributes, CSkinBuildState& state);
/** Pre-parse: "param_info_id" of the three axes. */
bool CollectGrid3DIds(const SkinAttributes& attributes, CSkinBuildState& state);
/** A viewer, refused inside another; its scene's root is the container of what it holds. */
bool BeginView3D(const SkinAttributes& attributes, CSkinBuildState& state);
/** Pops the scene's root, then the widget's frame and level. */
bool EndView3D(CSkinBuildState& state);
bool BeginXYCurves3D(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginColorSurface3D(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginGrid3D(const SkinAttributes& attributes, CSkinBuildState& state);
// Graphs of parameters, curves and surfaces (SkinGraphElements.cpp).
/** What the skin may ask of a graph: points of a point cloud, subdivisions between two grid
    lines and the time span of a scrolling colour map; more is cut to the bound with a warning. */
inline constexpr int kMaxSkinGraphPoints = 1 << 20;
inline constexpr int kMaxSkinGridSubdivisions = 1024;
inline constexpr int kMaxSkinColorMapDurationMs = 24 * 60 * 60 * 1000;
/** Pre-parse: the curves, surface and parameter infos a graph shows become required. */
bool CollectGraphIds(const SkinAttributes& attributes, CSkinBuildState& state);
/** "width" and "height" in skin units: the drawer's size in pixels at the element's scale (a side
    not given counts 0) and the placement that fits a side not given. A side is bounded so that
    its pixels stay within kMaxSkinSide, with a warning. */
SPlacement SizeDrawnArea(Graphics::I2DGraphics& graphics, const SkinAttributes& attributes, CSkinBuildState& state,
                         bool mouseSensitive);
/** A pen style word: 0 solid (absent or unknown), 1 "dash", 2 "dot", 3 "dash_dot", 4 "dash_dot_dot". */
std::int32_t ReadSkinPenStyle(const SkinAttributes& attributes, const char* name);
bool BeginGrid(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginCurveGraph(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginXYCurvesGraph(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginCurveGrid(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginCurveXScale(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginCurveYScale(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginCurveOverTimeColorMap(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginSurfaceColorMap(const SkinAttributes& attributes, CSkinBuildState& state);

// Pads that edit two or more parameters at once (SkinPadElements.cpp).
/** Pre-parse: every axis's "<axis>param_id" becomes required. */
bool CollectPadIds(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginParamScratchPad(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginImageParamJoystick(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginParamClickPad(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginParamXYPad(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginXYZoomSelectPad(const SkinAttributes& attributes, CSkinBuildState& state);
// Sub-skins (SkinSubSkinElements.cpp).
/** Pre-parse: the sub-skin's own model pass; the ids it refers to become required here. */
bool CollectSubSkinIds(const SkinAttributes& attributes, CSkinBuildState& state);
/** A WIDGET whose content is another skin, loaded once the model is built. */
bool BeginSubSkin(const SkinAttributes& attributes, CSkinBuildState& state);
// The toolkit's own controls (SkinSystemElements.cpp): "width" and "height" default to the
// control's natural size; each side stays within kMaxSkinSide pixels after scaling.
bool BeginSystemParamCheckBox(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginSystemParamDropDownList(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginSystemActionButton(const SkinAttributes& attributes, CSkinBuildState& state);

} // namespace Velmor::AppEngine::Detail
