// Formula objects: read-only model objects computed from a formula over other objects.

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Detail/ModelElements.h"

#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/Connect/TConnectByRefWithIdCommand.h"
#include "Velmor/AppEngine/TFunctionToCaptureObjectAdapter.h"
#include "Velmor/AppEngine/TParametrizedCaptureObject.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/Params/CConstantToCaptureParamAdapter.h"
#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/ValueText/CParamTextEnumValueBuilderString.h"
#include "Velmor/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObjectWrapper.h"
#include "Velmor/Math/FormulaBuilders.h"
#include "Velmor/Math/IConstant.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Velmor::AppEngine
{

namespace
{

using CFormulaParam =
    TParametrizedCaptureObject<Math::IConstant, DataModel::Objects::CConstantToCaptureParamAdapter,
                               DataModel::TIConstCaptureObjectWrapper<double, DataModel::Objects::IConstParamInfo>>;

using CFormulaCurve = TParametrizedCaptureObject<
    Math::IFunction,
    TFunctionToCaptureObjectAdapter<Math::IFunction, DataModel::Objects::IConstCurveInfo,
                                    DataModel::Objects::CCurveInfo>,
    DataModel::TIConstCaptureObjectWrapper<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>>;
using CFormulaSurface = TParametrizedCaptureObject<
    Math::IBinaryFunction,
    TFunctionToCaptureObjectAdapter<Math::IBinaryFunction, DataModel::Objects::IConstSurfaceInfo,
                                    DataModel::Objects::CSurfaceInfo>,
    DataModel::TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>>;

// The fallback stands in only for a missing attribute. One that is present but empty comes back as
// the empty string, so variable="" does not turn into "x".
const char* AttributeOr(const Containers::IConstNamedAttributes& attributes, const char* name, const char* fallback)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : fallback;
}

// Takes ownership of the iterator and destroys it after the walk, so callers can pass the result
// of a Create...Iterator() call straight in. A null iterator counts as an empty list.
template <class Visit>
void ForEachName(Containers::IConstValueIterator<const char*>* iterator, Visit visit)
{
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(iterator);
    if (names == nullptr)
        return;
    for (names->First(); !names->IsDone(); names->Next())
        visit(names->GetValue());
}

} // namespace

namespace Detail
{

namespace
{

// Turns each free name of the compiled formula into a queued command that looks the object up by
// id and hands it to the matching setter. Constant names bind to parameters, one-argument function
// names to curves and two-argument ones to surfaces. The commands refer to the object itself, so
// the callers give it to the model first and queue its variables afterwards.
template <class TObject>
void QueueFormulaVariables(CModelBuildState& state, TObject& object)
{
    const auto& function = object.GetParametrizedFunction();
    ForEachName(function.CreateConstantNamesIterator(), [&](const char* name) {
        state.AddLinkCommand(new TConnectByRefWithIdCommand<TObject, DataModel::IConstCaptureParam>(
            *state.mObjects, object, &TObject::SetParamVariable, name));
    });
    ForEachName(function.CreateFunctionNamesIterator(), [&](const char* name) {
        state.AddLinkCommand(new TConnectByRefWithIdCommand<TObject, DataModel::IConstCaptureCurve>(
            *state.mObjects, object, &TObject::SetCurveVariable, name));
    });
    ForEachName(function.CreateBinaryFunctionNamesIterator(), [&](const char* name) {
        state.AddLinkCommand(new TConnectByRefWithIdCommand<TObject, DataModel::IConstCaptureSurface>(
            *state.mObjects, object, &TObject::SetSurfaceVariable, name));
    });
}

// Reads one axis of a curve or surface from the attributes that carry the prefix: with "x_", an
// attribute of the axis is looked up under its usual name with x_ in front. The incoming axis
// supplies the starting values, and the result is written back to it even when a read fails, with
// the failure reported through the return value.
bool ReadAxisAttributes(CModelBuildState& state, const Attributes& attributes, const char* prefix,
                        DataModel::Objects::CParamInfo& axis)
{
    // The axis is read into a copy that the curve or surface info takes over; the enumeration
    // texts travel as the copy's own converter.
    DataModel::Objects::CParamInfo read(axis);
    // Kept only to compare identities after the read: the same pointer means that the attributes
    // did not install a mapper of their own.
    const DataModel::Objects::IParamPositionMapper* copied = read.GetPositionMapper();
    const bool ok = state.ReadParamAttributes(read, attributes, prefix);
    // A copied info maps through the mapper cloned at copy time, which the range read since has
    // not reached: unless the attributes chose a mapper, the axis maps linearly over its range.
    if (read.GetPositionMapper() == copied)
        read.SetPositionMapper(
            new DataModel::Objects::CLinearPositionMapper(read.GetType(), read.GetMinValue(), read.GetMaxValue()),
            true);
    // What a read leaves pending in the state is dropped here, so nothing from the x axis can leak
    // into the y axis or into the next parameter. CreateFormulaParam instead passes it on through
    // AddPendingParamObjects.
    state.mPendingValueFormat.reset();
    state.mPendingEnumBuilder.reset();
    state.mPendingEnumId.clear();
    axis.CopyFrom(read);
    return ok;
}

// The shared path of formula curves and surfaces. It owns the compiled function from the first
// line, so each early return frees it. The id and the formula are checked before the required ids,
// which means a broken formula fails the pass even for an object nobody uses, while a valid but
// unused one is skipped with success. The kind only fills in the log messages.
template <class TObject, class TFunction, class ReadInfo, class Add>
bool CreateFormulaFunctionObject(CModelBuildState& state, const Attributes& attributes, const char* kind,
                                 TFunction* compiled, ReadInfo readInfo, Add add)
{
    std::unique_ptr<TFunction> function(compiled);
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        state.Log(0, std::string("Cannot create ") + kind + ", id field is empty.");
        return false;
    }
    if (function == nullptr || function->GetFunction() == nullptr)
    {
        state.Log(0, std::string("Cannot create ") + kind + ", invalid formula.");
        return false;
    }
    if (!state.mRequiredIds->IsObjectIdIncluded(id))
        return true;
    // From here the function belongs to the new object. Its info is filled in before the object is
    // added, so the model receives it with its axes already set.
    auto* object = new TObject(function.release());
    const bool read = readInfo(object->GetInfoObject());
    if (!add(id, object))
        return false;
    state.RegisterFlags(attributes, id);
    // Reached only once the model has accepted the object under its id. A failed axis read does
    // not stop this: the object stays registered with its variables queued, and the false returned
    // at the end fails the pass.
    QueueFormulaVariables(state, *object);
    return read;
}

} // namespace

// Follows the same order of checks as CreateFormulaFunctionObject, but stays separate because a
// parameter has a single info read without a prefix, and because that read can leave pending
// objects that have to be added to the model too.
bool CreateFormulaParam(const Attributes& attributes, CModelBuildState& state)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        state.Log(0, "Cannot create param, id field is empty.");
        return false;
    }
    const char* formula = attributes.GetValue("formula");
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> function(
        formula != nullptr ? Math::CreateParametrizedConstantFromFormula(formula) : nullptr);
    // Covers a missing formula attribute as well as one that does not compile, since both leave no
    // usable function.
    if (function == nullptr || function->GetFunction() == nullptr)
    {
        state.Log(0, "Cannot create param, invalid formula.");
        return false;
    }
    if (!state.mRequiredIds->IsObjectIdIncluded(id))
        return true;
    auto* object = new CFormulaParam(function.release());
    bool ok = state.ReadParamAttributes(object->GetInfoObject(), attributes, "");
    const bool added = state.mModel->AddDisconnectableConstParam(id, object, state.mRequiredIds, true);
    // Called before the result of the add is looked at, and placed to the left of && so that it
    // runs even when the attributes failed to read. Swapping the operands would leave the pending
    // objects in the state for the next element.
    ok = state.AddPendingParamObjects() && ok;
    if (!added)
        return false;
    state.RegisterFlags(attributes, id);
    QueueFormulaVariables(state, *object);
    return ok;
}

// Works on copies of both axis infos and sets them back together at the end. An axis that fails to
// read does not keep the other from being read and stored.
bool ReadCurveAxes(CModelBuildState& state, const Attributes& attributes, DataModel::Objects::CCurveInfo& info)
{
    DataModel::Objects::CParamInfo x(info.GetXInfo());
    DataModel::Objects::CParamInfo y(info.GetYInfo());
    bool ok = ReadAxisAttributes(state, attributes, "x_", x);
    // The call stands before && ok on purpose: the y axis is read, and its errors are logged, even
    // if the x axis has already failed.
    ok = ReadAxisAttributes(state, attributes, "y_", y) && ok;
    info.SetXInfo(x);
    info.SetYInfo(y);
    return ok;
}

// The three-axis counterpart of ReadCurveAxes, with the same rule that a failure on one axis is
// remembered while the remaining ones are still read.
bool ReadSurfaceAxes(CModelBuildState& state, const Attributes& attributes, DataModel::Objects::CSurfaceInfo& info)
{
    DataModel::Objects::CParamInfo x(info.GetXInfo());
    DataModel::Objects::CParamInfo y(info.GetYInfo());
    DataModel::Objects::CParamInfo z(info.GetZInfo());
    bool ok = ReadAxisAttributes(state, attributes, "x_", x);
    ok = ReadAxisAttributes(state, attributes, "y_", y) && ok;
    ok = ReadAxisAttributes(state, attributes, "z_", z) && ok;
    info.SetXInfo(x);
    info.SetYInfo(y);
    info.SetZInfo(z);
    return ok;
}

// The attribute "variable" names the argument of the formula, "x" by default: with variable="t",
// the t in the formula is the curve's argument and not a model object to connect. A missing
// formula is passed on as null, which the helper reports as invalid. The lambdas may capture by
// reference because the helper calls them before it returns.
bool CreateFormulaCurve(const Attributes& attributes, CModelBuildState& state)
{
    const char* formula = attributes.GetValue("formula");
    return CreateFormulaFunctionObject<CFormulaCurve>(
        state, attributes, "curve",
        formula != nullptr
            ? Math::CreateParametrizedFunctionFromFormula(formula, AttributeOr(attributes, "variable", "x"))
            : nullptr,
        [&](DataModel::Objects::CCurveInfo& info) { return ReadCurveAxes(state, attributes, info); },
        [&](const char* id, CFormulaCurve* object) {
            return state.mModel->AddDisconnectableConstCurve(id, object, state.mRequiredIds, true);
        });
}

// Works like CreateFormulaCurve with two arguments, named by "x_variable" and "y_variable". These
// attributes name formula arguments, whereas the other x_ and y_ attributes describe the axes.
bool CreateFormulaSurface(const Attributes& attributes, CModelBuildState& state)
{
    const char* formula = attributes.GetValue("formula");
    return CreateFormulaFunctionObject<CFormulaSurface>(
        state, attributes, "surface",
        formula != nullptr
            ? Math::CreateParametrizedBinaryFunctionFromFormula(formula, AttributeOr(attributes, "x_variable", "x"),
                                                                AttributeOr(attributes, "y_variable", "y"))
            : nullptr,
        [&](DataModel::Objects::CSurfaceInfo& info) { return ReadSurfaceAxes(state, attributes, info); },
        [&](const char* id, CFormulaSurface* object) {
            return state.mModel->AddDisconnectableConstSurface(id, object, state.mRequiredIds, true);
        });
}

// The pre-parse half of the formula elements: it compiles the formula only to learn which names it
// uses and makes them required ids, so that the objects are there when QueueFormulaVariables asks
// for them in the parse pass. An element without an id passes silently here, because the parse
// pass logs and rejects it.
bool CollectFormulaIds(const Attributes& attributes, CModelBuildState& state)
{
    const char* id = attributes.GetValue("id");
    const char* formula = attributes.GetValue("formula");
    if (id == nullptr || *id == '\0')
        return true;
    // The pre-parse compiles with the default variable names, whatever the element says.
    const std::string element = state.mParser->GetCurrentElementName();
    bool compiled = false;
    // A generic lambda, since the three builders return different function types. It owns the
    // function it is given and frees it on return; compiled stays false unless there is a usable
    // function inside.
    auto collect = [&](auto* function) {
        std::unique_ptr<std::remove_pointer_t<decltype(function)>> owned(function);
        if (owned == nullptr || owned->GetFunction() == nullptr)
            return;
        compiled = true;
        // One list can hold all three iterators because they share a type, whatever kind of object
        // the names stand for. ForEachName frees each of them.
        for (auto* iterator : {owned->CreateConstantNamesIterator(), owned->CreateFunctionNamesIterator(),
                               owned->CreateBinaryFunctionNamesIterator()})
            ForEachName(iterator, [&](const char* name) { state.mRequiredIds->AddObjectId(name); });
    };
    if (formula != nullptr)
    {
        // The element name picks the builder, so the handler can serve several elements. Any name
        // other than the two tested here is compiled as a formula with a single value and no
        // argument.
        if (element == "FORMULA_CURVE")
            collect(Math::CreateParametrizedFunctionFromFormula(formula, "x"));
        else if (element == "FORMULA_SURFACE")
            collect(Math::CreateParametrizedBinaryFunctionFromFormula(formula, "x", "y"));
        else
            collect(Math::CreateParametrizedConstantFromFormula(formula));
    }
    if (!compiled)
    {
        state.Log(0, std::string(id) + ": cannot create object (invalid formula)");
        return false;
    }
    // The element's own id gets the ordinary treatment last, after the formula has proved valid.
    // The result of the call does not affect this handler's own.
    CollectObjectId(attributes, state);
    return true;
}

// Logs nothing on failure, so the caller has to report a null result. The returned pointer must
// not be deleted by the caller.
DataModel::IConstCaptureParam* CreateConditionObject(CModelBuildState& state, const char* formula)
{
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> function(
        formula != nullptr ? Math::CreateParametrizedConstantFromFormula(formula) : nullptr);
    if (function == nullptr || function->GetFunction() == nullptr)
        return nullptr;
    auto* object = new CFormulaParam(function.release());
    // The condition is added without an id, so no other element can refer to it by name. The model
    // has to hold it before its variables are queued, because those commands refer to the object.
    state.mModel->AddDisconnectable(object, true);
    QueueFormulaVariables(state, *object);
    return object;
}

// The pre-parse counterpart of CreateConditionObject: both compile the formula the same way, so
// the names made required here are the ones whose connections are queued there. A null formula
// counts as one that does not compile, and nothing is collected from it.
bool CollectConditionIds(CModelBuildState& state, const char* formula)
{
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> function(
        formula != nullptr ? Math::CreateParametrizedConstantFromFormula(formula) : nullptr);
    if (function == nullptr || function->GetFunction() == nullptr)
        return false;
    for (auto* iterator : {function->CreateConstantNamesIterator(), function->CreateFunctionNamesIterator(),
                           function->CreateBinaryFunctionNamesIterator()})
        ForEachName(iterator, [&](const char* name) { state.mRequiredIds->AddObjectId(name); });
    return true;
}

} // namespace Detail
} // namespace Velmor::AppEngine
