// The skin model's adders and the sub-object families they build.

#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CStringLength.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/Ownership/IDestroy.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/CoreUtilities/CEventProviderMux.h"
#include "Velmor/CoreUtilities/TDestroyAdapter.h"
#include "Velmor/DataModel/CDynamicObjectContext.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/DataModel/Groups/IObjectsGroup.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/DataModel/Objects/Actions/IConstActionInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstCurveInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstSurfaceInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/DataModel/CaptureTemplates/TConstCaptureValueWrapper.h"
#include "Velmor/Runtime/CDynamicObject.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"

#include <limits>
#include <memory>
#include <type_traits>

namespace Velmor::AppEngine
{

using CoreUtilities::TDestroyAdapter;
using DataModel::IConstCaptureParam;
using DataModel::IConstCaptureString;
using DataModel::IConstObjectInfo;
using DataModel::IObjectInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::EParamType;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IParamInfo;

namespace
{

// The largest finite double; its negative is the lowest one. numeric_limits<double>::min() would
// not do for the lower end, since it is the smallest positive normal value.
constexpr double kFullRange = std::numeric_limits<double>::max();

// Evens out a difference in naming: groups offer their info through GetInfo, the other kinds that
// come here through GetObjectInfo. The test is made at compile time, so the branch not taken need
// not compile for the type.
template <class IConst>
const IConstObjectInfo& InfoOf(IConst& object)
{
    if constexpr (std::is_same_v<IConst, DataModel::IConstObjectsGroup>)
        return object.GetInfo();
    else
        return object.GetObjectInfo();
}

// Calls action for each metadata name. The iterator is owned here and freed on return; a null
// iterator means no names, and a null name is skipped, so action can build a string from its
// argument without a check.
template <class F>
void ForEachMetadataName(const Runtime::INamedObjectsFactory& metadata, F&& action)
{
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(metadata.GetNames());
    if (names == nullptr)
        return;
    for (names->First(); !names->IsDone(); names->Next())
    {
        if (const char* name = names->GetValue())
            action(name);
    }
}

// A copy of a parameter info, for the field sub-objects.
CParamInfo CopyOf(const IConstParamInfo& info, const char* nameSuffix)
{
    CParamInfo copy(info);
    // Renames the copy alone and leaves the source info as it was: an info named "Gain" with the
    // suffix " Min" gives a copy named "Gain Min".
    copy.SetName((std::string(info.GetName()) + nameSuffix).c_str());
    return copy;
}

// Describes a flag as a parameter with the numbers 0 and 1, so that states such as capturing and
// running can be exposed through the same wrapper type as numeric values.
CParamInfo BooleanInfo(const std::string& name)
{
    return CParamInfo(EParamType::Boolean, name.c_str(), "", "", nullptr, 0.0, 1.0, 0.0);
}

// Fills the info of a string wrapper. The default text is the value at the time of registration,
// and it is not updated here when the wrapped value changes later.
template <class CInfo, class TWrapper>
void SetStringInfo(TWrapper& wrapper, const std::string& name, const char* defaultText)
{
    CStringInfo& info = wrapper.GetInfoForChange();
    info.SetName(name.c_str());
    info.SetDefaultValue(defaultText);
}

} // namespace

// ---- the registration shared by the adders ----

template <class IConst, class FWrap>
bool CSkinModel::RegisterValue(const char* id, IConst* object, Core::ICapture* writable, FWrap&& wrap,
                               Core::IDestroy* adapter, const ISkinModelExposure* exposure, const SListing& listing)
{
    // With no object there is nothing to register or to describe, so this is the one exit on which
    // the adapter is deleted instead of adopted.
    if (object == nullptr)
    {
        delete adapter;
        return false;
    }
    // A null id is turned into an empty string so that sid can be built, but ok is already false
    // then; the object is still adopted below before the failure is returned.
    const std::string sid = id != nullptr ? id : "";
    bool ok = id != nullptr;
    bool added = false;
    // Leaving out the main id is not a failure, since each sub-object is filtered by its own id.
    // If the exposure includes "gain.min" but not "gain", added stays false, nothing is stored
    // under "gain", and "gain.min" is still built further down. wrap is called only here, so no
    // dynamic object is made for an id that is left out.
    if (ok && Includes(exposure, sid))
    {
        ok = mObjects.AddObject(id, wrap(), 1);
        added = ok;
    }
    // The info objects point into the object itself and go in before the rest of the family. If
    // one is refused, the method stops after the adoption and builds no further sub-objects.
    if (ok)
        ok = AddKindInfoObjects(sid, *object, exposure);
    AdoptObject(adapter); // an owned object is never leaked, whatever happened above
    if (!ok)
        return false;
    // The timer proxy is listed before the sub-objects are built, so it stays in mRefreshed even
    // if one of them fails. The adoption above keeps the pointer valid in that case too.
    if (added && listing.timerProxy != nullptr)
        mRefreshed.push_back(listing.timerProxy);
    ok = AddKindSubObjects(sid, *object, writable, exposure, listing.editable);
    // These two lists are filled only when the main object was added and the whole family
    // succeeded. An object left out by the exposure is therefore neither refreshed nor
    // disconnected through them, although its sub-objects may exist.
    if (ok && added)
    {
        if (listing.refreshed != nullptr)
            mRefreshed.push_back(listing.refreshed);
        if (listing.disconnect != nullptr)
            mDisconnectable.push_back(listing.disconnect);
    }
    return ok;
}

// Prepares the typed parts that RegisterValue needs: the wrapping step, the adapter and the
// writable side. object is what gets exposed, adopted is the same object under its concrete type;
// the concrete type decides how it is destroyed and whether it counts as a timer proxy.
template <class IConst, class IObject, class TAdopted>
bool CSkinModel::AddValue(const char* id, IObject* object, TAdopted* adopted, const ISkinModelExposure* exposure,
                          bool owned, SListing listing)
{
    // Writable is read off the template arguments: when IConst and IObject differ, IObject is the
    // writable interface. AddValue<IConstCaptureParam, ICaptureParam> is writable and gets capture
    // actions, while naming IConstCaptureParam twice gives a read-only object.
    constexpr bool kWritable = !std::is_same_v<IConst, IObject>;
    constexpr bool kTimer = std::is_base_of_v<Core::IRefreshTime, TAdopted>;
    // A lambda, so that the dynamic object is created only if RegisterValue finds the id included.
    // It captures by reference and must be used before AddValue returns, which holds because
    // RegisterValue calls it at once and does not store it.
    auto wrap = [&]() -> Runtime::IDynamicObject* {
        Runtime::CDynamicObject* dynamic = nullptr;
        if constexpr (kWritable)
            dynamic = DataModel::CreateObjectDynamicObject(MakeContext(), object, false, kTimer ? 1 : 0);
        else
            dynamic = DataModel::CreateConstObjectDynamicObject(MakeContext(), object, false, kTimer ? 1 : 0);
        // A timer proxy also offers its refresh-time interface on the same dynamic object.
        // Ownership is not passed along with it, since the adapter alone answers for the object's
        // lifetime.
        if constexpr (kTimer)
            dynamic->AddInterfaceAs<Core::IRefreshTime>(adopted, false);
        return dynamic;
    };
    if constexpr (kTimer)
        listing.timerProxy = adopted;
    // The adapter is typed by TAdopted rather than by the interface, so that the object is
    // destroyed through the type the adder received. It stays null for an object the caller keeps.
    Core::IDestroy* adapter = owned && adopted != nullptr ? new TDestroyAdapter<TAdopted>(adopted) : nullptr;
    Core::ICapture* writable = nullptr;
    if constexpr (kWritable)
        writable = object;
    return RegisterValue<IConst>(id, static_cast<IConst*>(object), writable, wrap, adapter, exposure, listing);
}

// The way out for an object that cannot be disconnected: nothing is registered and the result is
// false, yet an owned object still passes to the model. The caller must not delete it after this
// failure.
template <class TObject>
bool CSkinModel::AdoptUnlisted(TObject* object, bool owned)
{
    if (owned && object != nullptr)
        AdoptObject(new TDestroyAdapter<TObject>(object));
    return false;
}

// Registers the infos that describe the axes or the value of an object. A param has one, a curve
// two and a surface three; the other kinds have none and succeed at once.
template <class IConst>
bool CSkinModel::AddKindInfoObjects(const std::string& id, IConst& object, const ISkinModelExposure* exposure)
{
    if constexpr (std::is_same_v<IConst, IConstCaptureParam>)
    {
        return AddInfoObject(id + ".info", object.GetInfo(), exposure);
    }
    else if constexpr (std::is_same_v<IConst, DataModel::IConstCaptureCurve>)
    {
        // The && stops at the first refusal, so y_info is not tried after x_info failed. An info
        // left out by the exposure returns true and does not break the chain.
        return AddInfoObject(id + ".x_info", object.GetInfo().GetXInfo(), exposure) &&
               AddInfoObject(id + ".y_info", object.GetInfo().GetYInfo(), exposure);
    }
    else if constexpr (std::is_same_v<IConst, DataModel::IConstCaptureSurface>)
    {
        return AddInfoObject(id + ".x_info", object.GetInfo().GetXInfo(), exposure) &&
               AddInfoObject(id + ".y_info", object.GetInfo().GetYInfo(), exposure) &&
               AddInfoObject(id + ".z_info", object.GetInfo().GetZInfo(), exposure);
    }
    else
    {
        return true;
    }
}

// Builds the part of the family that depends on the kind, then the parts that writable objects
// add, and last the change event. The calls stand left of "&& ok", so one failure does not keep
// the later ones from being tried, yet the result remains false.
template <class IConst>
bool CSkinModel::AddKindSubObjects(const std::string& id, IConst& object, Core::ICapture* writable,
                                   const ISkinModelExposure* exposure, DataModel::Objects::CCaptureParam* editable)
{
    bool ok = true;
    if constexpr (std::is_same_v<IConst, IConstCaptureParam>)
    {
        // An editable param gets sub-objects that can write its info; for any other param they
        // only read. Both builders add ".capturing" and the metadata themselves, which is why this
        // branch does not.
        ok = editable != nullptr ? AddWritableParamInfoObjects(id, *editable, exposure)
                                 : AddParamInfoObjects(id, object, exposure);
    }
    else if constexpr (std::is_same_v<IConst, IConstCaptureString>)
    {
        ok = AddStringLengthObject(id, object, exposure);
    }
    else
    {
        ok = AddCapturingObject(id, object, exposure);
        ok = AddMetadataObjects(id, InfoOf(object).GetMetadata(), exposure) && ok;
    }
    // An editable param is left out because AddWritableParamInfoObjects has already added its
    // capture actions; adding them again would use the same ids twice. The last argument is false
    // because ".capturing" was registered above.
    if (writable != nullptr && editable == nullptr)
        ok = AddCaptureActions(id, *writable, exposure, false) && ok;
    ok = AddValueChangedEvent(id, object.GetValueChangedEventProvider(), exposure) && ok;
    return ok;
}

// ---- sub-object builders ----

bool CSkinModel::AddInfoObject(const std::string& id, const IConstParamInfo& info, const ISkinModelExposure* exposure)
{
    if (!Includes(exposure, id))
        return true;
    // The dynamic object refers to the info without owning it. The info lives inside the object it
    // describes, so that object has to outlive this entry.
    auto* dynamic = new Runtime::CDynamicObject(1);
    dynamic->AddInterface(new Core::TOwnership<const IConstParamInfo>(&info, false), IConstParamInfo::InterfaceId);
    return mObjects.AddObject(id.c_str(), dynamic, 1);
}

// Adds the event under the object's id with ".value_changed", for main objects as well as for
// wrappers: "gain" gives "gain.value_changed" and its wrapper "gain.min" gives
// "gain.min.value_changed". If the id is included but provider is null, AddEventProvider returns
// false and the registration fails.
bool CSkinModel::AddValueChangedEvent(const std::string& id, Core::IEventProvider* provider,
                                      const ISkinModelExposure* exposure)
{
    const std::string eventId = id + ".value_changed";
    if (!Includes(exposure, eventId))
        return true;
    return AddEventProvider(eventId.c_str(), provider, nullptr, false);
}

// Registers a wrapper made by one of the builders and takes over both it and its companion, an
// object the wrapper works through. Whatever the result, the builder must not free either of them.
// A wrapper gets a change event but no info, capturing or metadata entries of its own, so the
// family ends at this level.
template <class IWrapper>
bool CSkinModel::AddWrapper(const std::string& id, IWrapper* wrapper, const ISkinModelExposure* exposure,
                            Core::IDestroy* companion)
{
    if (!mObjects.AddObject(id.c_str(), DataModel::CreateDynamicObject(MakeContext(), wrapper, false), 1))
    {
        // The wrapper goes first because it was built over the companion and may still use it
        // while being destroyed.
        delete wrapper;
        delete companion;
        return false;
    }
    AdoptObject(companion);
    AdoptObject(new TDestroyAdapter<IWrapper>(wrapper));
    return AddValueChangedEvent(id, wrapper->GetValueChangedEventProvider(), exposure);
}

// Exposes the owner's capturing state as a read-only flag. The owner is held by pointer and has to
// live as long as the wrapper.
bool CSkinModel::AddCapturingObject(const std::string& id, Core::IConstCapture& owner,
                                    const ISkinModelExposure* exposure)
{
    const std::string subId = id + ".capturing";
    if (!Includes(exposure, subId))
        return true;
    // The flag changes both when a capture begins and when it ends, so the two event providers are
    // merged into one for the wrapper. The mux is a separate allocation, handed on as the
    // companion so that the model frees it.
    auto* mux = new CoreUtilities::CEventProviderMux(*owner.GetBeginCaptureEventProvider(),
                                                     *owner.GetEndCaptureEventProvider());
    using CWrapper = DataModel::TConstCaptureValueWrapper<Core::IConstCapture, IConstParamInfo, CParamInfo, bool>;
    auto* wrapper = new CWrapper(&owner, &Core::IConstCapture::IsCapturing, mux);
    wrapper->GetInfoForChange().CopyFrom(BooleanInfo(id + " Capturing"));
    return AddWrapper<IConstCaptureParam>(subId, wrapper, exposure,
                                          new TDestroyAdapter<CoreUtilities::CEventProviderMux>(mux));
}

// Adds the begin and end actions of a writable object. withCapturing also asks for ".capturing";
// it must be false if the caller has registered that id already, as AddKindSubObjects has.
bool CSkinModel::AddCaptureActions(const std::string& id, Core::ICapture& owner, const ISkinModelExposure* exposure,
                                   bool withCapturing)
{
    bool ok = !withCapturing || AddCapturingObject(id, owner, exposure);
    // One row per action: the id suffix, the method to call and the display name. For an object
    // "curve" the ids are "curve.BeginCapture" and "curve.EndCapture", each checked against the
    // exposure on its own.
    const struct
    {
        const char* suffix;
        void (Core::ICapture::*method)();
        const char* name;
    } actions[] = {{".BeginCapture", &Core::ICapture::BeginCapture, "Begin Capture"},
                   {".EndCapture", &Core::ICapture::EndCapture, "End Capture"}};
    for (const auto& entry : actions)
    {
        const std::string subId = id + entry.suffix;
        if (!Includes(exposure, subId))
            continue;
        // The command calls the method on owner through a plain pointer, so owner must still exist
        // whenever a script or control runs the action.
        auto* action = new DataModel::Objects::CAction(new Core::TCommand<Core::ICapture>(&owner, entry.method), true);
        action->GetInfo().SetName(entry.name);
        auto* dynamic = DataModel::CreateDynamicObject(MakeContext(),
                                                       static_cast<DataModel::Objects::IConstAction*>(action), false);
        // A refused action is deleted here because it has not been adopted yet. The loop goes on,
        // so ".EndCapture" is still tried after ".BeginCapture" failed, and the result is false
        // either way.
        if (!mObjects.AddObject(subId.c_str(), dynamic, 1))
        {
            delete action;
            ok = false;
            continue;
        }
        AdoptObject(new TDestroyAdapter<DataModel::Objects::CAction>(action));
    }
    return ok;
}

// Exposes the info of a param as read-only values: three numbers, the unit and the name. The
// wrappers read the info through a getter and share its change event, so they follow the info and
// do not hold a copy of the value.
bool CSkinModel::AddParamInfoObjects(const std::string& id, IConstCaptureParam& param,
                                     const ISkinModelExposure* exposure)
{
    using CNumber = DataModel::TConstCaptureValueWrapper<IConstParamInfo, IConstParamInfo, CParamInfo, double>;
    using CUnit = DataModel::TConstCaptureValueWrapper<IConstParamInfo, IConstStringInfo, CStringInfo, const char*>;
    using CName = DataModel::TConstCaptureValueWrapper<IConstObjectInfo, IConstStringInfo, CStringInfo, const char*>;
    const IConstParamInfo& info = param.GetInfo();
    Core::IEventProvider* changes = info.GetEventProvider();
    const std::string name = info.GetName();
    bool ok = true;

    // The suffix, the getter and the name ending belong together in a row. The getter also tells
    // the loop below which end of the range to adjust.
    const struct
    {
        const char* suffix;
        double (IConstParamInfo::*getter)() const;
        const char* nameSuffix;
    } numbers[] = {{".default", &IConstParamInfo::GetDefaultValue, " Default"},
                   {".min", &IConstParamInfo::GetMinValue, " Min"},
                   {".max", &IConstParamInfo::GetMaxValue, " Max"}};
    for (const auto& entry : numbers)
    {
        const std::string subId = id + entry.suffix;
        if (!Includes(exposure, subId))
            continue;
        // The copy describes the wrapper, not the param. For a param from 0 to 10 with default 5,
        // ".default" keeps 0 to 10 with default 5, ".min" has its maximum set to 0 and its default
        // to 0, and ".max" has its minimum set to 10 and its default to 10.
        CParamInfo copy = CopyOf(info, entry.nameSuffix);
        const double value = (info.*entry.getter)();
        if (entry.getter == &IConstParamInfo::GetMinValue)
            copy.SetMaxValue(value);
        else if (entry.getter == &IConstParamInfo::GetMaxValue)
            copy.SetMinValue(value);
        copy.SetDefaultValue(value);
        auto* wrapper = new CNumber(&info, entry.getter, changes);
        wrapper->GetInfoForChange().CopyFrom(copy);
        ok = AddWrapper<IConstCaptureParam>(subId, wrapper, exposure) && ok;
    }
    // The id is built in the if statement so that each text block has its own subId. Leaving out
    // ".unit" skips the block and leaves ok untouched.
    if (const std::string subId = id + ".unit"; Includes(exposure, subId))
    {
        auto* wrapper = new CUnit(&info, &IConstParamInfo::GetUnit, changes);
        SetStringInfo<CStringInfo>(*wrapper, name + " Unit", info.GetUnit());
        ok = AddWrapper<IConstCaptureString>(subId, wrapper, exposure) && ok;
    }
    if (const std::string subId = id + ".name"; Includes(exposure, subId))
    {
        // GetName comes from the general object info, not from the param info, so this wrapper
        // type is built on IConstObjectInfo; the conversion from &info is implicit.
        auto* wrapper = new CName(&info, &IConstObjectInfo::GetName, changes);
        SetStringInfo<CStringInfo>(*wrapper, name + " Name", info.GetName());
        ok = AddWrapper<IConstCaptureString>(subId, wrapper, exposure) && ok;
    }
    ok = AddCapturingObject(id, param, exposure) && ok;
    ok = AddMetadataObjects(id, info.GetMetadata(), exposure) && ok;
    return ok;
}

// The counterpart of AddParamInfoObjects for a param whose info may be edited. The same five ids
// are used, but each wrapper also has a setter, so writing to "gain.max" changes the maximum of
// the param itself.
bool CSkinModel::AddWritableParamInfoObjects(const std::string& id, DataModel::Objects::CCaptureParam& param,
                                             const ISkinModelExposure* exposure)
{
    using CNumber =
        DataModel::TCaptureValueWrapper<IParamInfo, IConstParamInfo, CParamInfo, double, double, IConstParamInfo>;
    using CUnit = DataModel::TCaptureValueWrapper<IParamInfo, IConstStringInfo, CStringInfo, const char*, const char*,
                                                  IConstParamInfo>;
    using CName = DataModel::TCaptureValueWrapper<IObjectInfo, IConstStringInfo, CStringInfo, const char*, const char*,
                                                  IConstObjectInfo>;
    // The param's own info object, not a copy: the setters write to it, and its event provider is
    // the one the wrappers pass on.
    CParamInfo& info = param.GetInfoObject();
    Core::IEventProvider* changes = info.GetEventProvider();
    const std::string name = info.GetName();
    bool ok = true;

    // Getter and setter in a row must address the same field, or a wrapper would read one value
    // and write another.
    const struct
    {
        const char* suffix;
        double (IConstParamInfo::*getter)() const;
        void (IParamInfo::*setter)(double);
        const char* nameSuffix;
    } numbers[] = {{".default", &IConstParamInfo::GetDefaultValue, &IParamInfo::SetDefaultValue, " Default"},
                   {".min", &IConstParamInfo::GetMinValue, &IParamInfo::SetMinValue, " Min"},
                   {".max", &IConstParamInfo::GetMaxValue, &IParamInfo::SetMaxValue, " Max"}};
    for (const auto& entry : numbers)
    {
        const std::string subId = id + entry.suffix;
        if (!Includes(exposure, subId))
            continue;
        CParamInfo copy = CopyOf(info, entry.nameSuffix);
        // The limits of the param must not limit the wrappers that edit them. For a param from 0
        // to 10, a ".max" wrapper that kept that range would have no room for 20, so the copy is
        // opened to the full range of double and only its default is taken from the current value.
        copy.SetMinValue(-kFullRange);
        copy.SetMaxValue(kFullRange);
        copy.SetDefaultValue((info.*entry.getter)());
        auto* wrapper = new CNumber(&info, entry.getter, entry.setter, changes);
        wrapper->GetInfoForChange().CopyFrom(copy);
        ok = AddWrapper<DataModel::ICaptureParam>(subId, wrapper, exposure) && ok;
    }
    if (const std::string subId = id + ".unit"; Includes(exposure, subId))
    {
        auto* wrapper = new CUnit(&info, &IConstParamInfo::GetUnit, &IParamInfo::SetUnit, changes);
        SetStringInfo<CStringInfo>(*wrapper, name + " Unit", info.GetUnit());
        ok = AddWrapper<DataModel::ICaptureString>(subId, wrapper, exposure) && ok;
    }
    if (const std::string subId = id + ".name"; Includes(exposure, subId))
    {
        auto* wrapper = new CName(&info, &IConstObjectInfo::GetName, &IObjectInfo::SetName, changes);
        SetStringInfo<CStringInfo>(*wrapper, name + " Name", info.GetName());
        ok = AddWrapper<DataModel::ICaptureString>(subId, wrapper, exposure) && ok;
    }
    // Passing true adds ".capturing" along with the two actions. This is the only place where an
    // editable param gets them, since AddKindSubObjects skips the actions for it.
    ok = AddCaptureActions(id, param, exposure, true) && ok;
    ok = AddMetadataObjects(id, info.GetMetadata(), exposure) && ok;
    return ok;
}

// The family of an action: a running flag, its name and its metadata. The ids hang on the action's
// id, while the display names are built from the name in its info, as in "Play" and "Play
// Running".
bool CSkinModel::AddActionObjects(const std::string& id, DataModel::Objects::IConstAction& action,
                                  const ISkinModelExposure* exposure)
{
    using CRunning =
        DataModel::TConstCaptureValueWrapper<DataModel::Objects::IConstAction, IConstParamInfo, CParamInfo, bool>;
    using CName = DataModel::TConstCaptureValueWrapper<IConstObjectInfo, IConstStringInfo, CStringInfo, const char*>;
    const IConstObjectInfo& info = action.GetInfo();
    const std::string name = info.GetName();
    bool ok = true;
    if (const std::string subId = id + ".running"; Includes(exposure, subId))
    {
        // The flag reads IsRunning from the action and uses the action's running event, so the
        // action has to outlive the wrapper.
        auto* wrapper =
            new CRunning(&action, &DataModel::Objects::IConstAction::IsRunning, action.GetRunningEventProvider());
        wrapper->GetInfoForChange().CopyFrom(BooleanInfo(name + " Running"));
        ok = AddWrapper<IConstCaptureParam>(subId, wrapper, exposure) && ok;
    }
    if (const std::string subId = id + ".name"; Includes(exposure, subId))
    {
        // The name follows the change event of the info and not the running event, because
        // starting or stopping an action does not rename it.
        auto* wrapper = new CName(&info, &IConstObjectInfo::GetName, info.GetEventProvider());
        SetStringInfo<CStringInfo>(*wrapper, name + " Name", info.GetName());
        ok = AddWrapper<IConstCaptureString>(subId, wrapper, exposure) && ok;
    }
    ok = AddMetadataObjects(id, info.GetMetadata(), exposure) && ok;
    return ok;
}

// Adds what a string has beyond its value: its length, the capturing flag and its metadata. The
// change event and, for a writable string, the capture actions are left to AddKindSubObjects.
bool CSkinModel::AddStringLengthObject(const std::string& id, IConstCaptureString& string,
                                       const ISkinModelExposure* exposure)
{
    using CLength = DataModel::TConstCaptureValueWrapper<CStringLength, IConstParamInfo, CParamInfo, int>;
    bool ok = true;
    if (const std::string subId = id + ".length"; Includes(exposure, subId))
    {
        // The length is worked out by a helper that reads the string, so the wrapper needs both to
        // stay alive. It uses the string's own change event, since the length can change only when
        // the text does. The helper is passed on as the companion and must not be deleted here.
        auto* length = new CStringLength(string);
        auto* wrapper = new CLength(length, &CStringLength::GetLength, string.GetValueChangedEventProvider());
        const std::string name = std::string(string.GetInfo().GetName()) + " Length";
        wrapper->GetInfoForChange().CopyFrom(
            CParamInfo(EParamType::Real, name.c_str(), "", "", nullptr, 0.0, 1e16, 0.0));
        ok = AddWrapper<IConstCaptureParam>(subId, wrapper, exposure, new TDestroyAdapter<CStringLength>(length));
    }
    ok = AddCapturingObject(id, string, exposure) && ok;
    ok = AddMetadataObjects(id, string.GetInfo().GetMetadata(), exposure) && ok;
    return ok;
}

bool CSkinModel::AddMetadataObjects(const std::string& id, const Runtime::IClonableNamedObjectsFactory* metadata,
                                    const ISkinModelExposure* exposure)
{
    // An object without metadata is normal and counts as success.
    if (metadata == nullptr)
        return true;
    bool ok = true;
    // An item called "label" on the object "gain" becomes "gain.meta.label". It is registered
    // through the ordinary adders, so it gets a family of its own, such as
    // "gain.meta.label.value_changed", and its own metadata is walked in turn. An item whose id is
    // left out is not fetched at all, and neither is anything below it.
    ForEachMetadataName(*metadata, [&](const char* name) {
        const std::string subId = id + ".meta." + name;
        if (!Includes(exposure, subId))
            return;
        // The first kind the item offers decides how it is registered; the model owns it.
        auto tryKind = [&]<class I>(bool (CSkinModel::*add)(const char*, I*, const ISkinModelExposure*, bool)) {
            void* item = metadata->GetObject(name, Runtime::TTypeInfo<I>::Id(), mThreadInvoker);
            if (item == nullptr)
                return false;
            // A failed add goes into ok, while the true below still ends the search. Otherwise an
            // item that was refused as one kind would be fetched and tried again as the next. The
            // writable kind stands before its const form in the list, so an item that offers both
            // becomes writable.
            ok = (this->*add)(subId.c_str(), static_cast<I*>(item), exposure, true) && ok;
            return true;
        };
        (void)(tryKind(&CSkinModel::AddParam) || tryKind(&CSkinModel::AddConstParam) ||
               tryKind(&CSkinModel::AddString) || tryKind(&CSkinModel::AddConstString) ||
               tryKind(&CSkinModel::AddCurve) || tryKind(&CSkinModel::AddConstCurve) ||
               tryKind(&CSkinModel::AddSurface) || tryKind(&CSkinModel::AddConstSurface) ||
               tryKind(&CSkinModel::AddProperty) || tryKind(&CSkinModel::AddConstProperty));
    });
    return ok;
}

// ---- adders ----

bool CSkinModel::AddCaptureParam(const char* id, DataModel::Objects::CCaptureParam* param,
                                 const ISkinModelExposure* exposure, bool owned)
{
    // Sets editable, which AddParam does not do. The same param registered through AddParam would
    // get read-only ".min" or ".unit" entries; here they can be written. A null param is turned
    // away in RegisterValue before editable is used.
    SListing listing;
    listing.editable = param;
    return AddValue<IConstCaptureParam, ICaptureParam>(id, param, param, exposure, owned, listing);
}

#define VELMOR_SKIN_MODEL_VALUE_ADDERS(Kind, IConstKind, IKind)                                                        \
    bool CSkinModel::Add##Kind(const char* id, IKind* object, const ISkinModelExposure* exposure, bool owned)          \
    {                                                                                                                  \
        return AddValue<IConstKind, IKind>(id, object, object, exposure, owned, {});                                   \
    }                                                                                                                  \
    bool CSkinModel::AddRefreshed##Kind(const char* id, TWritableProxy<IConstKind, IKind>* proxy,                      \
                                        const ISkinModelExposure* exposure, bool owned)                                \
    {                                                                                                                  \
        SListing listing;                                                                                              \
        listing.refreshed = proxy;                                                                                     \
        return AddValue<IConstKind, IKind>(id, proxy, proxy, exposure, owned, listing);                                \
    }                                                                                                                  \
    bool CSkinModel::Add##Kind##TimerProxy(const char* id, TWritableTimerProxy<IConstKind, IKind>* proxy,              \
                                           const ISkinModelExposure* exposure, bool owned)                             \
    {                                                                                                                  \
        return AddValue<IConstKind, IKind>(id, proxy, proxy, exposure, owned, {});                                     \
    }                                                                                                                  \
    bool CSkinModel::AddConst##Kind(const char* id, IConstKind* object, const ISkinModelExposure* exposure,            \
                                    bool owned)                                                                        \
    {                                                                                                                  \
        return AddValue<IConstKind, IConstKind>(id, object, object, exposure, owned, {});                              \
    }                                                                                                                  \
    bool CSkinModel::AddRefreshedConst##Kind(const char* id, TConstProxy<IConstKind>* proxy,                           \
                                             const ISkinModelExposure* exposure, bool owned)                           \
    {                                                                                                                  \
        SListing listing;                                                                                              \
        listing.refreshed = proxy;                                                                                     \
        return AddValue<IConstKind, IConstKind>(id, proxy, proxy, exposure, owned, listing);                           \
    }                                                                                                                  \
    bool CSkinModel::AddConst##Kind##TimerProxy(const char* id, TConstTimerProxy<IConstKind>* proxy,                   \
                                                const ISkinModelExposure* exposure, bool owned)                        \
    {                                                                                                                  \
        return AddValue<IConstKind, IConstKind>(id, proxy, proxy, exposure, owned, {});                                \
    }

// Each of these lines defines six adders for a kind: plain, refreshed and timer proxy, in a
// writable and a const form. The refreshed ones name their proxy in the listing, so it joins
// mRefreshed after the family succeeded. The timer ones pass an empty listing, because AddValue
// recognises IRefreshTime from the proxy's type and lists it itself.
VELMOR_SKIN_MODEL_VALUE_ADDERS(Param, IConstCaptureParam, ICaptureParam)
VELMOR_SKIN_MODEL_VALUE_ADDERS(Curve, IConstCaptureCurve, ICaptureCurve)
VELMOR_SKIN_MODEL_VALUE_ADDERS(String, IConstCaptureString, ICaptureString)
VELMOR_SKIN_MODEL_VALUE_ADDERS(Surface, IConstCaptureSurface, ICaptureSurface)
VELMOR_SKIN_MODEL_VALUE_ADDERS(Property, IConstCaptureCustomProperty, ICaptureCustomProperty)
#undef VELMOR_SKIN_MODEL_VALUE_ADDERS

#define VELMOR_SKIN_MODEL_DISCONNECTABLE_ADDER(Name, IConstKind, IObjectKind, Register)                                \
    bool CSkinModel::AddDisconnectable##Name(const char* id, IObjectKind* object, const ISkinModelExposure* exposure,  \
                                             bool owned)                                                               \
    {                                                                                                                  \
        SListing listing;                                                                                              \
        listing.disconnect = dynamic_cast<Core::IDisconnect*>(object);                                                 \
        if (listing.disconnect == nullptr)                                                                             \
            return AdoptUnlisted(object, owned);                                                                       \
        return Register(id, object, object, exposure, owned, listing);                                                 \
    }

VELMOR_SKIN_MODEL_DISCONNECTABLE_ADDER(Param, IConstCaptureParam, ICaptureParam,
                                       (AddValue<IConstCaptureParam, ICaptureParam>))
VELMOR_SKIN_MODEL_DISCONNECTABLE_ADDER(ConstParam, IConstCaptureParam, IConstCaptureParam,
                                       (AddValue<IConstCaptureParam, IConstCaptureParam>))
VELMOR_SKIN_MODEL_DISCONNECTABLE_ADDER(ConstCurve, IConstCaptureCurve, IConstCaptureCurve,
                                       (AddValue<IConstCaptureCurve, IConstCaptureCurve>))
VELMOR_SKIN_MODEL_DISCONNECTABLE_ADDER(String, IConstCaptureString, ICaptureString,
                                       (AddValue<IConstCaptureString, ICaptureString>))
VELMOR_SKIN_MODEL_DISCONNECTABLE_ADDER(ConstString, IConstCaptureString, IConstCaptureString,
                                       (AddValue<IConstCaptureString, IConstCaptureString>))
VELMOR_SKIN_MODEL_DISCONNECTABLE_ADDER(ConstSurface, IConstCaptureSurface, IConstCaptureSurface,
                                       (AddValue<IConstCaptureSurface, IConstCaptureSurface>))
#undef VELMOR_SKIN_MODEL_DISCONNECTABLE_ADDER

bool CSkinModel::RegisterAction(const char* id, DataModel::Objects::IConstAction* action, bool owned,
                                const ISkinModelExposure* exposure, Core::IDisconnect* disconnect)
{
    // Follows the same order as RegisterValue: add, adopt, then build the sub-objects. A null
    // action fails before anything is adopted.
    if (action == nullptr)
        return false;
    const std::string sid = id != nullptr ? id : "";
    bool ok = id != nullptr;
    bool added = false;
    if (ok && Includes(exposure, sid))
    {
        ok = mObjects.AddObject(id, DataModel::CreateDynamicObject(MakeContext(), action, false), 1);
        added = ok;
    }
    // Adoption comes before the check of ok, so an owned action belongs to the model even when the
    // id is null or was refused.
    if (owned)
        AdoptObject(new TDestroyAdapter<DataModel::Objects::IConstAction>(action));
    if (!ok)
        return false;
    // Runs even if the exposure leaves out the action itself, since "play.running" may be wanted
    // without "play". If a sub-object fails, the action stays registered but does not join
    // mDisconnectable.
    ok = AddActionObjects(sid, *action, exposure);
    if (ok && added && disconnect != nullptr)
        mDisconnectable.push_back(disconnect);
    return ok;
}

bool CSkinModel::AddAction(const char* id, DataModel::Objects::IConstAction* action, const ISkinModelExposure* exposure,
                           bool owned)
{
    return RegisterAction(id, action, owned, exposure, nullptr);
}

bool CSkinModel::AddDisconnectableAction(const char* id, DataModel::Objects::IConstAction* action,
                                         const ISkinModelExposure* exposure, bool owned)
{
    // A null action also gives null here, so both a missing action and one without IDisconnect end
    // in AdoptUnlisted and return false.
    auto* disconnect = dynamic_cast<Core::IDisconnect*>(action);
    if (disconnect == nullptr)
        return AdoptUnlisted(action, owned);
    return RegisterAction(id, action, owned, exposure, disconnect);
}

// Serves both collection interfaces, which differ only in the type that is wrapped and adopted. A
// collection gets no sub-objects, so there is a single id to check.
template <class TCollection>
bool CSkinModel::RegisterCollection(const char* id, TCollection* collection, const ISkinModelExposure* exposure,
                                    bool owned)
{
    if (collection == nullptr)
        return false;
    bool ok = id != nullptr;
    bool added = false;
    // ok is tested first so that a null id never reaches Includes or AddObject.
    if (ok && Includes(exposure, id))
    {
        ok = mObjects.AddObject(id, DataModel::CreateDynamicObject(MakeContext(), collection, false), 1);
        added = ok;
    }
    if (owned)
        AdoptObject(new TDestroyAdapter<TCollection>(collection));
    // Only a collection that was really added is listed for disconnecting; one left out by the
    // exposure returns true but is merely adopted.
    if (ok && added)
        mDisconnectable.push_back(collection);
    return ok;
}

bool CSkinModel::AddConstCollection(const char* id, DataModel::IConstCollection* collection,
                                    const ISkinModelExposure* exposure, bool owned)
{
    return RegisterCollection(id, collection, exposure, owned);
}

bool CSkinModel::AddCollection(const char* id, DataModel::ICollection* collection, const ISkinModelExposure* exposure,
                               bool owned)
{
    return RegisterCollection(id, collection, exposure, owned);
}

// Does not filter by exposure, so a caller that wants filtering has to check the id first, as
// AddValueChangedEvent does.
bool CSkinModel::AddEventProvider(const char* id, Core::IEventProvider* provider, const ISkinModelExposure*, bool owned)
{
    if (provider == nullptr)
        return false;
    auto* dynamic = new Runtime::CDynamicObject(1);
    // Unlike the other adders, this one hands ownership to the dynamic object through TOwnership
    // and does not call AdoptObject, so an owned provider lives and dies with its entry.
    dynamic->AddInterface(new Core::TOwnership<Core::IEventProvider>(provider, owned),
                          Core::IEventProvider::InterfaceId);
    return mObjects.AddObject(id, dynamic, 1);
}

bool CSkinModel::AddObjectsGroup(const char* id, DataModel::IObjectsGroup* group, const ISkinModelExposure* exposure,
                                 bool owned)
{
    // The group is listed for disconnecting directly, with no dynamic_cast, because its interface
    // converts to the listed type at compile time.
    SListing listing;
    listing.disconnect = group;
    auto wrap = [&]() { return DataModel::CreateDynamicObject(MakeContext(), group, false); };
    Core::IDestroy* adapter =
        owned && group != nullptr ? new TDestroyAdapter<DataModel::IObjectsGroup>(group) : nullptr;
    // The group is passed twice, as the object and as its writable side, and the second one is
    // what gives it ".BeginCapture" and ".EndCapture". The adapter is null when the group is null,
    // so RegisterValue has nothing to free then.
    return RegisterValue<DataModel::IConstObjectsGroup>(id, group, group, wrap, adapter, exposure, listing);
}

bool CSkinModel::AddConstObjectsGroup(const char* id, DataModel::IConstObjectsGroup* group,
                                      const ISkinModelExposure* exposure, bool owned)
{
    SListing listing;
    listing.disconnect = group;
    auto wrap = [&]() { return DataModel::CreateDynamicObject(MakeContext(), group, false); };
    Core::IDestroy* adapter =
        owned && group != nullptr ? new TDestroyAdapter<DataModel::IConstObjectsGroup>(group) : nullptr;
    // The writable side is null, so a const group gets the capturing flag, the metadata and the
    // change event but no capture actions.
    return RegisterValue<DataModel::IConstObjectsGroup>(id, group, nullptr, wrap, adapter, exposure, listing);
}

} // namespace Velmor::AppEngine
