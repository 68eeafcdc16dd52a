/*
 * Turns skin attributes into response settings of parameter controls and viewers, publishes
 * settings and live states as parameters named "<id>.<name>", and ties controls to the objects a
 * skin names. The readers pass a prefix such as "x_" down to ReadParamViewerConfigAttributes,
 * which handles one axis at a time. Publishing first asks the factory's set of required ids, so
 * ids must be collected before an element is read. The Connect functions queue a link command for
 * the id and a matching disconnect command in the skin UI. A failed step lowers the returned
 * result but does not stop later steps.
 */
#include "Velmor/Views/SkinUI/Detail/SkinParamResponse.h"

#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/AppEngine/Connect/TConnectByRefCommand.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IConstCapture.h"
#include "Velmor/Core/IDisconnect.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/CActionControl.h"
#include "Velmor/Views/Controls/CCurveViewer.h"
#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/Controls/CParamTextControl.h"
#include "Velmor/Views/Controls/CParamTextViewer.h"
#include "Velmor/Views/Controls/CParamViewer.h"
#include "Velmor/Views/Controls/CParamViewerConfig.h"
#include "Velmor/Views/Controls/CStringViewer.h"
#include "Velmor/Views/Controls/ControlValueWrappers.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
#include "Velmor/Views/GUIWidgets/WidgetPublishedParams.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Params/EParamType.h"
#include "Velmor/DataModel/Objects/Params/EParamValueCurve.h"
#include "Velmor/DataModel/CaptureTemplates/TConstCaptureValueWrapper.h"

#include <cmath>
#include <memory>
#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

using namespace DataModel::Controls;

// A missing attribute or prefix arrives as a null pointer, from which a std::string must not be
// built; here it becomes an empty text.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

/** The element's id, or "" when it has none. */
std::string ElementId(const SkinAttributes& attributes) { return Text(attributes.GetValue("id")); }

/** A number of the skin that must stay finite: NaN and infinities keep the default. */
double ReadFinite(const SkinAttributes& attributes, const std::string& name, double defaultValue)
{
    const double value = Containers::GetDoubleAttribute(attributes, name.c_str(), defaultValue);
    // A NaN would also slip past the later limit on the zoom, because any comparison with it is
    // false.
    return std::isfinite(value) ? value : defaultValue;
}

/** Publishes "<id>.<name>" of the configuration when the skin refers to it. */
bool PublishConfigParam(CSkinBuildState& state, IParamViewerConfig& config, const SkinAttributes& attributes,
                        const std::string& id, const std::string& name, const char* suffix, double maxZoom,
                        bool paramInfo)
{
    CSkinModelFactory& models = state.mModelFactory;
    const std::string fullId = id + "." + name;
    // A setting that nothing refers to is the normal case and counts as success; no parameter
    // object is created for it.
    if (!models.GetRequiredObjectIds().IsObjectIdIncluded(fullId.c_str()))
        return true;
    std::unique_ptr<IParamObject> param = CreateViewerConfigParam(config, suffix, fullId.c_str(), maxZoom);
    // The counts are integers, zoom and offset reals (ControlValueWrappers).
    DataModel::Objects::CParamInfo& info =
        std::string(suffix) == "positions_count"
            ? dynamic_cast<CViewerConfigIntWrapper&>(*param).GetInfoForChange()
            : dynamic_cast<CViewerConfigDoubleWrapper&>(*param).GetInfoForChange();
    // Chooses how the info attributes are looked up. The callers pass true for the positions count
    // and the zoom, and false for the offset.
    const bool read = paramInfo ? models.ReadParamInfoAttributes(info, attributes, name.c_str())
                                : models.ReadSubObjectInfoAttributes(info, attributes, name.c_str());
    // Adding comes before the check of "read", so the released object is handed to the model even
    // if its info attributes were faulty.
    return models.GetModel().AddParam(fullId.c_str(), param.release(), &models.GetRequiredObjectIds(), true) && read;
}

// Shared end of all the Connect functions. The controller is kept by reference in the link command
// and by pointer in the disconnect command, so it must still exist when either of them runs.
template <class TObject, class Controller, class Method>
void QueueConnection(CSkinBuildState& state, const char* id, Controller& controller, Method connect)
{
    // Without an id there is nothing to connect, which is no error (a text without "string_id").
    if (id == nullptr)
        return;
    CSkinModelFactory& models = state.mModelFactory;
    // The command carries the id and the dictionary instead of an object found now, so the object
    // may be created after the control that wants it.
    models.AddLinkCommand(new TConnectByRefCommand<Controller, TObject>(models.GetObjects(), controller, connect, id));
    // The conversion to the base is made here so that one command type serves all controllers; a
    // Controller must therefore derive from IDisconnect.
    Core::IDisconnect& disconnect = controller;
    state.mSkinUI.AddDisconnectCommand(new Core::TCommand<Core::IDisconnect>(&disconnect, &Core::IDisconnect::Disconnect));
}

// Builds the attribute's name and picks the overload for the wanted object type; TObject is named
// by the caller because it cannot be deduced from the arguments.
template <class TObject, class Controller>
void Connect(CSkinBuildState& state, const char* name, Controller& controller, const SkinAttributes& attributes,
             const char* prefix)
{
    // The prefix goes in front: "y_" and "param_id" give "y_param_id", while a null prefix leaves
    // "param_id".
    const std::string attribute = Text(prefix) + Text(name);
    // Connect may be overloaded, and the cast selects the form that takes a TObject pointer.
    QueueConnection<TObject>(state, attributes.GetValue(attribute.c_str()), controller,
                             static_cast<void (Controller::*)(TObject*)>(&Controller::Connect));
}

/** Whether a control's edit gesture runs, with an event at its begin and its end. */
class CEditingState
{
public:
    // Listens to the capture for as long as this object lives. The capture is held by reference
    // and used again in the destructor, so it must outlive this object.
    explicit CEditingState(Core::IConstCapture& capture) : mCapture(capture)
    {
        // One command serves both events, as a listener needs to know only that the state changed
        // and then asks IsEditing for the new value.
        mCapture.GetBeginCaptureEventProvider()->AddListener(mCommand);
        mCapture.GetEndCaptureEventProvider()->AddListener(mCommand);
    }
    // The command is a member and ends with this object, so it has to be taken off both events, or
    // the next gesture would call into a destroyed object.
    ~CEditingState()
    {
        mCapture.GetBeginCaptureEventProvider()->PurgeListener(&mCommand);
        mCapture.GetEndCaptureEventProvider()->PurgeListener(&mCommand);
    }
    // A copy would hold a command that still points to the original, so copying is ruled out.
    CEditingState(const CEditingState&) = delete;
    CEditingState& operator=(const CEditingState&) = delete;

    // Asks the capture each time instead of storing a flag, so the answer cannot fall behind the
    // gesture.
    bool IsEditing() const { return mCapture.IsCapturing(); }
    Core::IEventProvider& GetChangedEvent() { return mChanged; }

private:
    void OnChange() { mChanged.Notify(); }

    Core::IConstCapture& mCapture;
    Core::CEventProvider mChanged;
    Core::TCommand<CEditingState> mCommand{this, &CEditingState::OnChange};
};

/** "<id>.editing": true from the begin of a control's gesture to its end (a drag, a wheel step),
    so that a skin can keep showing the control as active while the pointer has left it. */
class CEditingParam final : private CEditingState,
                            public DataModel::TConstCaptureValueWrapper<CEditingState, DataModel::Objects::IConstParamInfo,
                                                                        DataModel::Objects::CParamInfo, bool>
{
public:
    // CEditingState is the first base, so it is complete before the wrapper gets its address and
    // its event, and it is destroyed after the wrapper.
    explicit CEditingParam(Core::IConstCapture& capture)
        : CEditingState(capture),
          TConstCaptureValueWrapper(static_cast<const CEditingState*>(this), &CEditingState::IsEditing,
                                    &static_cast<CEditingState*>(this)->GetChangedEvent())
    {
    }
};

} // namespace

// Applies the settings of one axis to the configuration and then, if the element has an id,
// publishes the positions count, zoom and offset that the skin refers to. Values are set before
// publishing, so the new parameters start from what the skin asked for.
bool ReadParamViewerConfigAttributes(CSkinBuildState& state, IParamViewerConfig& config,
                                     const SkinAttributes& attributes, const char* prefix)
{
    const std::string p = Text(prefix);
    // Puts the prefix before each name: with "x_" the zoom is read from "x_zoom", and with a null
    // prefix from "zoom".
    auto name = [&](const char* suffix) { return p + suffix; };
    // Below -1 means nothing a control could show: it stays continuous like -1.
    const int positions = Containers::GetIntAttribute(attributes, name("positions_count").c_str(), -1);
    // A missing or negative count leaves the configuration's own value in place; 0 is passed on.
    if (positions >= 0)
        config.SetPositionsCount(positions);
    config.SetResponseCurve(
        DataModel::Objects::ParseParamValueCurve(attributes.GetValue(name("response_curve").c_str())));
    bool ok = state.mModelFactory.ReadReverseAttribute(config, attributes, prefix);
    config.SetZoom(ReadFinite(attributes, name("zoom"), 1.0));
    config.SetOffset(ReadFinite(attributes, name("offset"), 0.0));
    config.SetPositionsZoomEnabled(Containers::IsAttributeTrue(attributes, name("enable_positions_zoom").c_str()));
    config.SetPositionsZoomBaseFactor(
        Containers::GetIntAttribute(attributes, name("positions_zoom_base_factor").c_str(), 1));
    config.SetMaxPositionsZoom(Containers::GetIntAttribute(attributes, name("max_positions_zoom").c_str(), -1));
    config.SetLogScale(Containers::IsAttributeEqual(attributes, name("scale").c_str(), "log"));
    // On unless the skin says false, whereas the positions zoom above is off unless the skin says
    // true.
    config.SetUseParameterCurve(!Containers::IsAttributeFalse(attributes, name("use_parameter_curve").c_str()));

    const std::string id = ElementId(attributes);
    // Without an id no parameter can be named. The "max_zoom" is not read in that case and the
    // zoom keeps the value set above.
    if (id.empty())
        return ok;
    // With a maximum of 4 a zoom of 6 is lowered to 4. A maximum below 1 does not limit the
    // starting zoom, though it is still passed on to the published parameters.
    const double maxZoom = ReadFinite(attributes, name("max_zoom"), 10.0);
    // The published zoom ranges up to "max_zoom": a larger start would read outside its range.
    if (maxZoom >= 1.0 && config.GetZoom() > maxZoom)
        config.SetZoom(maxZoom);
    ok = PublishConfigParam(state, config, attributes, id, name("positions_count"), "positions_count", maxZoom, true) &&
         ok;
    ok = PublishConfigParam(state, config, attributes, id, name("zoom"), "zoom", maxZoom, true) && ok;
    // The full name with its prefix forms the id, as in "pad.x_offset", while the plain suffix
    // tells CreateViewerConfigParam which setting to wrap.
    ok = PublishConfigParam(state, config, attributes, id, name("offset"), "offset", maxZoom, false) && ok;
    return ok;
}

// Extends the viewer settings with what an editable control needs: the fine ratio, the
// registration of its gesture, and the "editing" and "value" parameters, which are created on
// demand.
bool ReadParamControlAttributes(CSkinBuildState& state, CParamControl& control, const SkinAttributes& attributes,
                                const char* prefix)
{
    const std::string p = Text(prefix);
    bool ok = ReadParamViewerConfigAttributes(state, control, attributes, prefix);
    // A ratio below 1 would make fine adjustment coarser, or divide by zero.
    control.SetPositionsZoomFactor(
        std::max(1, Containers::GetIntAttribute(attributes, (p + "fine_ratio").c_str(), 10)));
    // A drag of the control is an edit gesture of the whole skin, id or not.
    state.mSkinUI.AddCapture(control.GetCapture());
    const std::string id = ElementId(attributes);
    // For an element "pad" and the prefix "x_" this is "pad.x_value"; without a prefix it is
    // "pad.value".
    const std::string fullId = id + "." + p + "value";
    CSkinModelFactory& models = state.mModelFactory;
    const std::string editingId = id + "." + p + "editing";
    // Checked separately from the value below, because a skin may refer to one of them and not to
    // the other.
    if (!id.empty() && models.GetRequiredObjectIds().IsObjectIdIncluded(editingId.c_str()))
    {
        // The parameter listens to the control's capture, so that capture has to stay alive for as
        // long as the model keeps the parameter.
        auto* editing = new CEditingParam(*control.GetCapture());
        // The info describes a switch from 0 to 1 that starts at 0, with the texts "no" and "yes".
        // It is filled in before the parameter is added, so the model never holds it half
        // described.
        DataModel::Objects::CParamInfo& info = editing->GetInfoForChange();
        info.SetName("Editing");
        info.SetType(DataModel::Objects::EParamType::Boolean);
        info.SetMinValue(0);
        info.SetMaxValue(1);
        info.SetDefaultValue(0);
        info.SetValueToText(new DataModel::Objects::CEnumToText("no;yes", 0), true);
        ok = models.GetModel().AddConstParam(editingId.c_str(), editing, &models.GetRequiredObjectIds(), true) && ok;
    }
    // An unreferenced value is no error, but failures from the settings or the editing parameter
    // are still returned.
    if (id.empty() || !models.GetRequiredObjectIds().IsObjectIdIncluded(fullId.c_str()))
        return ok;
    std::unique_ptr<IParamObject> value = DataModel::GUIWidgets::CreateControlValueParam(control, fullId.c_str());
    // The cast to a reference throws if CreateControlValueParam returns another type, so the two
    // must be changed together.
    auto& wrapper = dynamic_cast<DataModel::GUIWidgets::CControlValueWrapper&>(*value);
    const bool read = models.ReadSubObjectInfoAttributes(wrapper.GetInfoForChange(), attributes, "value");
    return models.GetModel().AddParam(fullId.c_str(), value.release(), &models.GetRequiredObjectIds(), true) && read &&
           ok;
}

// The read-only counterpart of ReadParamControlAttributes: it uses no prefix, registers no gesture
// and publishes the value as a constant parameter that a skin can show but not set.
bool ReadParamViewerAttributes(CSkinBuildState& state, IParamViewer& viewer, const SkinAttributes& attributes)
{
    bool ok = ReadParamViewerConfigAttributes(state, viewer, attributes, nullptr);
    const std::string id = ElementId(attributes);
    const std::string fullId = id + ".value";
    CSkinModelFactory& models = state.mModelFactory;
    if (id.empty() || !models.GetRequiredObjectIds().IsObjectIdIncluded(fullId.c_str()))
        return ok;
    std::unique_ptr<IConstParamObject> value = CreateViewerValueParam(viewer, fullId.c_str());
    return models.GetModel().AddConstParam(fullId.c_str(), value.release(), &models.GetRequiredObjectIds(), true) &&
           ok;
}

// Reads both axes of a curve and its orientation, and publishes the orientation as a changeable
// parameter when the skin refers to it.
bool ReadCurveViewerAxesAttributes(CSkinBuildState& state, ICurveViewer& viewer, const SkinAttributes& attributes,
                                   const char* prefix)
{
    const std::string p = Text(prefix);
    // Prefixes are chained: "a_" gives "a_x_zoom" for the zoom of the x axis. The joined text is a
    // temporary that lives until the call returns.
    bool ok = ReadParamViewerConfigAttributes(state, viewer.GetXConfig(), attributes, (p + "x_").c_str());
    ok = ReadParamViewerConfigAttributes(state, viewer.GetYConfig(), attributes, (p + "y_").c_str()) && ok;
    // Set before the parameter is created below, so that the parameter wraps a viewer already
    // turned the way the skin asks.
    viewer.SetVertical(Containers::IsAttributeEqual(attributes, "orientation", "vertical"));
    const std::string id = ElementId(attributes);
    const std::string name = p + "orientation";
    const std::string fullId = id + "." + name;
    CSkinModelFactory& models = state.mModelFactory;
    if (id.empty() || !models.GetRequiredObjectIds().IsObjectIdIncluded(fullId.c_str()))
        return ok;
    std::unique_ptr<IParamObject> orientation = CreateCurveOrientationParam(viewer, fullId.c_str());
    auto& wrapper = dynamic_cast<CCurveViewerBoolWrapper&>(*orientation);
    const bool read = models.ReadSubObjectInfoAttributes(wrapper.GetInfoForChange(), attributes, name.c_str());
    // The model receives the object first; a failed read of its info or of an axis only shows in
    // the result.
    return models.GetModel().AddParam(fullId.c_str(), orientation.release(), &models.GetRequiredObjectIds(), true) &&
           read && ok;
}

// Reads three configurations under the prefix followed by "x_", "y_" and "z_". A failure on one
// axis does not stop the others, as each call stands before "&& ok".
bool ReadXYZConfigAttributes(CSkinBuildState& state, IParamViewerConfig& x, IParamViewerConfig& y,
                             IParamViewerConfig& z, const SkinAttributes& attributes, const char* prefix)
{
    const std::string p = Text(prefix);
    bool ok = ReadParamViewerConfigAttributes(state, x, attributes, (p + "x_").c_str());
    ok = ReadParamViewerConfigAttributes(state, y, attributes, (p + "y_").c_str()) && ok;
    return ReadParamViewerConfigAttributes(state, z, attributes, (p + "z_").c_str()) && ok;
}

// Viewers ask for the constant form of an object, while the matching controls ask for the form
// they can change; the type argument is what separates these functions.
void ConnectStringViewer(CSkinBuildState& state, const char* name, CStringViewer& controller,
                         const SkinAttributes& attributes, const char* prefix)
{
    Connect<IConstStringObject>(state, name, controller, attributes, prefix);
}

// Needs a string that can be written, since the control edits it.
void ConnectStringControl(CSkinBuildState& state, const char* name, CStringControl& controller,
                          const SkinAttributes& attributes, const char* prefix)
{
    Connect<IStringObject>(state, name, controller, attributes, prefix);
}

void ConnectParamTextViewer(CSkinBuildState& state, const char* name, CParamTextViewer& controller,
                            const SkinAttributes& attributes, const char* prefix)
{
    Connect<IConstParamObject>(state, name, controller, attributes, prefix);
}

// The text can be edited, so this asks for a changeable parameter where ConnectParamTextViewer
// accepts a constant one.
void ConnectParamTextControl(CSkinBuildState& state, const char* name, CParamTextControl& controller,
                             const SkinAttributes& attributes, const char* prefix)
{
    Connect<IParamObject>(state, name, controller, attributes, prefix);
}

// The pads call this once per connected axis with "param_id" and the axis prefix, so "x_" reads
// "x_param_id".
void ConnectParamControl(CSkinBuildState& state, const char* name, CParamControl& controller,
                         const SkinAttributes& attributes, const char* prefix)
{
    Connect<IParamObject>(state, name, controller, attributes, prefix);
}

// Accepts constant parameters, which includes published states such as "<id>.pushed" that are
// added with AddConstParam.
void ConnectParamViewer(CSkinBuildState& state, const char* name, CParamViewer& controller,
                        const SkinAttributes& attributes, const char* prefix)
{
    Connect<IConstParamObject>(state, name, controller, attributes, prefix);
}

void ConnectCurveViewer(CSkinBuildState& state, const char* name, CCurveViewer& controller,
                        const SkinAttributes& attributes, const char* prefix)
{
    Connect<IConstCurveObject>(state, name, controller, attributes, prefix);
}

void ConnectSurfaceViewer(CSkinBuildState& state, const char* name, CSurfaceViewer& controller,
                          const SkinAttributes& attributes, const char* prefix)
{
    Connect<DataModel::IConstCaptureSurface>(state, name, controller, attributes, prefix);
}

// Connects an action, which may be named by either of two attributes. It cannot use Connect,
// because that looks at a single attribute name.
void ConnectAction(CSkinBuildState& state, const char* name, CActionControl& controller,
                   const SkinAttributes& attributes, const char* prefix)
{
    const std::string p = Text(prefix);
    const char* id = nullptr;
    // For "action_id" the shorter "action" is tried first and wins when both are given; for other
    // names it is not looked at.
    if (Text(name) == "action_id")
        id = attributes.GetValue((p + "action").c_str());
    // Falls back to the name as passed. If this is missing too, the id stays null and
    // QueueConnection does nothing.
    if (id == nullptr)
        id = attributes.GetValue((p + Text(name)).c_str());
    QueueConnection<DataModel::Objects::IConstAction>(
        state, id, controller,
        static_cast<void (CActionControl::*)(DataModel::Objects::IConstAction*)>(&CActionControl::Connect));
}

// The attribute name is fixed apart from the prefix. The info is connected by constant reference,
// not by pointer as in Connect, so the method is cast and queued directly.
void ConnectParamInfo(CSkinBuildState& state, CParamViewerConfig& controller, const SkinAttributes& attributes,
                      const char* prefix)
{
    const std::string attribute = Text(prefix) + "param_info_id";
    QueueConnection<DataModel::Objects::IConstParamInfo>(
        state, attributes.GetValue(attribute.c_str()), controller,
        static_cast<void (CParamViewerConfig::*)(const DataModel::Objects::IConstParamInfo&)>(
            &CParamViewerConfig::Connect));
}

// Publishes "<id>.pushed" so that other elements can follow whether the widget is held down. A
// widget without an id, or whose state nobody refers to, gets no parameter and counts as success.
bool ExposePushedState(CSkinBuildState& state, DataModel::GUIWidgets::CPushableWidgetState& pushable,
                       const SkinAttributes& attributes)
{
    const std::string id = ElementId(attributes);
    const std::string fullId = id + ".pushed";
    CSkinModelFactory& models = state.mModelFactory;
    if (id.empty() || !models.GetRequiredObjectIds().IsObjectIdIncluded(fullId.c_str()))
        return true;
    using CPushed = DataModel::TConstCaptureValueWrapper<DataModel::GUIWidgets::CPushableWidgetState,
                                                         DataModel::Objects::IConstParamInfo,
                                                         DataModel::Objects::CParamInfo, bool>;
    // The wrapper works on the widget's own state and event through their addresses, so the state
    // must live for as long as the parameter is in use.
    auto* pushed = new CPushed(&pushable, &DataModel::GUIWidgets::CPushableWidgetState::IsPushed,
                               &pushable.GetPushedChangedEvent());
    // Describes a switch with 0 as "up" and 1 as "down", starting at 0; this is done before the
    // parameter is handed to the model.
    DataModel::Objects::CParamInfo& info = pushed->GetInfoForChange();
    info.SetName("Pushed");
    info.SetType(DataModel::Objects::EParamType::Boolean);
    info.SetMinValue(0);
    info.SetMaxValue(1);
    info.SetDefaultValue(0);
    info.SetValueToText(new DataModel::Objects::CEnumToText("up;down", 0), true);
    return models.GetModel().AddConstParam(fullId.c_str(), pushed, &models.GetRequiredObjectIds(), true);
}

} // namespace Velmor::AppEngine::Detail
