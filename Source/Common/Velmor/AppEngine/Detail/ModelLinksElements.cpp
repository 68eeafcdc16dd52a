// The single links between model objects and the switch attributes that publish their settings.

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Detail/ModelElements.h"
#include "Velmor/AppEngine/ParamAttributes.h"

#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/Connect/TConnectCommand.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/DataModel/IReverse.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurveLink.h"
#include "Velmor/DataModel/Objects/Properties/CCaptureCustomPropertyLink.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamConnection.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamLink.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamTimeLink.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamToStringLink.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureStringLink.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurfaceFromCurveOverTime.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurfaceLink.h"
#include "Velmor/DataModel/Objects/Curves/CCurveFromParamOverTime.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/Params/CMultipleCaptureParamLink.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/Math/FormulaBuilders.h"
#include "Velmor/Math/IFunction.h"

#include <cstring>
#include <string>

namespace Velmor::AppEngine
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;

// The getter's class is a separate argument because it may be a read-only base of the owner: an
// IEnable is written through SetEnabled but read through IConstEnable::IsEnabled.
template <class Owner, class GetterOwner>
using TBoolWrapper =
    DataModel::TCaptureValueWrapper<Owner, DataModel::Objects::IConstParamInfo, CParamInfo, bool, bool, GetterOwner>;

// The match is exact and case-sensitive: "true" and "1" count, while "True", "yes" and a missing
// attribute all read as false.
bool IsTrueText(const char* text)
{
    return text != nullptr && (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0);
}

// Maps null to an empty string, since building a std::string from a null pointer is undefined.
// This lets callers pass a null prefix or a missing attribute without a test of their own.
std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

namespace Detail
{

namespace
{

// The shared path of the links that have no mapping of their own. The link starts with both ends
// null, and the commands queued by QueueLink fill them in by id.
template <class Link>
bool CreateSingleLink(CModelBuildState& state, const Attributes& attributes)
{
    std::string from, to;
    if (!state.ReadLinkEndpoints(attributes, from, to))
        return false;
    auto* link = new Link(nullptr, nullptr);
    // The link goes to the model before its other attributes are read, so a failure further down
    // leaves it there and nothing has to be deleted here.
    state.QueueLink(*link, from, to, attributes);
    const bool ok = state.ReadEnabledAttribute(*link, attributes, nullptr);
    // Must be if constexpr: GetConverter is needed for this link type only, and the discarded
    // branch is not instantiated for the others.
    if constexpr (std::is_same_v<Link, DataModel::Objects::CCaptureParamToStringLink>)
        state.ReadValueFormatAttributes(link->GetConverter(), attributes);
    return ok;
}

} // namespace

// Publishes a boolean setting of an object as a parameter of its own, under the object's id, a
// dot, the prefix and the setting. An object "link1" with a null prefix and "enabled" gives
// "link1.enabled"; with prefix "x_" and "reverse" it gives "link1.x_reverse". When the object has
// no id or nobody requires that name, nothing is made and the call succeeds.
template <class Owner, class GetterOwner>
bool CModelBuildState::AddSwitchObject(const Attributes& attributes, const char* prefix, const char* setting,
                                       const char* texts, Owner& owner, bool (GetterOwner::*getter)() const,
                                       void (Owner::*setter)(bool), Core::IEventProvider* changed)
{
    const char* id = attributes.GetValue("id");
    const std::string name = Text(prefix) + setting;
    const std::string subId = Text(id) + "." + name;
    if (id == nullptr || *id == '\0' || !mRequiredIds->IsObjectIdIncluded(subId.c_str()))
        return true;
    // The wrapper keeps a pointer to the owner and reads and writes the setting through it, so the
    // owner has to live as long as the published parameter.
    auto* wrapper = new TBoolWrapper<Owner, GetterOwner>(&owner, getter, setter, changed);
    CParamInfo& info = wrapper->GetInfoForChange();
    info.SetType(EParamType::Boolean);
    info.SetMinValue(0);
    info.SetMaxValue(1);
    // The texts are listed in value order from 0: with "normal;reverse", 0 shows as normal and 1
    // as reverse.
    info.SetValueToText(new DataModel::Objects::CEnumToText(texts, 0), true);
    // The default is whatever the owner reports at this moment, so callers apply the attribute to
    // the owner before they call this. In the other order the parameter would advertise the state
    // from before the attribute.
    info.SetDefaultValue((static_cast<const GetterOwner&>(owner).*getter)() ? 1 : 0);
    info.SetName(subId.c_str());
    // Read after the defaults above, so the element's attributes can override them. The parameter
    // is added even when this read fails, and the failure shows only in the result.
    const bool read = ReadSubObjectInfoAttributes(info, attributes, name.c_str());
    return mModel->AddParam(subId.c_str(), wrapper, mRequiredIds, true) && read;
}

// The connections publish their mode the same way (ModelMultiLinksElements.cpp).
template bool CModelBuildState::AddSwitchObject<DataModel::Objects::CCaptureParamConnection>(
    const Attributes&, const char*, const char*, const char*, DataModel::Objects::CCaptureParamConnection&,
    bool (DataModel::Objects::CCaptureParamConnection::*)() const,
    void (DataModel::Objects::CCaptureParamConnection::*)(bool), Core::IEventProvider*);

// The recording curves and surfaces publish their paused switch the same way.
template bool CModelBuildState::AddSwitchObject<DataModel::Objects::CCurveFromParamOverTime>(
    const Attributes&, const char*, const char*, const char*, DataModel::Objects::CCurveFromParamOverTime&,
    bool (DataModel::Objects::CCurveFromParamOverTime::*)() const,
    void (DataModel::Objects::CCurveFromParamOverTime::*)(bool), Core::IEventProvider*);
// The template is defined in this .cpp file, so other source files can link only against the
// instantiations spelled out here. A further owner type used elsewhere needs its own entry.
template bool CModelBuildState::AddSwitchObject<DataModel::Objects::CCaptureSurfaceFromCurveOverTime>(
    const Attributes&, const char*, const char*, const char*, DataModel::Objects::CCaptureSurfaceFromCurveOverTime&,
    bool (DataModel::Objects::CCaptureSurfaceFromCurveOverTime::*)() const,
    void (DataModel::Objects::CCaptureSurfaceFromCurveOverTime::*)(bool), Core::IEventProvider*);

// Not reversed unless the attribute says "true" or "1". The flag is set first because
// AddSwitchObject takes the parameter's default from the object.
bool CModelBuildState::ReadReverseAttribute(DataModel::IReverse& object, const Attributes& attributes,
                                            const char* prefix)
{
    object.SetReverse(IsTrueText(attributes.GetValue((Text(prefix) + "reverse").c_str())));
    return AddSwitchObject<DataModel::IReverse>(attributes, prefix, "reverse", "normal;reverse", object,
                                                &DataModel::IReverse::IsReverse, &DataModel::IReverse::SetReverse,
                                                object.GetReverseEventProvider());
}

// The opposite default to the reverse flag: the object is enabled unless the attribute is
// explicitly false, so leaving it out means enabled. Here too the state is set before the switch
// is published.
bool CModelBuildState::ReadEnabledAttribute(Core::IEnable& object, const Attributes& attributes, const char* prefix)
{
    object.SetEnabled(!Containers::IsAttributeFalse(attributes, (Text(prefix) + "enabled").c_str()));
    return AddSwitchObject<Core::IEnable, Core::IConstEnable>(
        attributes, prefix, "enabled", "disabled;enabled", object, &Core::IConstEnable::IsEnabled,
        &Core::IEnable::SetEnabled, object.GetEnabledChangedEventProvider());
}

// Made only for a model without a parent, and only when some element requires the id. The test for
// an existing object keeps a second call from adding "alive" twice.
void AddAliveObject(CModelBuildState& state)
{
    // Writing 0 disables the model, which pauses its links and timers.
    if (state.mParent != nullptr || !state.mRequiredIds->IsObjectIdIncluded("alive") ||
        state.mObjects->GetObject("alive") != nullptr)
        return;
    // Works on the model itself through its enable interface, so the parameter also follows
    // changes of the enabled state that come from elsewhere, by way of the model's own event.
    auto* alive = new TBoolWrapper<Core::IEnable, Core::IConstEnable>(state.mModel, &Core::IConstEnable::IsEnabled,
                                                                      &Core::IEnable::SetEnabled,
                                                                      state.mModel->GetEnabledChangedEventProvider());
    CParamInfo& info = alive->GetInfoForChange();
    info.SetType(EParamType::Boolean);
    info.SetName("alive");
    info.SetMinValue(0);
    info.SetMaxValue(1);
    info.SetValueToText(new DataModel::Objects::CEnumToText("asleep;alive", 0), true);
    // Fixed at 1, unlike in AddSwitchObject, so the default is alive even if the model happens to
    // be disabled while it is being built.
    info.SetDefaultValue(1);
    state.mModel->AddParam("alive", alive, state.mRequiredIds, true);
}

// Both passes use this, so they agree on what a valid link is. An empty attribute counts as
// missing. The message names a single end: if both are missing, it names "to".
bool CModelBuildState::ReadLinkEndpoints(const Attributes& attributes, std::string& from, std::string& to)
{
    from = Text(attributes.GetValue("from"));
    to = Text(attributes.GetValue("to"));
    if (!from.empty() && !to.empty())
        return true;
    Log(0, std::string(mParser->GetCurrentElementName()) + ": invalid link, missing " + (!to.empty() ? "from" : "to") +
               " attribute.");
    return false;
}

// Hands the link to the model, then queues one connect command for each end. The ends are found by
// id when the commands run, not here, so an unknown id does not show in the result, which is true
// in every case.
template <class Link>
bool CModelBuildState::QueueLink(Link& link, const std::string& from, const std::string& to,
                                 const Attributes& attributes)
{
    using Source = std::remove_pointer_t<decltype(link.GetSource())>;
    using Destination = std::remove_pointer_t<decltype(link.GetDestination())>;
    // Has to come before the commands, which refer to the link. Being pausable also lets the model
    // stop the link when it is disabled.
    mModel->AddPausable(&link, true);
    AddLinkCommand(new TConnectCommand<Link, Source>(*mObjects, link, &Link::SetSource, from.c_str()));
    AddLinkCommand(new TConnectCommand<Link, Destination>(*mObjects, link, &Link::SetDestination, to.c_str()));
    // The two settings have opposite defaults: the link transfers on modification only if
    // "trigger_condition" equals "modify", while captures are forwarded unless "capture_enabled"
    // is false.
    link.SetTransferOnModifyOnly(Containers::IsAttributeEqual(attributes, "trigger_condition", "modify"));
    link.SetCaptureForwarding(!Containers::IsAttributeFalse(attributes, "capture_enabled"));
    return true;
}

// A formula takes precedence: when there is one, "response_curve" is not even read. The setter is
// passed in because each link type has its own member for taking the function.
template <class Link>
bool CModelBuildState::ReadLinkMapping(const Attributes& attributes, Link& link,
                                       void (Link::*setFunction)(const Math::IFunction*, bool))
{
    const char* formula = attributes.GetValue("formula");
    if (formula == nullptr)
    {
        link.SetResponseCurve(GetParamValueCurveAttribute(attributes, "response_curve"));
        return true;
    }
    const char* variable = attributes.GetValue("variable");
    // The formula is a function of the value passing through the link, under the name given by
    // "variable" or "x". With "2*x", an input of 0.25 maps to 0.5. If it does not compile, the
    // link keeps the mapping it had and the caller gets false.
    Math::IFunction* function = Math::CreateFunctionFromFormula(formula, variable != nullptr ? variable : "x");
    if (function == nullptr)
    {
        Log(0, "Cannot create curve for link, invalid formula.");
        return false;
    }
    (link.*setFunction)(function, true);
    return true;
}

// Needed for the multi-link elements, which are built in another source file; CCaptureParamLink is
// instantiated by its use below.
template bool CModelBuildState::ReadLinkMapping<DataModel::Objects::CMultipleCaptureParamLink>(
    const Attributes&, DataModel::Objects::CMultipleCaptureParamLink&,
    void (DataModel::Objects::CMultipleCaptureParamLink::*)(const Math::IFunction*, bool));

// The animated links are queued the same way (ModelAnimationsElements.cpp).
template bool CModelBuildState::QueueLink<DataModel::Objects::CCaptureParamTimeLink>(
    DataModel::Objects::CCaptureParamTimeLink&, const std::string&, const std::string&, const Attributes&);

// Does what CreateSingleLink does and adds the settings only parameter links have: diff mode,
// mapping, reverse and normalization. Each read is evaluated before && ok, so one bad attribute
// does not hide the errors of the next.
bool CreateParamLink(const Attributes& attributes, CModelBuildState& state)
{
    std::string from, to;
    if (!state.ReadLinkEndpoints(attributes, from, to))
        return false;
    auto* link = new DataModel::Objects::CCaptureParamLink(nullptr, nullptr);
    state.QueueLink(*link, from, to, attributes);
    // Set before the mode switch is published further down, which takes its default from
    // IsDiffMode.
    link->SetDiffMode(Containers::IsAttributeEqual(attributes, "mode", "diff"));
    bool ok = state.ReadLinkMapping(attributes, *link, &DataModel::Objects::CCaptureParamLink::SetMappingFunction);
    ok = state.ReadReverseAttribute(*link, attributes, nullptr) && ok;
    ok = state.ReadEnabledAttribute(*link, attributes, nullptr) && ok;
    link->SetNormalized(Containers::IsAttributeTrue(attributes, "normalized"));
    // The mode switch is published only if everything before it succeeded. It gets no event
    // provider, so a mode changed directly on the link is not announced through the parameter.
    if (ok)
        ok = state.AddSwitchObject<DataModel::Objects::CCaptureParamLink>(
            attributes, nullptr, "mode", "normal;diff", *link, &DataModel::Objects::CCaptureParamLink::IsDiffMode,
            &DataModel::Objects::CCaptureParamLink::SetDiffMode, nullptr);
    return ok;
}

bool CreateParamToStringLink(const Attributes& attributes, CModelBuildState& state)
{
    return CreateSingleLink<DataModel::Objects::CCaptureParamToStringLink>(state, attributes);
}

bool CreateCurveLink(const Attributes& attributes, CModelBuildState& state)
{
    return CreateSingleLink<DataModel::Objects::CCaptureCurveLink>(state, attributes);
}

bool CreateSurfaceLink(const Attributes& attributes, CModelBuildState& state)
{
    return CreateSingleLink<DataModel::Objects::CCaptureSurfaceLink>(state, attributes);
}

bool CreateStringLink(const Attributes& attributes, CModelBuildState& state)
{
    return CreateSingleLink<DataModel::Objects::CCaptureStringLink>(state, attributes);
}

bool CreatePropertyLink(const Attributes& attributes, CModelBuildState& state)
{
    return CreateSingleLink<DataModel::Objects::CCaptureCustomPropertyLink>(state, attributes);
}

// Both ends become required, so that the objects exist when the parse pass connects them. An
// incomplete link is logged but does not fail this pass; the parse pass reads the same attributes
// again and fails there.
bool CollectLinkIds(const Attributes& attributes, CModelBuildState& state)
{
    std::string from, to;
    if (state.ReadLinkEndpoints(attributes, from, to))
    {
        state.mRequiredIds->AddObjectId(from.c_str());
        state.mRequiredIds->AddObjectId(to.c_str());
    }
    return true;
}

} // namespace Detail
} // namespace Velmor::AppEngine
