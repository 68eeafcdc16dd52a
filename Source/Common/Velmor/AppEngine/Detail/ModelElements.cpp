// The model language: one row per element, bound to the build state pass by pass.

#include "Velmor/AppEngine/Detail/ModelElements.h"

#include "Velmor/AppEngine/Parsing/CSkinParser.h"

namespace Velmor::AppEngine::Detail
{

namespace
{

// Fills the pre-parse column for elements that do collect ids. The closing handler is optional,
// and only COLLECTION and FOREACH give one.
constexpr SPreParseEntry PreParse(ElementBegin begin, ElementEnd end = nullptr)
{
    return {begin, end, false};
}

// A parse-pass begin without its pre-parse entry leaves the element's ids uncollected, so an
// object it refers to is never created: each row names its pre-parse entry or says it has none.
constexpr SModelElement kModelElements[] = {
    {"MODEL", PreParse(&CollectModelName), &BeginModel, &BuildModel},
    {"PARAM_LINK", PreParse(&CollectLinkIds), &CreateParamLink, nullptr},
    {"PARAM_TO_STRING_LINK", PreParse(&CollectLinkIds), &CreateParamToStringLink, nullptr},
    {"PARAM_MULTI_LINK", PreParse(&CollectMultiLinkIds), &CreateParamMultiLink, nullptr},
    {"PARAM_CONNECTION", PreParse(&CollectConnectionIds), &CreateParamConnection, nullptr},
    {"CURVE_LINK", PreParse(&CollectLinkIds), &CreateCurveLink, nullptr},
    {"SURFACE_LINK", PreParse(&CollectLinkIds), &CreateSurfaceLink, nullptr},
    {"CURVE_MULTI_LINK", PreParse(&CollectMultiLinkIds), &CreateCurveMultiLink, nullptr},
    {"STRING_LINK", PreParse(&CollectLinkIds), &CreateStringLink, nullptr},
    {"STRING_MULTI_LINK", PreParse(&CollectMultiLinkIds), &CreateStringMultiLink, nullptr},
    {"PARAM_ANIMATED_LINK", PreParse(&CollectLinkIds), &CreateParamAnimatedLink, nullptr},
    {"PROPERTY_LINK", PreParse(&CollectLinkIds), &CreatePropertyLink, nullptr},
    {"PARAM", PreParse(&CollectObjectId), &CreateParam, nullptr},
    {"FORMULA_PARAM", PreParse(&CollectFormulaIds), &CreateFormulaParam, nullptr},
    {"PARAM_ANIMATOR", PreParse(&CollectSourceParamIds), &CreateParamAnimator, nullptr},
    {"CURVE", PreParse(&CollectObjectId), &CreateCurve, nullptr},
    {"FORMULA_CURVE", PreParse(&CollectFormulaIds), &CreateFormulaCurve, nullptr},
    {"CURVE_FROM_PARAM_OVER_TIME", PreParse(&CollectSourceParamIds), &CreateCurveFromParamOverTime, nullptr},
    {"CURVE_VALUE_PARAM", PreParse(&CollectValueParamIds), &CreateCurveValueParam, nullptr},
    {"SURFACE", PreParse(&CollectObjectId), &CreateSurface, nullptr},
    {"FORMULA_SURFACE", PreParse(&CollectFormulaIds), &CreateFormulaSurface, nullptr},
    {"SURFACE_FROM_CURVE_OVER_TIME", PreParse(&CollectSourceCurveIds), &CreateSurfaceFromCurveOverTime, nullptr},
    {"SURFACE_VALUE_PARAM", PreParse(&CollectValueParamIds), &CreateSurfaceValueParam, nullptr},
    {"STRING", PreParse(&CollectObjectId), &CreateString, nullptr},
    {"FUNCTION_INVOKE_ACTION", PreParse(&CollectFunctionInvokeIds), &CreateFunctionInvokeAction, nullptr},
    {"ACTION", PreParse(&CollectActionIds), &CreateAction, nullptr},
    {"ACTION_TRIGGER", PreParse(&CollectActionTriggerIds), &CreateActionTrigger, nullptr},
    // A timer refers to nothing by id.
    {"TIMER", kNoPreParse, &CreateTimer, nullptr},
    {"PROPERTY", PreParse(&CollectObjectId), &CreateProperty, nullptr},
    {"CONST_PROPERTY_SELECTOR", PreParse(&CollectIdLists), &CreateConstPropertySelector, nullptr},
    {"PERSISTENT_PARAMS", PreParse(&CollectIdLists), &AddPersistentObjects, nullptr},
    {"PERSISTENT_OBJECTS", PreParse(&CollectIdLists), &AddPersistentObjects, nullptr},
    {"EXPOSED_OBJECTS", PreParse(&CollectIdLists), &AddScriptObjects, nullptr},
    // Only asks for ids; the parse pass skips it as an unknown tag.
    {"REQUIRED_OBJECTS", PreParse(&CollectIdLists), nullptr, nullptr},
    {"COLLECTION", PreParse(&CollectCollectionIds, &EndCollectCollectionIds), &BeginCollection, &EndCollection},
    {"FOREACH", PreParse(&CollectForEachIds, &EndCollectCollectionIds), &BeginForEach, &EndForEach},
    {"GROUP", PreParse(&CollectGroupIds), &CreateGroup, nullptr},
    {"SCRIPT", PreParse(&CollectScriptIds), &LoadScript, nullptr},
    // Gives an object a script class without requiring the object.
    {"SCRIPT_OBJECT_CLASS", kNoPreParse, &SetScriptObjectClass, nullptr},
};

// Wraps a plain table function as the command object the parser expects, adding the build state
// that the parser knows nothing about. The state is held by reference, so it must outlive the
// parser's use of the handler.
class CElementBegin final : public CSkinParser::BeginCommand
{
public:
    CElementBegin(ElementBegin entry, CModelBuildState& state) : mEntry(entry), mState(state) {}
    // The function's result goes straight back to the parser, so a false from a Create function is
    // what the parser sees.
    bool Execute(const Attributes& attributes) override { return mEntry(attributes, mState); }

private:
    ElementBegin mEntry;
    CModelBuildState& mState;
};

// Counterpart for closing tags. It receives no attributes, so whatever an end function needs from
// its opening tag has to be kept in the build state.
class CElementEnd final : public CSkinParser::EndCommand
{
public:
    CElementEnd(ElementEnd entry, CModelBuildState& state) : mEntry(entry), mState(state) {}
    bool Execute() override { return mEntry(mState); }

private:
    ElementEnd mEntry;
    CModelBuildState& mState;
};

// Registers only the handlers that exist. A null entry adds nothing, which is how REQUIRED_OBJECTS
// stays unknown to the parse pass and how PARAM gets no end handler.
void Register(CSkinParser& parser, CModelBuildState& state, const char* name, ElementBegin begin, ElementEnd end)
{
    if (begin != nullptr)
        parser.RegisterElementBeginHandler(name, new CElementBegin(begin, state));
    if (end != nullptr)
        parser.RegisterElementEndHandler(name, new CElementEnd(end, state));
}

} // namespace

// The span refers to the constant table itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const SModelElement> ModelElements()
{
    return kModelElements;
}

// Binds the second pass, which creates the objects. It needs the same state the pre-parse pass has
// filled, because the Create functions for PARAM, CURVE and others build only ids already required
// there; with an empty set they would succeed and create nothing.
void RegisterParseElements(CSkinParser& parser, CModelBuildState& state)
{
    for (const SModelElement& element : kModelElements)
        Register(parser, state, element.name, element.begin, element.end);
}

// Binds the first pass, which only gathers ids. For a PARAM with id "gain" and persistent set,
// CollectObjectId requires "gain", and in the parse pass CreateParam then finds it and builds it.
// Running this over the whole model first lets an element require an object that is declared
// before it, since by the time that object's tag is parsed the id is already known.
void RegisterPreParseElements(CSkinParser& parser, CModelBuildState& state)
{
    for (const SModelElement& element : kModelElements)
        Register(parser, state, element.name, element.preParse.begin, element.preParse.end);
}

} // namespace Velmor::AppEngine::Detail
