// PARAM_ANIMATED_LINK and PARAM_ANIMATOR (parameters that glide on the model's timer), the curves
// and surfaces that record a source over time, and the refresh-time switch they share.

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Detail/ModelElements.h"

#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/Connect/TConnectCommand.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamAnimation.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamTimeLink.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurfaceFromCurveOverTime.h"
#include "Velmor/DataModel/Objects/Curves/CCurveFromParamOverTime.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"

#include <algorithm>
#include <string>

namespace Velmor::AppEngine
{

namespace
{

/** A period written from markup or through <id>.refresh_time_ms: below 1 ms counts as 1 ms, since a
    period of 0 would tick on every pass of the shared model-loading thread's loop. */
class CMinimumPeriod
{
public:
    explicit CMinimumPeriod(Core::IRefreshTime& target) : mTarget(target) {}
    int Get() const { return mTarget.GetRefreshTime(); }
    void Set(int milliseconds) { mTarget.SetRefreshTime(std::max(milliseconds, 1)); }

private:
    Core::IRefreshTime& mTarget;
};

// Offers an object's refresh time as a parameter that is read and written through CMinimumPeriod.
// That base has to stay first: bases are built in declaration order, and the wrapper's constructor
// is given this as its accessor object. Only a reference to the target is held, so the target must
// outlive the parameter.
class CRefreshTimeParam final
    : private CMinimumPeriod,
      public DataModel::TCaptureValueWrapper<CMinimumPeriod, DataModel::Objects::IConstParamInfo,
                                             DataModel::Objects::CParamInfo, int, int>
{
public:
    explicit CRefreshTimeParam(Core::IRefreshTime& target)
        : CMinimumPeriod(target), TCaptureValueWrapper(this, &CMinimumPeriod::Get, &CMinimumPeriod::Set)
    {
    }
};

} // namespace

namespace Detail
{

namespace
{

// Shared body of the two recording elements. TObject is the recording, TSource what it records,
// TView the interface it is published under, and add the matching ISkinModel method. An id that is
// not required returns true with nothing built.
template <class TObject, class TSource, class TView>
bool CreateOverTime(CModelBuildState& state, const Attributes& attributes, const char* emptyIdMessage,
                    const char* sourceAttribute,
                    bool (ISkinModel::*add)(const char*, TView*, const ISkinModelExposure*, bool))
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        // A null message makes an empty id fail silently, as the surface element wants.
        if (emptyIdMessage != nullptr)
            state.Log(0, emptyIdMessage);
        return false;
    }
    if (!state.mRequiredIds->IsObjectIdIncluded(id))
        return true;
    auto* object = new TObject(nullptr, state.mModel->GetTimerProvider());
    object->SetDuration(Containers::GetIntAttribute(attributes, "duration_ms", 5000));
    // The result is tested only after registration and linking, so a failed period parameter still
    // leaves a linked recording, but without the pause switch.
    const bool period = state.ReadRefreshTimeAttribute(*object, attributes, nullptr);
    object->GetInfoObject().SetComment(attributes.GetValue("comment"));
    object->GetInfoObject().SetName(attributes.GetValue("name"));
    object->SetPaused(Containers::IsAttributeTrue(attributes, "paused"));
    if (!(state.mModel->*add)(id, object, state.mRequiredIds, true))
        return false;
    state.RegisterFlags(attributes, id);
    state.AddLinkCommand(new TConnectByRefCommand<TObject, TSource>(*state.mObjects, *object, &TObject::Connect,
                                                                    attributes.GetValue(sourceAttribute)));
    if (!period)
        return false;
    // Both named: IsPaused is the shared recording's, which would name its own getter owner.
    return state.AddSwitchObject<TObject, TObject>(attributes, nullptr, "paused", "running;paused", *object,
                                                   &TObject::IsPaused, &TObject::SetPaused, nullptr);
}

} // namespace

// Sets an object's period and, if the sub-id is required, also publishes it as a parameter. For id
// clock and no name the sub-id is clock.refresh_time_ms. A value of 250 stays 250 and 0 becomes 1;
// a missing attribute keeps the current period, raised to 1 if lower. Without an id only the
// period is set, which counts as success.
bool CModelBuildState::ReadRefreshTimeAttribute(Core::IRefreshTime& object, const Attributes& attributes,
                                                const char* name)
{
    const std::string attribute = name != nullptr ? name : "refresh_time_ms";
    // Read before the change, because it is both the fallback for a missing attribute and the
    // parameter's default value. The default is thus the object's own period, not the one from the
    // markup.
    const int before = object.GetRefreshTime();
    object.SetRefreshTime(std::max(Containers::GetIntAttribute(attributes, attribute.c_str(), before), 1));
    const char* id = attributes.GetValue("id");
    const std::string subId = std::string(id != nullptr ? id : "") + "." + attribute;
    if (id == nullptr || *id == '\0' || !mRequiredIds->IsObjectIdIncluded(subId.c_str()))
        return true;
    auto* param = new CRefreshTimeParam(object);
    auto& info = param->GetInfoForChange();
    info.SetName(subId.c_str());
    info.SetUnit("ms");
    info.SetMinValue(0);
    info.SetMaxValue(1000000);
    info.SetDefaultValue(before);
    const bool read = ReadParamInfoAttributes(info, attributes, attribute.c_str());
    // Set after the attributes are read, so the markup cannot turn the period into another type.
    info.SetType(DataModel::Objects::EParamType::Integer);
    // AddParam stands first so that the parameter is registered even if reading its attributes
    // failed.
    return mModel->AddParam(subId.c_str(), param, mRequiredIds, true) && read;
}

// Builds a link that moves one parameter towards another over time and leaves resolving both ids
// to QueueLink. Unlike the animator, it is created without asking whether an id is required.
bool CreateParamAnimatedLink(const Attributes& attributes, CModelBuildState& state)
{
    std::string from, to;
    if (!state.ReadLinkEndpoints(attributes, from, to))
        return false;
    auto* link = new DataModel::Objects::CCaptureParamTimeLink(state.mModel->GetTimerProvider(), nullptr, nullptr);
    state.QueueLink(*link, from, to, attributes);
    bool ok = state.ReadRefreshTimeAttribute(*link, attributes, nullptr);
    // Here -1 stands for a missing duration_ms and keeps the duration the object was created with;
    // 0 and other values are passed on.
    if (const int duration = Containers::GetIntAttribute(attributes, "duration_ms", -1); duration != -1)
        link->SetDuration(duration);
    ok = state.ReadEnabledAttribute(*link, attributes, nullptr) && ok;
    return ok;
}

// Registers the animator as a parameter under its own id and queues its connection to the one
// named by param_id. Registration comes before the remaining setup: if it fails, the function
// returns and does not touch the animator again.
bool CreateParamAnimator(const Attributes& attributes, CModelBuildState& state)
{
    const char* id = attributes.GetValue("id");
    const char* paramId = attributes.GetValue("param_id");
    if (id == nullptr || *id == '\0' || paramId == nullptr || *paramId == '\0')
    {
        state.Log(0, "Cannot create parameter animator, id or param_id field is empty.");
        return false;
    }
    if (!state.mRequiredIds->IsObjectIdIncluded(id))
        return true;
    using CAnimation = DataModel::Objects::CCaptureParamAnimation;
    auto* animator = new CAnimation(state.mModel->GetTimerProvider(), nullptr);
    if (!state.mModel->AddDisconnectableParam(id, animator, state.mRequiredIds, true))
        return false;
    state.RegisterFlags(attributes, id);
    state.mModel->AddPausable(animator, false);
    state.AddLinkCommand(new TConnectByRefCommand<CAnimation, CAnimation::IParam>(*state.mObjects, *animator,
                                                                                  &CAnimation::Connect, paramId));
    bool ok = state.ReadRefreshTimeAttribute(*animator, attributes, nullptr);
    ok = state.ReadEnabledAttribute(*animator, attributes, nullptr) && ok;
    if (const int duration = Containers::GetIntAttribute(attributes, "duration_ms", -1); duration != -1)
        animator->SetDuration(duration);
    return ok;
}

bool CollectSourceParamIds(const Attributes& attributes, CModelBuildState& state)
{
    state.RequireObjectFromAttribute(attributes, "param_id");
    CollectObjectId(attributes, state);
    return true;
}

} // namespace Detail
} // namespace Velmor::AppEngine

namespace Velmor::AppEngine
{

namespace Detail
{

bool CreateCurveFromParamOverTime(const Attributes& attributes, CModelBuildState& state)
{
    using C = DataModel::Objects::CCurveFromParamOverTime;
    return CreateOverTime<C, C::IConstParam>(state, attributes, "Cannot create curve, id field is empty.", "param_id",
                                             &ISkinModel::AddDisconnectableConstCurve);
}

bool CreateSurfaceFromCurveOverTime(const Attributes& attributes, CModelBuildState& state)
{
    using C = DataModel::Objects::CCaptureSurfaceFromCurveOverTime;
    return CreateOverTime<C, C::IConstCurve>(state, attributes, nullptr, "curve_id",
                                             &ISkinModel::AddDisconnectableConstSurface);
}

// Marks the recorded curve as required, so that it is built and can be found when the surface is
// linked.
bool CollectSourceCurveIds(const Attributes& attributes, CModelBuildState& state)
{
    state.RequireObjectFromAttribute(attributes, "curve_id");
    CollectObjectId(attributes, state);
    return true;
}

} // namespace Detail
} // namespace Velmor::AppEngine
