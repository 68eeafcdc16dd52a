// Formula objects: read-only model objects computed from a formula over other objects.

#include "Velmor/AppEngine/CSkinModelFactory.h"

#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/TConnectByRefWithIdCommand.h"
#include "Velmor/AppEngine/TParametrizedCaptureObject.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/DataModel/Objects/CConstantToCaptureParamAdapter.h"
#include "Velmor/DataModel/TIConstCaptureObjectWrapper.h"
#include "Velmor/Math/FormulaBuilders.h"
#include "Velmor/Math/IConstant.h"

#include <memory>
#include <string>

namespace Velmor::AppEngine
{

namespace
{

using CFormulaParam =
    TParametrizedCaptureObject<Math::IConstant, DataModel::Objects::CConstantToCaptureParamAdapter,
                               DataModel::TIConstCaptureObjectWrapper<double, DataModel::Objects::IConstParamInfo>>;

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
    ok = AddPendingParamObjects() && ok;
    if (!added)
        return false;
    RegisterFlags(attributes, id);
    QueueFormulaVariables(*object);
    return ok;
}

bool CSkinModelFactory::CollectFormulaIds(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    const char* formula = attributes.GetValue("formula");
    if (id == nullptr || *id == '\0')
        return true;
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> function(
        formula != nullptr ? Math::CreateParametrizedConstantFromFormula(formula) : nullptr);
    if (function == nullptr || function->GetFunction() == nullptr)
    {
        Log(0, std::string(id) + ": cannot create object (invalid formula)");
        return false;
    }
    for (auto* iterator : {function->CreateConstantNamesIterator(), function->CreateFunctionNamesIterator(),
                           function->CreateBinaryFunctionNamesIterator()})
        ForEachName(iterator, [&](const char* name) { mRequiredIds->AddObjectId(name); });
    CollectObjectId(attributes);
    return true;
}

} // namespace Velmor::AppEngine
