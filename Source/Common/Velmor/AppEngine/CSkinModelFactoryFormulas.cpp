// Formula objects: read-only model objects computed from a formula over other objects.

#include "Velmor/AppEngine/CSkinModelFactory.h"

#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/TConnectByRefWithIdCommand.h"
#include "Velmor/AppEngine/TFunctionToCaptureObjectAdapter.h"
#include "Velmor/AppEngine/TParametrizedCaptureObject.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/DataModel/Objects/CCaptureString.h"
#include "Velmor/DataModel/Objects/CConstantToCaptureParamAdapter.h"
#include "Velmor/DataModel/Objects/CCurveInfo.h"
#include "Velmor/DataModel/Objects/CParamTextEnumValueBuilderString.h"
#include "Velmor/DataModel/Objects/CSurfaceInfo.h"
#include "Velmor/DataModel/TIConstCaptureObjectWrapper.h"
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
    TFunctionToCaptureObjectAdapter<Math::IFunction, DataModel::Objects::IConstCurveInfo, DataModel::Objects::CCurveInfo>,
    DataModel::TIConstCaptureObjectWrapper<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>>;
using CFormulaSurface = TParametrizedCaptureObject<
    Math::IBinaryFunction,
    TFunctionToCaptureObjectAdapter<Math::IBinaryFunction, DataModel::Objects::IConstSurfaceInfo,
                                    DataModel::Objects::CSurfaceInfo>,
    DataModel::TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>>;

// The fallback covers a missing attribute only; one that is present but empty is returned as an
// empty string.
const char* AttributeOr(const Containers::IConstNamedAttributes& attributes, const char* name, const char* fallback)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : fallback;
}

// Takes ownership of the iterator and frees it after one pass. A null iterator counts as an empty
// list, so callers can pass the result of a Create call directly.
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

// Each free name in the formula is also the id of the object that supplies its value. The kind of
// name decides what is looked up: constants become parameters, functions become curves and binary
// functions become surfaces. The commands hold a reference to the object, so it must already
// belong to the model and live until they have run.
template <class TObject>
void CSkinModelFactory::QueueFormulaVariables(TObject& object)
{
    const auto& function = object.GetParametrizedFunction();
    ForEachName(function.CreateConstantNamesIterator(), [&](const char* name) {
        AddLinkCommand(new TConnectByRefWithIdCommand<TObject, DataModel::IConstCaptureParam>(
            *mObjects, object, &TObject::SetParamVariable, name));
    });
    ForEachName(function.CreateFunctionNamesIterator(), [&](const char* name) {
        AddLinkCommand(new TConnectByRefWithIdCommand<TObject, DataModel::IConstCaptureCurve>(
            *mObjects, object, &TObject::SetCurveVariable, name));
    });
    ForEachName(function.CreateBinaryFunctionNamesIterator(), [&](const char* name) {
        AddLinkCommand(new TConnectByRefWithIdCommand<TObject, DataModel::IConstCaptureSurface>(
            *mObjects, object, &TObject::SetSurfaceVariable, name));
    });
}

// The formula is compiled before the id is checked against the required ones, so a broken formula
// is reported even for a parameter nobody uses.
bool CSkinModelFactory::CreateFormulaParam(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        Log(0, "Cannot create param, id field is empty.");
        return false;
    }
    const char* formula = attributes.GetValue("formula");
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> function(
        formula != nullptr ? Math::CreateParametrizedConstantFromFormula(formula) : nullptr);
    if (function == nullptr || function->GetFunction() == nullptr)
    {
        Log(0, "Cannot create param, invalid formula.");
        return false;
    }
    if (!mRequiredIds->IsObjectIdIncluded(id))
        return true;
    auto* object = new CFormulaParam(function.release());
    bool ok = ReadParamAttributes(object->GetInfoObject(), attributes, "");
    const bool added = mModel->AddDisconnectableConstParam(id, object, mRequiredIds, true);
    // Called even if the parameter could not be added, so that the pending objects left by
    // ReadParamAttributes are not carried over to the next element.
    ok = AddPendingParamObjects() && ok;
    if (!added)
        return false;
    RegisterFlags(attributes, id);
    // Queued only after the model has accepted the object, since the commands refer to it.
    QueueFormulaVariables(*object);
    return ok;
}

// Reads one axis, with the prefix telling the axes of an element apart: "x_" selects the
// attributes that start with x_.
bool CSkinModelFactory::ReadAxisAttributes(const Attributes& attributes, const char* prefix,
                                           DataModel::Objects::CParamInfo& axis)
{
    // The axis is read into a copy that the curve or surface info takes over; the enumeration
    // texts travel as the copy's own converter.
    DataModel::Objects::CParamInfo read(axis);
    const bool ok = ReadParamAttributes(read, attributes, prefix);
    // ReadParamAttributes can leave pending objects for a parameter. An axis is not a model
    // parameter, so they are dropped here; otherwise the next AddPendingParamObjects would add
    // them for an unrelated element.
    mPendingValueFormat.reset();
    mPendingEnumBuilder.reset();
    mPendingEnumId.clear();
    axis.CopyFrom(read);
    return ok;
}

// Each axis starts from the current info, so attributes that are not given keep their defaults.
// Both axes are stored even if one fails to read; the result only reports the failure.
bool CSkinModelFactory::ReadCurveAxes(const Attributes& attributes, DataModel::Objects::CCurveInfo& info)
{
    DataModel::Objects::CParamInfo x(info.GetXInfo());
    DataModel::Objects::CParamInfo y(info.GetYInfo());
    bool ok = ReadAxisAttributes(attributes, "x_", x);
    ok = ReadAxisAttributes(attributes, "y_", y) && ok;
    info.SetXInfo(x);
    info.SetYInfo(y);
    return ok;
}

// Works like ReadCurveAxes, with z as the third axis.
bool CSkinModelFactory::ReadSurfaceAxes(const Attributes& attributes, DataModel::Objects::CSurfaceInfo& info)
{
    DataModel::Objects::CParamInfo x(info.GetXInfo());
    DataModel::Objects::CParamInfo y(info.GetYInfo());
    DataModel::Objects::CParamInfo z(info.GetZInfo());
    bool ok = ReadAxisAttributes(attributes, "x_", x);
    ok = ReadAxisAttributes(attributes, "y_", y) && ok;
    ok = ReadAxisAttributes(attributes, "z_", z) && ok;
    info.SetXInfo(x);
    info.SetYInfo(y);
    info.SetZInfo(z);
    return ok;
}

// Common path for formula curves and surfaces: the caller supplies the compiled function, a reader
// for the axes and a call that adds the object to the model. An object nobody requires succeeds
// without being built. If the axes fail to read, the object is still added and linked, but the
// result is false.
template <class TObject, class TFunction, class ReadInfo, class Add>
bool CSkinModelFactory::CreateFormulaFunctionObject(const Attributes& attributes, const char* kind,
                                                    TFunction* compiled, ReadInfo readInfo, Add add)
{
    // Takes ownership first, so that each early return below frees the compiled function.
    std::unique_ptr<TFunction> function(compiled);
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        Log(0, std::string("Cannot create ") + kind + ", id field is empty.");
        return false;
    }
    if (function == nullptr || function->GetFunction() == nullptr)
    {
        Log(0, std::string("Cannot create ") + kind + ", invalid formula.");
        return false;
    }
    if (!mRequiredIds->IsObjectIdIncluded(id))
        return true;
    auto* object = new TObject(function.release());
    const bool read = readInfo(object->GetInfoObject());
    if (!add(id, object))
        return false;
    RegisterFlags(attributes, id);
    QueueFormulaVariables(*object);
    return read;
}

// The variable attribute names the argument of the formula, "x" if it is not given. Other names in
// the formula are treated as ids of model objects. A missing formula is passed on as null and
// reported as invalid.
bool CSkinModelFactory::CreateFormulaCurve(const Attributes& attributes)
{
    const char* formula = attributes.GetValue("formula");
    return CreateFormulaFunctionObject<CFormulaCurve>(
        attributes, "curve",
        formula != nullptr
            ? Math::CreateParametrizedFunctionFromFormula(formula, AttributeOr(attributes, "variable", "x"))
            : nullptr,
        [&](DataModel::Objects::CCurveInfo& info) { return ReadCurveAxes(attributes, info); },
        [&](const char* id, CFormulaCurve* object) {
            return mModel->AddDisconnectableConstCurve(id, object, mRequiredIds, true);
        });
}

// Has two arguments, named by x_variable and y_variable, with "x" and "y" as defaults.
bool CSkinModelFactory::CreateFormulaSurface(const Attributes& attributes)
{
    const char* formula = attributes.GetValue("formula");
    return CreateFormulaFunctionObject<CFormulaSurface>(
        attributes, "surface",
        formula != nullptr ? Math::CreateParametrizedBinaryFunctionFromFormula(
                                 formula, AttributeOr(attributes, "x_variable", "x"),
                                 AttributeOr(attributes, "y_variable", "y"))
                           : nullptr,
        [&](DataModel::Objects::CSurfaceInfo& info) { return ReadSurfaceAxes(attributes, info); },
        [&](const char* id, CFormulaSurface* object) {
            return mModel->AddDisconnectableConstSurface(id, object, mRequiredIds, true);
        });
}

// Pre-parse step: compiles the formula only to find the names it uses and marks them as required,
// so that the objects behind them get created. An element without an id is passed over here
// without a message, because the create step reports it.
bool CSkinModelFactory::CollectFormulaIds(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    const char* formula = attributes.GetValue("formula");
    if (id == nullptr || *id == '\0')
        return true;
    // The pre-parse compiles with the default variable names, whatever the element says.
    const std::string element = mParser->GetCurrentElementName();
    bool compiled = false;
    // Takes the compiled function of whichever type and frees it on return. The names are copied
    // into the required ids while the function is still alive.
    auto collect = [&](auto* function) {
        std::unique_ptr<std::remove_pointer_t<decltype(function)>> owned(function);
        if (owned == nullptr || owned->GetFunction() == nullptr)
            return;
        compiled = true;
        for (auto* iterator : {owned->CreateConstantNamesIterator(), owned->CreateFunctionNamesIterator(),
                               owned->CreateBinaryFunctionNamesIterator()})
            ForEachName(iterator, [&](const char* name) { mRequiredIds->AddObjectId(name); });
    };
    if (formula != nullptr)
    {
        // The element name decides how the formula is compiled; anything but the curve and surface
        // elements is treated as a constant.
        if (element == "FORMULA_CURVE")
            collect(Math::CreateParametrizedFunctionFromFormula(formula, "x"));
        else if (element == "FORMULA_SURFACE")
            collect(Math::CreateParametrizedBinaryFunctionFromFormula(formula, "x", "y"));
        else
            collect(Math::CreateParametrizedConstantFromFormula(formula));
    }
    if (!compiled)
    {
        Log(0, std::string(id) + ": cannot create object (invalid formula)");
        return false;
    }
    CollectObjectId(attributes);
    return true;
}

// Builds an anonymous parameter for a condition. It has no id, so the returned pointer is how the
// caller reaches it; the model holds the object, and the caller must not delete it. Returns null
// for a missing or invalid formula without logging, which leaves the message to the caller.
DataModel::IConstCaptureParam* CSkinModelFactory::CreateConditionObject(const char* formula)
{
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> function(
        formula != nullptr ? Math::CreateParametrizedConstantFromFormula(formula) : nullptr);
    if (function == nullptr || function->GetFunction() == nullptr)
        return nullptr;
    auto* object = new CFormulaParam(function.release());
    mModel->AddDisconnectable(object, true);
    QueueFormulaVariables(*object);
    return object;
}

// Counterpart of CreateConditionObject for the pre-parse: it requests the ids that the condition
// will later link to. Returns false without logging if the formula does not compile.
bool CSkinModelFactory::CollectConditionIds(const char* formula)
{
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> function(
        formula != nullptr ? Math::CreateParametrizedConstantFromFormula(formula) : nullptr);
    if (function == nullptr || function->GetFunction() == nullptr)
        return false;
    for (auto* iterator : {function->CreateConstantNamesIterator(), function->CreateFunctionNamesIterator(),
                           function->CreateBinaryFunctionNamesIterator()})
        ForEachName(iterator, [&](const char* name) { mRequiredIds->AddObjectId(name); });
    return true;
}

} // namespace Velmor::AppEngine
