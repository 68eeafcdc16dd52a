// The skin language: one row per element, bound to the build state pass by pass.

#include "Velmor/Views/SkinUI/Detail/SkinElements.h"

#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Views/CustomWidgets/CCustomWidgetParser.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Containers/AttributeReaders.h"

#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

// Wraps an id collector as a table entry, constexpr so that kSkinElements can stay a compile-time
// table. The pointer must not be null: {nullptr, false} is what a row with a forgotten entry
// holds, and RegisterSkinPreParseElements would register nothing for it.
constexpr SSkinPreParseEntry PreParse(SkinElementBegin begin)
{
    return {begin, false};
}

// Pre-parse entry for elements whose only model references are their drag and drop lists, such as
// WIDGET and WINDOW. It adapts the void CollectDragDropIds to the SkinElementBegin signature and
// answers true, so these elements cannot fail the pre-parse pass.
bool CollectDragDropOnly(const SkinAttributes& attributes, CSkinBuildState& state)
{
    CollectDragDropIds(attributes, state);
    return true;
}

// Containers refer to no model object, and a parse-pass begin without its pre-parse entry would
// leave an element's ids uncollected: each row names its pre-parse entry or says it has none.
constexpr SSkinElement kSkinElements[] = {
    {"COLUMN", kNoSkinPreParse, &BeginColumn, &EndElementLevel},
    {"ROW", kNoSkinPreParse, &BeginRow, &EndElementLevel},
    {"CELL", kNoSkinPreParse, &BeginCell, &EndElementLevel},
    {"LAYER_STACK", kNoSkinPreParse, &BeginLayerStack, &EndElementLevel},
    {"TABLE", kNoSkinPreParse, &BeginTable, &EndTable},
    {"TABLE_ROW", kNoSkinPreParse, &BeginTableRow, &EndTableRow},
    {"WIDGET", PreParse(&CollectDragDropOnly), &BeginWidget, &EndWidget},
    {"WINDOW", PreParse(&CollectDragDropOnly), &BeginWindow, &EndWindow},
    {"TEXT", PreParse(&CollectStringId), &BeginText, &EndWidget},
    {"TEXT_FIELD", PreParse(&CollectStringId), &BeginTextField, &EndWidget},
    {"IMAGE", kNoSkinPreParse, &BeginImage, &EndWidget},
    {"PARAM_TEXT", PreParse(&CollectParamIds), &BeginParamText, &EndWidget},
    {"COLOR_SCALE", PreParse(&CollectParamIds), &BeginColorScale, &EndWidget},
    {"RULER", PreParse(&CollectParamIds), &BeginRuler, &EndWidget},
    {"IMAGE_PARAM_BUTTON", PreParse(&CollectControlIds), &BeginImageParamButton, &EndWidget},
    {"IMAGE_PARAM_TOGGLE_SWITCH", PreParse(&CollectControlIds), &BeginImageParamToggleSwitch, &EndWidget},
    {"INVISIBLE_PARAM_TOGGLE_SWITCH", PreParse(&CollectControlIds), &BeginInvisibleParamToggleSwitch, &EndWidget},
    {"IMAGE_PARAM_SLIDER", PreParse(&CollectControlIds), &BeginImageParamSlider, &EndWidget},
    {"INVISIBLE_PARAM_SLIDER", PreParse(&CollectControlIds), &BeginInvisibleParamSlider, &EndWidget},
    {"IMAGE_PARAM_METER", PreParse(&CollectControlIds), &BeginImageParamMeter, &EndWidget},
    {"IMAGE_PARAM_LINEAR_METER", PreParse(&CollectControlIds), &BeginImageParamLinearMeter, &EndWidget},
    {"IMAGE_PARAM_KNOB", PreParse(&CollectControlIds), &BeginImageParamKnob, &EndWidget},
    {"INVISIBLE_PARAM_KNOB", PreParse(&CollectControlIds), &BeginInvisibleParamKnob, &EndWidget},
    {"IMAGE_PARAM_MENU_BUTTON", PreParse(&CollectControlIds), &BeginImageParamMenuButton, &EndWidget},
    {"INVISIBLE_PARAM_MENU_BUTTON", PreParse(&CollectControlIds), &BeginInvisibleParamMenuButton, &EndWidget},
    {"IMAGE_ACTION_BUTTON", PreParse(&CollectActionIds), &BeginImageActionButton, &EndWidget},
    {"INVISIBLE_ACTION_BUTTON", PreParse(&CollectActionIds), &BeginInvisibleActionButton, &EndWidget},
    {"POPUP_MENU", kNoSkinPreParse, &BeginPopupMenu, &EndPopupMenu},
    {"MENU_ITEM", PreParse(&CollectMenuItemIds), &BeginMenuItem, &EndMenuItem},
    {"MENU_SEPARATOR", kNoSkinPreParse, &BeginMenuSeparator, nullptr},
    {"FILE_SELECT_MENU", PreParse(&CollectFileSelectMenuIds), &BeginFileSelectMenu, nullptr},
    {"LOAD_FONT", kNoSkinPreParse, &LoadFont, nullptr},
    {"IMAGE_GROUP_BOX", PreParse(&CollectDragDropOnly), &BeginImageGroupBox, &EndWidget},
    {"TEXT_EDIT_BOX", PreParse(&CollectStringId), &BeginTextEditBox, &EndWidget},
    {"svg", kNoSkinPreParse, &BeginSvg, &EndSvg},
    {"PARAM_TEXT_CONTROL", PreParse(&CollectControlIds), &BeginParamTextControl, &EndWidget},
    {"PARAM_TEXT_EDIT_BOX", PreParse(&CollectParamIds), &BeginParamTextEditBox, &EndWidget},
    {"INVISIBLE_PARAM_BUTTON", PreParse(&CollectControlIds), &BeginInvisibleParamButton, &EndWidget},
    {"PARAM_TOOLTIP", PreParse(&CollectParamIds), &BeginParamTooltip, &EndTooltip},
    {"TOOLTIP", PreParse(&CollectStringId), &BeginTooltip, &EndTooltip},
    {"CANVAS", PreParse(&CollectCanvasIds), &BeginCanvas, &EndWidget},
    {"GL_OBJECT_3D", PreParse(&CollectRenderScriptIds), &BeginGLObject3D, &End3DObject},
    {"VIEW_3D", PreParse(&CollectView3DIds), &BeginView3D, &EndView3D},
    {"XY_CURVES_3D", PreParse(&CollectXYCurves3DIds), &BeginXYCurves3D, &End3DObject},
    {"COLOR_SURFACE_3D", PreParse(&CollectColorSurface3DIds), &BeginColorSurface3D, &End3DObject},
    {"GRID_3D", PreParse(&CollectGrid3DIds), &BeginGrid3D, &End3DObject},
    {"GRID", PreParse(&CollectGraphIds), &BeginGrid, &EndWidget},
    {"CURVE_GRAPH", PreParse(&CollectGraphIds), &BeginCurveGraph, &EndWidget},
    {"XY_CURVES_GRAPH", PreParse(&CollectGraphIds), &BeginXYCurvesGraph, &EndWidget},
    {"CURVE_GRID", PreParse(&CollectGraphIds), &BeginCurveGrid, &EndWidget},
    {"CURVE_XSCALE", PreParse(&CollectGraphIds), &BeginCurveXScale, &EndWidget},
    {"CURVE_YSCALE", PreParse(&CollectGraphIds), &BeginCurveYScale, &EndWidget},
    {"CURVE_OVER_TIME_COLOR_MAP", PreParse(&CollectGraphIds), &BeginCurveOverTimeColorMap, &EndWidget},
    {"SURFACE_COLORMAP_2DPLOT", PreParse(&CollectGraphIds), &BeginSurfaceColorMap, &EndWidget},
    {"XYZ_PARAM_SCRATCH_PAD", PreParse(&CollectPadIds), &BeginParamScratchPad, &EndWidget},
    {"XYZ_IMAGE_PARAM_JOYSTICK", PreParse(&CollectPadIds), &BeginImageParamJoystick, &EndWidget},
    {"XYZ_PARAM_CLICK_PAD", PreParse(&CollectPadIds), &BeginParamClickPad, &EndWidget},
    {"XY_PARAM_PAD", PreParse(&CollectPadIds), &BeginParamXYPad, &EndWidget},
    {"XY_ZOOM_SELECT_PAD", PreParse(&CollectPadIds), &BeginXYZoomSelectPad, &EndWidget},
    {"VLML_WIDGET", PreParse(&CollectSubSkinIds), &BeginSubSkin, &EndWidget},
    {"SYSTEM_PARAM_CHECKBOX", PreParse(&CollectControlIds), &BeginSystemParamCheckBox, &EndWidget},
    {"SYSTEM_PARAM_DROPDOWN_LIST", PreParse(&CollectControlIds), &BeginSystemParamDropDownList, &EndWidget},
    {"SYSTEM_ACTION_BUTTON", PreParse(&CollectActionIds), &BeginSystemActionButton, &EndWidget},
    {"VLML_WINDOW", PreParse(&CollectSubSkinIds), &BeginSubSkinWindow, &EndWindow},
};

// Carries a plain begin function into the parser's command interface together with the state it
// works on. Both passes use it: for TEXT_EDIT_BOX it holds CollectStringId in the pre-parse pass
// and BeginTextEditBox in the build pass.
class CSkinElementBegin final : public CSkinParser::BeginCommand
{
public:
    CSkinElementBegin(SkinElementBegin entry, CSkinBuildState& state) : mEntry(entry), mState(state) {}
    // The entry's answer goes back to the parser unchanged, and mEntry is called without a null
    // check: the registration loops create a command only for a non-null entry.
    bool Execute(const SkinAttributes& attributes) override { return mEntry(attributes, mState); }

private:
    SkinElementBegin mEntry;
    // Held by reference, so the build state must outlive the parser's use of its handlers.
    CSkinBuildState& mState;
};

// The counterpart for closing tags. It receives no attributes, so whatever an end needs from its
// begin has to travel through the build state's stacks.
class CSkinElementEnd final : public CSkinParser::EndCommand
{
public:
    CSkinElementEnd(SkinElementEnd entry, CSkinBuildState& state) : mEntry(entry), mState(state) {}
    bool Execute() override { return mEntry(mState); }

private:
    SkinElementEnd mEntry;
    CSkinBuildState& mState;
};

/** A custom widget element in the pre-parse pass: its throw-away widget's ids become required. */
class CCustomWidgetPreParse final : public CSkinParser::BeginCommand
{
public:
    CCustomWidgetPreParse(CCustomWidgetParser& custom, CSkinBuildState& state) : mCustom(custom), mState(state) {}
    bool Execute(const SkinAttributes& attributes) override
    {
        // Drag and drop ids belong to the skin rather than to the custom widget, so they are
        // collected here first and stay required even when the widget's own pre-parse fails. The
        // pass result is that of the widget's pre-parse alone.
        CollectDragDropIds(attributes, mState);
        return mCustom.PreParse(mState.mModelFactory, attributes);
    }

private:
    CCustomWidgetParser& mCustom;
    CSkinBuildState& mState;
};

/** A custom widget element in the build pass: the wrapper placed as a light widget the skin owns. */
class CCustomWidgetBegin final : public CSkinParser::BeginCommand
{
public:
    CCustomWidgetBegin(CCustomWidgetParser& custom, CSkinBuildState& state) : mCustom(custom), mState(state) {}
    bool Execute(const SkinAttributes& attributes) override
    {
        // Opens the element's style level before the factory runs, so that both the failure path
        // and the placed path have the level that EndWidget closes.
        mState.BeginElementStyle(attributes, false);
        SCustomWidgetPlacement custom;
        // Build returns the wrapper and fills custom with the size and the fitting, sizing and
        // mouse flags that the placement below copies; those values are used only when a wrapper
        // came back.
        std::unique_ptr<CCustomWidgetWrapper> wrapper = mCustom.Build(mState.mModelFactory, attributes, custom);
        if (wrapper == nullptr)
        {
            mState.Log(0, mCustom.GetElementName() + ": the custom widget factory made no widget");
            // The frame and level the end pops, with nothing in them.
            mState.AddLayoutCell(nullptr, attributes);
            // The enclosing widget's entry is pushed a second time, so nested elements still find
            // a current widget and EndWidget removes this frame instead of the enclosing widget's
            // own.
            mState.PushWidgetFrame(mState.CurrentWidgetEntry(), {});
            // The stacks are balanced at this point, but the element still counts as failed.
            return false;
        }
        SPlacement placement;
        // The factory's size passes through ClampLength side by side before it reaches the layout,
        // each call naming the side it checks.
        placement.size = Core::C2DSize(mState.ClampLength(custom.size.width, -1, "width"),
                                       mState.ClampLength(custom.size.height, -1, "height"));
        placement.fitWidth = custom.fitWidth;
        placement.fitHeight = custom.fitHeight;
        placement.applySize = custom.explicitSize;
        placement.mouseSensitiveByDefault = custom.mouseSensitiveByDefault;
        // release() gives up the unique_ptr's ownership as the call is made, so nothing that can
        // return early may come between the release and the placement. PlaceLightWidget also opens
        // the frame and level that EndWidget pops later.
        return mState.PlaceLightWidget(*wrapper.release(), attributes, placement, true);
    }

private:
    CCustomWidgetParser& mCustom;
    CSkinBuildState& mState;
};

} // namespace

// The span views a constexpr array with static storage, so it stays valid for the whole run and
// callers may keep it.
std::span<const SSkinElement> SkinElements()
{
    return kSkinElements;
}

// Build pass: a begin and an end handler are registered independently for each row.
// MENU_SEPARATOR, FILE_SELECT_MENU and LOAD_FONT have a null end and get a begin handler only, so
// their begin functions must leave nothing open for an end to close.
void RegisterSkinParseElements(CSkinParser& parser, CSkinBuildState& state)
{
    for (const SSkinElement& element : kSkinElements)
    {
        if (element.begin != nullptr)
            parser.RegisterElementBeginHandler(element.name, new CSkinElementBegin(element.begin, state));
        if (element.end != nullptr)
            parser.RegisterElementEndHandler(element.name, new CSkinElementEnd(element.end, state));
    }
    // Custom elements follow the built-in rows. Each command refers to the parser object itself,
    // not to the loop variable, so the entries of mCustomWidgetParsers must stay alive while the
    // handlers can run.
    for (const auto& custom : state.mCustomWidgetParsers)
    {
        const char* name = custom->GetElementName().c_str();
        parser.RegisterElementBeginHandler(name, new CCustomWidgetBegin(*custom, state));
        // Custom elements share the built-in EndWidget, which is why CCustomWidgetBegin has to
        // leave one frame and one level behind on each of its paths.
        parser.RegisterElementEndHandler(name, new CSkinElementEnd(&EndWidget, state));
    }
}

// Pre-parse pass: begin handlers only, since collecting ids opens no level or frame. It must run
// before the model is built, because the ids gathered here tell the factory which objects are
// required. IMAGE, marked kNoSkinPreParse, gets no handler, while TEXT gets CollectStringId.
void RegisterSkinPreParseElements(CSkinParser& parser, CSkinBuildState& state)
{
    for (const SSkinElement& element : kSkinElements)
        if (element.preParse.begin != nullptr)
            parser.RegisterElementBeginHandler(element.name, new CSkinElementBegin(element.preParse.begin, state));
    for (const auto& custom : state.mCustomWidgetParsers)
        parser.RegisterElementBeginHandler(custom->GetElementName().c_str(), new CCustomWidgetPreParse(*custom, state));
}

void CollectDragDropIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    CSkinModelFactory& factory = state.mModelFactory;
    // An element may be a drag source, a drop target, both or neither, so the source list is
    // handed over before the early return below. An absent attribute arrives here as null.
    factory.AddObjectIdList(attributes.GetValue("drag_source_ids"), nullptr);
    const char* targets = attributes.GetValue("drop_target_ids");
    // Only an absent attribute ends the collection. drop_target_ids="" still goes on and makes
    // "alive" and the dropped-file strings required, matching SetupDropTarget, which also accepts
    // a present but empty list.
    if (targets == nullptr)
        return;
    factory.AddObjectIdList(targets, nullptr);
    // Added as a single id rather than a list, and only for drop targets: an element with nothing
    // but drag_source_ids does not make "alive" required.
    factory.GetRequiredObjectIds().AddObjectId("alive");
    // The name and path strings are written when a file is dropped, so they count only on an
    // element that takes drops; without drop_target_ids both attributes are ignored here.
    factory.AddObjectIdList(attributes.GetValue("dropped_file_name_string_ids"), nullptr);
    factory.AddObjectIdList(attributes.GetValue("dropped_file_path_string_ids"), nullptr);
}

} // namespace Velmor::AppEngine::Detail
