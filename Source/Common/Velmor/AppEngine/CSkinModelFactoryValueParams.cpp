// CURVE_VALUE_PARAM and SURFACE_VALUE_PARAM: a curve or surface read where parameters point.

#include "Velmor/AppEngine/CSkinModelFactory.h"

#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/TConnectCommand.h"
#include "Velmor/DataModel/Objects/CCaptureCurveValueParam.h"
#include "Velmor/DataModel/Objects/CCaptureSurfaceValueParam.h"

#include <string>

namespace Velmor::AppEngine
{

// Creates one value param and settles who frees the object: it is deleted here when the id is
// empty or not required, and belongs to the model from AddDisconnectableConstParam on. An id that
// is not required counts as success, a missing one as an error.
template <class TObject>
bool CSkinModelFactory::CreateValueParam(const Attributes& attributes, const char* kind, TObject* object,
                                         std::initializer_list<const char*> sourceIds)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        delete object;
        Log(0, std::string("Cannot create ") + kind + ", id field is empty.");
        return false;
    }
    if (!mRequiredIds->IsObjectIdIncluded(id))
    {
        delete object;
        return true;
    }
    // mRequiredIds doubles as the exposure, so the param's sub-objects are filtered by the same
    // ids. Passing true gives the object away even when the call fails, hence no delete on this
    // return.
    if (!mModel->AddDisconnectableConstParam(id, object, mRequiredIds, true))
        return false;
    // The first source is the curve or surface, the others the position parameters; each command is
    // queued only while every earlier id was present.
    bool first = true;
    for (const char* name : sourceIds)
    {
        const char* sourceId = attributes.GetValue(name);
        // A surface without y_param_id has already queued its surface and x commands when it fails
        // here. The object is not deleted, because the model owns it and those commands refer to
        // it.
        if (sourceId == nullptr)
        {
            Log(0, std::string("Cannot create ") + kind + ", an id field is missing.");
            return false;
        }
        if (first)
            QueueValueParamSource(*object, sourceId);
        else
            QueuePositionParam(*object, sourceId, name);
        first = false;
    }
    return true;
}

// The overload is picked by the type of the object, which lets one template serve both kinds. The
// source travels as an id together with mObjects and is not looked up here.
void CSkinModelFactory::QueueValueParamSource(DataModel::Objects::CCaptureCurveValueParam& object, const char* id)
{
    using C = DataModel::Objects::CCaptureCurveValueParam;
    AddLinkCommand(new TConnectCommand<C, C::IConstCurve>(*mObjects, object, &C::AttachCurve, id));
}

void CSkinModelFactory::QueueValueParamSource(DataModel::Objects::CCaptureSurfaceValueParam& object, const char* id)
{
    using C = DataModel::Objects::CCaptureSurfaceValueParam;
    AddLinkCommand(new TConnectCommand<C, C::IConstSurface>(*mObjects, object, &C::AttachSurface, id));
}

// A curve has a single position parameter, so the attribute name makes no difference.
void CSkinModelFactory::QueuePositionParam(DataModel::Objects::CCaptureCurveValueParam& object, const char* id,
                                           const char* /*attribute*/)
{
    using C = DataModel::Objects::CCaptureCurveValueParam;
    AddLinkCommand(new TConnectCommand<C, C::IConstParam>(*mObjects, object, &C::AttachXParam, id));
}

void CSkinModelFactory::QueuePositionParam(DataModel::Objects::CCaptureSurfaceValueParam& object, const char* id,
                                           const char* attribute)
{
    using C = DataModel::Objects::CCaptureSurfaceValueParam;
    // Any name other than x_param_id goes to the y side, so a further position attribute would
    // need its own case here.
    const bool isX = std::string(attribute) == "x_param_id";
    AddLinkCommand(new TConnectCommand<C, C::IConstParam>(*mObjects, object, isX ? &C::AttachXParam : &C::AttachYParam,
                                                          id));
}

bool CSkinModelFactory::CreateCurveValueParam(const Attributes& attributes)
{
    return CreateValueParam(attributes, "curve", new DataModel::Objects::CCaptureCurveValueParam(nullptr, nullptr),
                            {"curve_id", "x_param_id"});
}

bool CSkinModelFactory::CreateSurfaceValueParam(const Attributes& attributes)
{
    // Built with null sources, which the queued commands attach later. The order of the names
    // matters: the surface must come first, because CreateValueParam treats the first entry as the
    // source.
    return CreateValueParam(attributes, "surface",
                            new DataModel::Objects::CCaptureSurfaceValueParam(nullptr, nullptr, nullptr),
                            {"surface_id", "x_param_id", "y_param_id"});
}

bool CSkinModelFactory::CollectValueParamIds(const Attributes& attributes)
{
    // One list covers both elements, so it has to name every source attribute that the two
    // creators above pass to CreateValueParam.
    for (const char* name : {"curve_id", "surface_id", "x_param_id", "y_param_id"})
        RequireObjectFromAttribute(attributes, name);
    CollectObjectId(attributes);
    return true;
}

} // namespace Velmor::AppEngine
