#pragma once

#include "Velmor/AppEngine/Detail/CModelBuildState.h"

#include <span>

namespace Velmor::Core
{
class IEventProvider;
}
namespace Velmor::DataModel::Objects
{
class CCurveInfo;
class CSurfaceInfo;
} // namespace Velmor::DataModel::Objects

namespace Velmor::AppEngine::Detail
{

/** An element's begin: false fails the pass (the element has logged why). */
using ElementBegin = bool (*)(const Attributes& attributes, CModelBuildState& state);
/** An element's end, after its content. */
using ElementEnd = bool (*)(CModelBuildState& state);

/** What an element does in the pre-parse pass. A row says "none" on purpose (kNoPreParse): an
    entry left out of a row reads as neither, and the table's test finds it. */
struct SPreParseEntry
{
    ElementBegin begin;
    ElementEnd end;
    bool none;
};
inline constexpr SPreParseEntry kNoPreParse{nullptr, nullptr, true};

/** One element of the model language: its pre-parse entry, then its parse-pass begin and end (a
    null begin: the parse pass skips the element as an unknown tag). */
struct SModelElement
{
    const char* name;
    SPreParseEntry preParse;
    ElementBegin begin;
    ElementEnd end;
};

/** The model language, one row per element name. */
std::span<const SModelElement> ModelElements();

/** The pass's handlers of every row, bound to the state. */
void RegisterParseElements(CSkinParser& parser, CModelBuildState& state);
void RegisterPreParseElements(CSkinParser& parser, CModelBuildState& state);

// ---- the entries, by family ----

// MODEL and the id lists (CSkinModelFactory.cpp, Detail/ModelDeclarationsElements.cpp).
bool BeginModel(const Attributes& attributes, CModelBuildState& state);
bool BuildModel(CModelBuildState& state);
bool CollectModelName(const Attributes& attributes, CModelBuildState& state);
bool CreateParam(const Attributes& attributes, CModelBuildState& state);
bool CreateString(const Attributes& attributes, CModelBuildState& state);
bool CreateProperty(const Attributes& attributes, CModelBuildState& state);
bool AddPersistentObjects(const Attributes& attributes, CModelBuildState& state);
bool AddScriptObjects(const Attributes& attributes, CModelBuildState& state);
bool CollectObjectId(const Attributes& attributes, CModelBuildState& state);
bool CollectIdLists(const Attributes& attributes, CModelBuildState& state);

// Links.
bool CreateParamLink(const Attributes& attributes, CModelBuildState& state);
bool CreateParamToStringLink(const Attributes& attributes, CModelBuildState& state);
bool CreateCurveLink(const Attributes& attributes, CModelBuildState& state);
bool CreateSurfaceLink(const Attributes& attributes, CModelBuildState& state);
bool CreateStringLink(const Attributes& attributes, CModelBuildState& state);
bool CreatePropertyLink(const Attributes& attributes, CModelBuildState& state);
bool CollectLinkIds(const Attributes& attributes, CModelBuildState& state);

// MultiLinks and the connection.
bool CreateParamMultiLink(const Attributes& attributes, CModelBuildState& state);
bool CreateCurveMultiLink(const Attributes& attributes, CModelBuildState& state);
bool CreateStringMultiLink(const Attributes& attributes, CModelBuildState& state);
bool CreateParamConnection(const Attributes& attributes, CModelBuildState& state);
bool CollectMultiLinkIds(const Attributes& attributes, CModelBuildState& state);
bool CollectConnectionIds(const Attributes& attributes, CModelBuildState& state);

// Animations.
bool CreateParamAnimatedLink(const Attributes& attributes, CModelBuildState& state);
bool CreateParamAnimator(const Attributes& attributes, CModelBuildState& state);
bool CreateCurveFromParamOverTime(const Attributes& attributes, CModelBuildState& state);
bool CreateSurfaceFromCurveOverTime(const Attributes& attributes, CModelBuildState& state);
bool CollectSourceParamIds(const Attributes& attributes, CModelBuildState& state);
bool CollectSourceCurveIds(const Attributes& attributes, CModelBuildState& state);

// ValueParams.
bool CreateCurveValueParam(const Attributes& attributes, CModelBuildState& state);
bool CreateSurfaceValueParam(const Attributes& attributes, CModelBuildState& state);
bool CollectValueParamIds(const Attributes& attributes, CModelBuildState& state);

// Curves and Formulas.
bool CreateCurve(const Attributes& attributes, CModelBuildState& state);
bool CreateSurface(const Attributes& attributes, CModelBuildState& state);
bool CreateFormulaParam(const Attributes& attributes, CModelBuildState& state);
bool CreateFormulaCurve(const Attributes& attributes, CModelBuildState& state);
bool CreateFormulaSurface(const Attributes& attributes, CModelBuildState& state);
bool CollectFormulaIds(const Attributes& attributes, CModelBuildState& state);

// Selector.
bool CreateConstPropertySelector(const Attributes& attributes, CModelBuildState& state);

// Collections.
bool BeginCollection(const Attributes& attributes, CModelBuildState& state);
bool EndCollection(CModelBuildState& state);
bool BeginForEach(const Attributes& attributes, CModelBuildState& state);
bool EndForEach(CModelBuildState& state);
bool CreateGroup(const Attributes& attributes, CModelBuildState& state);
bool CollectCollectionIds(const Attributes& attributes, CModelBuildState& state);
bool CollectForEachIds(const Attributes& attributes, CModelBuildState& state);
bool EndCollectCollectionIds(CModelBuildState& state);
bool CollectGroupIds(const Attributes& attributes, CModelBuildState& state);

// Actions, triggers, timers and scripts.
bool CreateAction(const Attributes& attributes, CModelBuildState& state);
bool CreateFunctionInvokeAction(const Attributes& attributes, CModelBuildState& state);
bool CreateActionTrigger(const Attributes& attributes, CModelBuildState& state);
bool CreateTimer(const Attributes& attributes, CModelBuildState& state);
bool LoadScript(const Attributes& attributes, CModelBuildState& state);
bool SetScriptObjectClass(const Attributes& attributes, CModelBuildState& state);
bool CollectFunctionInvokeIds(const Attributes& attributes, CModelBuildState& state);
bool CollectActionIds(const Attributes& attributes, CModelBuildState& state);
bool CollectActionTriggerIds(const Attributes& attributes, CModelBuildState& state);
bool CollectScriptIds(const Attributes& attributes, CModelBuildState& state);

// ---- steps one family lends another ----

/** The built-in "alive" parameter over the model's enabled state, when required (Links). */
void AddAliveObject(CModelBuildState& state);
/** The built-in "gui." objects over the GUI capture, when set and required (Gui). */
void AddGuiObjects(CModelBuildState& state);
/** The build steps of the collections: the prototypes (when they are made), then their removal. */
bool PreCompileCollections(CModelBuildState& state);
void RemoveCollectionPrototypes(CModelBuildState& state);
/** The script build stages; each answers whether the engine succeeded (Scripts). */
bool PreCompileScriptModel(CModelBuildState& state, IAppScriptEngine& engine);
bool CompileScripts(CModelBuildState& state, ISkinModel& owner);
/** Runs the code on every value change of the parameter, once the scripts are built. */
void AddValueChangedScript(CModelBuildState& state, const char* id, Core::IEventProvider& valueChanged,
                           const char* code);
/** The axes of a curve or surface from the prefixed parameter attributes (Formulas). */
bool ReadCurveAxes(CModelBuildState& state, const Attributes& attributes, DataModel::Objects::CCurveInfo& info);
bool ReadSurfaceAxes(CModelBuildState& state, const Attributes& attributes, DataModel::Objects::CSurfaceInfo& info);
/** The condition of a trigger, owned by the model, its variables queued; null when the formula
    does not compile. */
DataModel::IConstCaptureParam* CreateConditionObject(CModelBuildState& state, const char* formula);
/** The names a condition formula uses become required ids; false when it does not compile. */
bool CollectConditionIds(CModelBuildState& state, const char* formula);

} // namespace Velmor::AppEngine::Detail
