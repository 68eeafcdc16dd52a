// Multi links (several sources combined into several destinations) and parameter connections.

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/ParamAttributes.h"

#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/TConnectCommand.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/DataModel/Objects/CCaptureParamConnection.h"
#include "Velmor/DataModel/Objects/CMultipleCaptureCurveLink.h"
#include "Velmor/DataModel/Objects/CMultipleCaptureParamLink.h"
#include "Velmor/DataModel/Objects/CMultipleCaptureStringLink.h"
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

// Chooses how the source curves are combined. A missing or unknown name gives the sum, so "+"
// needs no case of its own.
std::unique_ptr<CMultipleCaptureCurveLink::Aggregate> CreateMuxOperationFromAttribute(const char* name)
{
    using Math::FunctionsLibrary;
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

// Extracts A from a method of the form void (C::*)(A*). ReadMultiLinkAttributes uses it to learn
// from AddSource and AddTarget which kind of object a link connects. A method of another form does
// not compile, because the general template has no body.
template <class Method>
struct TPointedArgument;
template <class C, class A>
struct TPointedArgument<void (C::*)(A*)>
{
    using Type = A;
};

// Shared by the parameter, curve and string links. Source and target ids are queued as link
// commands, so the objects may be declared after the link. If the endpoints cannot be read it
// returns early: the link stays in the model with nothing connected, and its enabled attribute is
// not read.
template <class Link>
bool CSkinModelFactory::ReadMultiLinkAttributes(const Attributes& attributes, Link& link)
{
    using Source = typename TPointedArgument<decltype(&Link::AddSource)>::Type;
    using Destination = typename TPointedArgument<decltype(&Link::AddTarget)>::Type;
    link.SetUpdateOnlyOnSourceChange(Containers::IsAttributeEqual(attributes, "trigger_condition", "modify"));
    // Forwarding stays on unless the attribute is explicitly false.
    link.SetCaptureForwarding(!Containers::IsAttributeFalse(attributes, "capture_enabled"));
    std::string from, to;
    if (!ReadLinkEndpoints(attributes, from, to))
        return false;
    // The null pointer passed as kind only carries the object type for the command and is never
    // dereferenced.
    auto queue = [&](const std::string& list, auto method, auto* kind) {
        using Object = std::remove_pointer_t<decltype(kind)>;
        ForEachListItem(list.c_str(), [&](const std::string& id) {
            AddLinkCommand(new TConnectCommand<Link, Object>(*mObjects, link, method, id.c_str()));
        });
    };
    queue(from, &Link::AddSource, static_cast<Source*>(nullptr));
    queue(to, &Link::AddTarget, static_cast<Destination*>(nullptr));
    return ReadEnabledAttribute(link, attributes, nullptr);
}

// Returns true only if a bound was read; otherwise bound is left as it was and the caller must not
// enable the gate. A missing attribute is silent, while invalid text is logged. "true" gives 1 and
// "false" gives 0, so a gate can be written for a boolean source.
bool CSkinModelFactory::ReadTriggerBound(const Attributes& attributes, const char* name, double& bound)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr)
        return false;
    // Read as a double so that a gate written 0.1 is 0.1; text that is no number leaves the gate
    // off rather than setting a bound of 0.
    if (std::strcmp(text, "true") == 0 || std::strcmp(text, "false") == 0)
    {
        bound = text[0] == 't' ? 1 : 0;
        return true;
    }
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older value would
    // be mistaken for a failure.
    errno = 0;
    const double value = std::strtod(text, &end);
    // Four checks: no digits at all (""), text left over ("0.5x"), out of range ("1e999") and not
    // a number, which is the only value that differs from itself.
    if (end == text || *end != '\0' || errno == ERANGE || value != value)
    {
        Log(1, std::string(mParser->GetCurrentElementName()) + ", '" + text + "' : invalid " + name +
                   ", the gate stays off.");
        return false;
    }
    bound = value;
    return true;
}

// The link is given to the model before its attributes are read, so a failure further down does
// not leave it without an owner. Reading goes on after an error, and the result combines all
// steps.
bool CSkinModelFactory::CreateParamMultiLink(const Attributes& attributes)
{
    auto* link = new CMultipleCaptureParamLink();
    mModel->AddPausable(link, true);
    bool ok = ReadMultiLinkAttributes(attributes, *link);
    ok = ReadLinkMapping(attributes, *link, &CMultipleCaptureParamLink::SetResponseFunction) && ok;
    link->SetMuxFunction(DataModel::Objects::ParseMuxFunction(attributes.GetValue("mux_function")));
    link->SetNormalized(Containers::IsAttributeTrue(attributes, "normalized"));
    ok = ReadReverseAttribute(*link, attributes, nullptr) && ok;
    double bound = 0;
    // Each gate is switched on only when its own bound was read, so a link may have a lower gate,
    // an upper gate, both or none.
    if (ReadTriggerBound(attributes, "trigger_min", bound))
    {
        link->SetTriggerMinEnabled(true);
        link->SetTriggerMin(bound);
    }
    if (ReadTriggerBound(attributes, "trigger_max", bound))
    {
        link->SetTriggerMaxEnabled(true);
        link->SetTriggerMax(bound);
    }
    return ok;
}

bool CSkinModelFactory::CreateCurveMultiLink(const Attributes& attributes)
{
    auto* link = new CMultipleCaptureCurveLink();
    mModel->AddPausable(link, true);
    // A failed read does not stop the setup: the operation is still set, and the failure is
    // returned.
    const bool ok = ReadMultiLinkAttributes(attributes, *link);
    link->SetOperation(*CreateMuxOperationFromAttribute(attributes.GetValue("mux_function")));
    return ok;
}

bool CSkinModelFactory::CreateStringMultiLink(const Attributes& attributes)
{
    auto* link = new CMultipleCaptureStringLink();
    mModel->AddPausable(link, true);
    const bool ok = ReadMultiLinkAttributes(attributes, *link);
    const char* separator = attributes.GetValue("separator");
    // Without a separator attribute the strings are joined with nothing between them.
    link->SetSeparator(separator != nullptr ? separator : "");
    return ok;
}

// Both ids must be present and not empty. The message names one attribute only: id1 if just that
// one is missing, otherwise id2.
bool CSkinModelFactory::ReadConnectionEndpoints(const Attributes& attributes, std::string& first, std::string& second)
{
    const char* id1 = attributes.GetValue("id1");
    const char* id2 = attributes.GetValue("id2");
    first = id1 != nullptr ? id1 : "";
    second = id2 != nullptr ? id2 : "";
    if (!first.empty() && !second.empty())
        return true;
    Log(0, std::string(mParser->GetCurrentElementName()) + ": invalid connection, missing " +
               (!second.empty() ? "id1" : "id2") + " attribute.");
    return false;
}

// Checks the endpoints before anything is created, so an incomplete connection leaves nothing in
// the model.
bool CSkinModelFactory::CreateParamConnection(const Attributes& attributes)
{
    std::string first, second;
    if (!ReadConnectionEndpoints(attributes, first, second))
        return false;
    using IParam = CCaptureParamConnection::IParam;
    auto* connection = new CCaptureParamConnection(nullptr, nullptr);
    mModel->AddPausable(connection, true);
    // Both ends start as null and are filled in by the link commands, once the parameters exist.
    AddLinkCommand(new TConnectCommand<CCaptureParamConnection, IParam>(*mObjects, *connection,
                                                                         &CCaptureParamConnection::SetFirst,
                                                                         first.c_str()));
    AddLinkCommand(new TConnectCommand<CCaptureParamConnection, IParam>(*mObjects, *connection,
                                                                         &CCaptureParamConnection::SetSecond,
                                                                         second.c_str()));
    connection->SetResponseCurve(GetParamValueCurveAttribute(attributes, "response_curve"));
    connection->SetDiffMode(Containers::IsAttributeEqual(attributes, "mode", "diff"));
    connection->SetConstraint(!Containers::IsAttributeFalse(attributes, "constraint"));
    bool ok = ReadReverseAttribute(*connection, attributes, nullptr);
    ok = ReadEnabledAttribute(*connection, attributes, nullptr) && ok;
    connection->SetNormalized(Containers::IsAttributeTrue(attributes, "normalized"));
    // Lets the mode be switched at run time through the same pair of accessors. Skipped after an
    // earlier error, unlike the steps above, which run regardless.
    if (ok)
        ok = AddSwitchObject<CCaptureParamConnection>(attributes, nullptr, "mode", "normal;diff", *connection,
                                                      &CCaptureParamConnection::IsDiffMode,
                                                      &CCaptureParamConnection::SetDiffMode, nullptr);
    return ok;
}

// Both ends are requested, because the link can only connect objects that get created.
bool CSkinModelFactory::CollectMultiLinkIds(const Attributes& attributes)
{
    AddObjectIdList(attributes.GetValue("from"), nullptr);
    AddObjectIdList(attributes.GetValue("to"), nullptr);
    return true;
}

// An incomplete connection is logged by ReadConnectionEndpoints, but the pre-parse goes on; the
// create step returns the failure for the same element.
bool CSkinModelFactory::CollectConnectionIds(const Attributes& attributes)
{
    std::string first, second;
    if (ReadConnectionEndpoints(attributes, first, second))
    {
        mRequiredIds->AddObjectId(first.c_str());
        mRequiredIds->AddObjectId(second.c_str());
    }
    return true;
}

} // namespace Velmor::AppEngine
