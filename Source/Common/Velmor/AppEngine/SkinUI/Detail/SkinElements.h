#pragma once

#include "Velmor/AppEngine/SkinUI/Detail/CSkinBuildState.h"

#include <span>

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

// Script-drawn elements (SkinScriptElements.cpp).
/** Pre-parse: the ids a render script "requires" become required (a canvas's drag and drop ids too). */
bool CollectRenderScriptIds(const SkinAttributes& attributes, CSkinBuildState& state);
bool CollectCanvasIds(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginCanvas(const SkinAttributes& attributes, CSkinBuildState& state);
bool BeginGLObject3D(const SkinAttributes& attributes, CSkinBuildState& state);
/** The end of every 3-D object: the popped object becomes the last closed sibling. */
bool End3DObject(CSkinBuildState& state);

} // namespace Velmor::AppEngine::Detail
