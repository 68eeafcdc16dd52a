// Multi links (several sources combined into several destinations) and parameter connections.

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Detail/ModelElements.h"
#include "Velmor/AppEngine/ParamAttributes.h"

#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/Connect/TConnectCommand.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamConnection.h"
#include "Velmor/DataModel/Objects/Curves/CMultipleCaptureCurveLink.h"
#include "Velmor/DataModel/Objects/Params/CMultipleCaptureParamLink.h"
#include "Velmor/DataModel/Objects/Strings/CMultipleCaptureStringLink.h"
#include "Velmor/Math/FormulaBuilders.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TFunctionsOperation.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace Velmor::AppEngine
{

namespace
{

using DataModel::Objects::CCaptureParamConnection;
using DataModel::Objects::CMultipleCaptureCurveLink;
using DataModel::Objects::CMultipleCaptureParamLink;
using DataModel::Objects::CMultipleCaptureStringLink;

// Deduces what a setter's argument points to: a member declared as void AddSource(X*) gives Type =
// X, so ReadMultiLinkAttributes can serve each link class without being told its source and
// destination types. The general template has no body, so a method whose type differs from the
// pattern below, for instance a const one or one taking a reference, stops the build instead of
// picking a wrong type.
template <class Method>
struct TPointedArgument;
template <class C, class A>
struct TPointedArgument<void (C::*)(A*)>
{
    using Type = A;
};

// Compares the whole text with three operators and falls back to the sum for the rest, so a null,
// an empty attribute, "+" and an unknown word all add. The caller gets a new object and owns it.
std::unique_ptr<CMultipleCaptureCurveLink::Aggregate> CreateMuxOperationFromAttribute(const char* name)
{
    using Math::FunctionsLibrary;
    // A std::string must not be built from a null pointer, so a missing attribute becomes empty
    // text.
    const std::string text(name != nullptr ? name : "");
    if (text == "-")
        return std::make_unique<Math::TFunctionsOperation<&FunctionsLibrary::Difference>>(0, true);
    if (text == "/")
        return std::make_unique<Math::TFunctionsOperation<&FunctionsLibrary::Division>>(0, true);
    if (text == "*")
        return std::make_unique<Math::TFunctionsOperation<&FunctionsLibrary::Product>>(0, true);
    return std::make_unique<Math::TFunctionsOperation<&FunctionsLibrary::Sum>>(0, true);
}

} // namespace

namespace Detail
{

namespace
{

// The part shared by the three multi links: flags, endpoints, then the enabled state. If the
// endpoints can't be read it answers false before a single connect command is queued, with the two
// flags already set and the enabled attribute not looked at.
template <class Link>
bool ReadMultiLinkAttributes(CModelBuildState& state, const Attributes& attributes, Link& link)
{
    using Source = typename TPointedArgument<decltype(&Link::AddSource)>::Type;
    using Destination = typename TPointedArgument<decltype(&Link::AddTarget)>::Type;
    // The two flags lean opposite ways: the first needs the exact word "modify" to be on, the
    // second stays on unless the attribute reads as false.
    link.SetUpdateOnlyOnSourceChange(Containers::IsAttributeEqual(attributes, "trigger_condition", "modify"));
    link.SetCaptureForwarding(!Containers::IsAttributeFalse(attributes, "capture_enabled"));
    std::string from, to;
    if (!state.ReadLinkEndpoints(attributes, from, to))
        return false;
    // The last parameter is a null pointer that is never followed. It only carries the type to
    // connect to, which the lambda takes back with remove_pointer, because sources and
    // destinations may be of different types.
    auto queue = [&](const std::string& list, auto method, auto* kind) {
        using Object = std::remove_pointer_t<decltype(kind)>;
        CSkinModelFactory::ForEachListItem(list.c_str(), [&](const std::string& id) {
            state.AddLinkCommand(new TConnectCommand<Link, Object>(*state.mObjects, link, method, id.c_str()));
        });
    };
    // Sources are queued before destinations, one command for each id in the list.
    queue(from, &Link::AddSource, static_cast<Source*>(nullptr));
    queue(to, &Link::AddTarget, static_cast<Destination*>(nullptr));
    return state.ReadEnabledAttribute(link, attributes, nullptr);
}

// Answers whether a gate is to be set, and writes bound only when it answers true. A missing
// attribute is silently "no gate"; an unreadable one is "no gate" with a warning. The number
// itself can't tell the two apart from a real bound, since 0 is a valid one.
bool ReadTriggerBound(CModelBuildState& state, const Attributes& attributes, const char* name, double& bound)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr)
        return false;
    // Read as a double so that a gate written 0.1 is 0.1; text that is no number leaves the gate
    // off rather than setting a bound of 0.
    if (std::strcmp(text, "true") == 0 || std::strcmp(text, "false") == 0)
    {
        // strtod accepts neither word, so they are turned into 1 and 0 by their first letter.
        bound = text[0] == 't' ? 1 : 0;
        return true;
    }
    char* end = nullptr;
    // strtod sets errno on failure but doesn't clear it on success, so an ERANGE left by earlier
    // code would make a good number look out of range.
    errno = 0;
    const double value = std::strtod(text, &end);
    // Each test catches a different text: an empty one leaves end at the start, "5x" leaves end on
    // the x, "1e999" sets ERANGE, and "nan" is the one value that differs from itself. Leading
    // blanks pass because strtod skips them, while a trailing one is refused.
    if (end == text || *end != '\0' || errno == ERANGE || value != value)
    {
        state.Log(1, std::string(state.mParser->GetCurrentElementName()) + ", '" + text + "' : invalid " + name +
                         ", the gate stays off.");
        return false;
    }
    bound = value;
    return true;
}

// Treats a missing id and an empty one alike, and fills both outputs even when it answers false.
// CreateParamConnection gives up on false, while CollectConnectionIds merely adds nothing.
bool ReadConnectionEndpoints(CModelBuildState& state, const Attributes& attributes, std::string& first,
                             std::string& second)
{
    const char* id1 = attributes.GetValue("id1");
    const char* id2 = attributes.GetValue("id2");
    first = id1 != nullptr ? id1 : "";
    second = id2 != nullptr ? id2 : "";
    if (!first.empty() && !second.empty())
        return true;
    // Names one attribute per message: with id2 present the missing one must be id1, otherwise id2
    // is named, which is also the case when both are missing.
    state.Log(0, std::string(state.mParser->GetCurrentElementName()) + ": invalid connection, missing " +
                     (!second.empty() ? "id1" : "id2") + " attribute.");
    return false;
}

} // namespace

// Gives the new link to the model first and configures it afterwards, so no path here deletes it.
// A failed step is remembered in ok and the remaining ones still run, which lets one pass log
// several problems of the same element.
bool CreateParamMultiLink(const Attributes& attributes, CModelBuildState& state)
{
    auto* link = new CMultipleCaptureParamLink();
    state.mModel->AddPausable(link, true);
    bool ok = ReadMultiLinkAttributes(state, attributes, *link);
    // The reader stands to the left of ok, because && would skip it after an earlier failure if
    // the order were turned round.
    ok = state.ReadLinkMapping(attributes, *link, &CMultipleCaptureParamLink::SetResponseFunction) && ok;
    link->SetMuxFunction(DataModel::Objects::ParseMuxFunction(attributes.GetValue("mux_function")));
    link->SetNormalized(Containers::IsAttributeTrue(attributes, "normalized"));
    ok = state.ReadReverseAttribute(*link, attributes, nullptr) && ok;
    double bound = 0;
    // Each gate is switched on by the reader's answer and not by the number, so trigger_min="0" is
    // a real gate at 0. One can be on without the other, and a badly written one doesn't change
    // ok.
    if (ReadTriggerBound(state, attributes, "trigger_min", bound))
    {
        link->SetTriggerMinEnabled(true);
        link->SetTriggerMin(bound);
    }
    if (ReadTriggerBound(state, attributes, "trigger_max", bound))
    {
        link->SetTriggerMaxEnabled(true);
        link->SetTriggerMax(bound);
    }
    return ok;
}

// Works like CreateParamMultiLink, but mux_function here picks a function object by its operator.
// The operation is set even when the shared attributes failed; only the result tells of that
// failure.
bool CreateCurveMultiLink(const Attributes& attributes, CModelBuildState& state)
{
    auto* link = new CMultipleCaptureCurveLink();
    state.mModel->AddPausable(link, true);
    const bool ok = ReadMultiLinkAttributes(state, attributes, *link);
    // The operation is destroyed at the end of this statement, so SetOperation has to take what it
    // needs during the call and can't keep the reference.
    link->SetOperation(*CreateMuxOperationFromAttribute(attributes.GetValue("mux_function")));
    return ok;
}

// A missing separator is the same as an empty one, and it is set whether or not the shared
// attributes could be read.
bool CreateStringMultiLink(const Attributes& attributes, CModelBuildState& state)
{
    auto* link = new CMultipleCaptureStringLink();
    state.mModel->AddPausable(link, true);
    const bool ok = ReadMultiLinkAttributes(state, attributes, *link);
    const char* separator = attributes.GetValue("separator");
    link->SetSeparator(separator != nullptr ? separator : "");
    return ok;
}

// Checks both ids before allocating, so an incomplete connection leaves nothing in the model and
// queues no command.
bool CreateParamConnection(const Attributes& attributes, CModelBuildState& state)
{
    std::string first, second;
    if (!ReadConnectionEndpoints(state, attributes, first, second))
        return false;
    using IParam = CCaptureParamConnection::IParam;
    // Starts with both ends null; the two commands queued below attach them through SetFirst and
    // SetSecond.
    auto* connection = new CCaptureParamConnection(nullptr, nullptr);
    state.mModel->AddPausable(connection, true);
    state.AddLinkCommand(new TConnectCommand<CCaptureParamConnection, IParam>(
        *state.mObjects, *connection, &CCaptureParamConnection::SetFirst, first.c_str()));
    state.AddLinkCommand(new TConnectCommand<CCaptureParamConnection, IParam>(
        *state.mObjects, *connection, &CCaptureParamConnection::SetSecond, second.c_str()));
    connection->SetResponseCurve(GetParamValueCurveAttribute(attributes, "response_curve"));
    // Only the exact word "diff" selects that mode, so a missing or misspelt one means normal. The
    // constraint is the other way round and holds unless the attribute reads as false.
    connection->SetDiffMode(Containers::IsAttributeEqual(attributes, "mode", "diff"));
    connection->SetConstraint(!Containers::IsAttributeFalse(attributes, "constraint"));
    bool ok = state.ReadReverseAttribute(*connection, attributes, nullptr);
    ok = state.ReadEnabledAttribute(*connection, attributes, nullptr) && ok;
    connection->SetNormalized(Containers::IsAttributeTrue(attributes, "normalized"));
    // The switch over the same mode is added last and only if both reads above succeeded, whereas
    // those two run regardless of each other.
    if (ok)
        ok = state.AddSwitchObject<CCaptureParamConnection>(attributes, nullptr, "mode", "normal;diff", *connection,
                                                            &CCaptureParamConnection::IsDiffMode,
                                                            &CCaptureParamConnection::SetDiffMode, nullptr);
    return ok;
}

// Passes on the two id lists as they are written and always answers true; endpoints that can't be
// read make the element fail later, in ReadMultiLinkAttributes.
bool CollectMultiLinkIds(const Attributes& attributes, CModelBuildState& state)
{
    state.AddObjectIdList(attributes.GetValue("from"), nullptr);
    state.AddObjectIdList(attributes.GetValue("to"), nullptr);
    return true;
}

// Requires both ends or neither, so a half-written connection doesn't cause its one named object
// to be built. It answers true even then: the error is already logged, and CreateParamConnection
// is the one to refuse the element.
bool CollectConnectionIds(const Attributes& attributes, CModelBuildState& state)
{
    std::string first, second;
    if (ReadConnectionEndpoints(state, attributes, first, second))
    {
        state.mRequiredIds->AddObjectId(first.c_str());
        state.mRequiredIds->AddObjectId(second.c_str());
    }
    return true;
}

} // namespace Detail
} // namespace Velmor::AppEngine
