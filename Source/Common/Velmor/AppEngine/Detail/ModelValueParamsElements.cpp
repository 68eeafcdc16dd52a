// CURVE_VALUE_PARAM and SURFACE_VALUE_PARAM: a curve or surface read where parameters point.

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Detail/ModelElements.h"

#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/Connect/TConnectCommand.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurveValueParam.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurfaceValueParam.h"

#include <string>

namespace Velmor::AppEngine
{

namespace Detail
{

namespace
{

// The overloads of this function and of QueuePositionParam hide which class is being filled, so
// CreateValueParam can be written once for curves and surfaces.
void QueueValueParamSource(CModelBuildState& state, DataModel::Objects::CCaptureCurveValueParam& object, const char* id)
{
    using C = DataModel::Objects::CCaptureCurveValueParam;
    state.AddLinkCommand(new TConnectCommand<C, C::IConstCurve>(*state.mObjects, object, &C::AttachCurve, id));
}

void QueueValueParamSource(CModelBuildState& state, DataModel::Objects::CCaptureSurfaceValueParam& object,
                           const char* id)
{
    using C = DataModel::Objects::CCaptureSurfaceValueParam;
    state.AddLinkCommand(new TConnectCommand<C, C::IConstSurface>(*state.mObjects, object, &C::AttachSurface, id));
}

// A curve has a single position, so the attribute name isn't needed; it is there to match the
// surface overload.
void QueuePositionParam(CModelBuildState& state, DataModel::Objects::CCaptureCurveValueParam& object, const char* id,
                        const char* /*attribute*/)
{
    using C = DataModel::Objects::CCaptureCurveValueParam;
    state.AddLinkCommand(new TConnectCommand<C, C::IConstParam>(*state.mObjects, object, &C::AttachXParam, id));
}

void QueuePositionParam(CModelBuildState& state, DataModel::Objects::CCaptureSurfaceValueParam& object, const char* id,
                        const char* attribute)
{
    using C = DataModel::Objects::CCaptureSurfaceValueParam;
    // Compared as a string, since comparing two char pointers would compare addresses. Any name
    // other than "x_param_id" goes to Y, so a third position parameter would need a case of its
    // own.
    const bool isX = std::string(attribute) == "x_param_id";
    state.AddLinkCommand(
        new TConnectCommand<C, C::IConstParam>(*state.mObjects, object, isX ? &C::AttachXParam : &C::AttachYParam, id));
}

// Takes over an object that the caller has already allocated, so it must either delete it or give
// it to the model. An empty id is an error, an id nobody requires is a success without an object,
// and otherwise the object is registered and its sources are queued.
template <class TObject>
bool CreateValueParam(CModelBuildState& state, const Attributes& attributes, const char* kind, TObject* object,
                      std::initializer_list<const char*> sourceIds)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        // The model doesn't know the object yet, so both early exits have to delete it by hand.
        delete object;
        state.Log(0, std::string("Cannot create ") + kind + ", id field is empty.");
        return false;
    }
    if (!state.mRequiredIds->IsObjectIdIncluded(id))
    {
        delete object;
        return true;
    }
    // From this call on no path deletes the object, not even the failing ones below, since it has
    // been handed to the model.
    if (!state.mModel->AddDisconnectableConstParam(id, object, state.mRequiredIds, true))
        return false;
    // The first source is the curve or surface, the others the position parameters; each command is
    // queued only while every earlier id was present.
    bool first = true;
    // The order of the list decides the meaning: for a surface, "surface_id" goes to
    // QueueValueParamSource, then "x_param_id" and "y_param_id" go to QueuePositionParam. If
    // "y_param_id" is missing, the other two commands are already queued when false is returned.
    for (const char* name : sourceIds)
    {
        const char* sourceId = attributes.GetValue(name);
        if (sourceId == nullptr)
        {
            state.Log(0, std::string("Cannot create ") + kind + ", an id field is missing.");
            return false;
        }
        if (first)
            QueueValueParamSource(state, *object, sourceId);
        else
            QueuePositionParam(state, *object, sourceId, name);
        first = false;
    }
    return true;
}

} // namespace

// The object starts with no curve and no position, and "curve" is only the word used in error
// messages. The curve's attribute must come first in the list.
bool CreateCurveValueParam(const Attributes& attributes, CModelBuildState& state)
{
    return CreateValueParam(state, attributes, "curve",
                            new DataModel::Objects::CCaptureCurveValueParam(nullptr, nullptr),
                            {"curve_id", "x_param_id"});
}

// Same path as for the curve, with a second position; the surface's attribute must stay first here
// too.
bool CreateSurfaceValueParam(const Attributes& attributes, CModelBuildState& state)
{
    return CreateValueParam(state, attributes, "surface",
                            new DataModel::Objects::CCaptureSurfaceValueParam(nullptr, nullptr, nullptr),
                            {"surface_id", "x_param_id", "y_param_id"});
}

// Serves both elements, so it tries the attributes of both: for a curve it also asks for
// "surface_id" and "y_param_id". It answers true whatever it finds and leaves missing ids for
// CreateValueParam to report.
bool CollectValueParamIds(const Attributes& attributes, CModelBuildState& state)
{
    for (const char* name : {"curve_id", "surface_id", "x_param_id", "y_param_id"})
        state.RequireObjectFromAttribute(attributes, name);
    CollectObjectId(attributes, state);
    return true;
}

} // namespace Detail
} // namespace Velmor::AppEngine
