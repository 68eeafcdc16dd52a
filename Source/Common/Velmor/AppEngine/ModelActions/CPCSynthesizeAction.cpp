/*
 * Moves between a stored analysis and live parameters: CPCSynthesizeAction turns an x/y position
 * into parameter values, and CPCProjectAction turns parameter values into x and y. Both take the
 * analysis out of a custom property on every Execute and work in positions from 0 to 1, converted
 * by each parameter's own mapper. The parameter list must match the analysis in length and order,
 * so ids that did not resolve stay in it as null entries. Synthesis also listens to the gestures
 * on x and y and counts their nesting, so that its targets are captured once around them.
 */
#include "Velmor/AppEngine/ModelActions/CPCSynthesizeAction.h"

#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/AppEngine/ModelActions/CPCADataPropertyValue.h"
#include "Velmor/AppEngine/ModelActions/ConnectObject.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/DataModel/MetadataItems.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"

#include <cmath>

namespace Velmor::AppEngine::ModelActions
{

namespace
{

// Yields null unless the property holds a value of this class and its model has exactly as many
// variables as the caller has parameters: a list of 5 against a model of 4 gives null, and the
// action does nothing. The callers size their buffers by the same count, so the check also keeps
// the map within them.
const CPCADataPropertyValue* AnalysisOf(DataModel::ICaptureCustomProperty& property, std::size_t variables)
{
    const auto* value =
        static_cast<const CPCADataPropertyValue*>(property.GetValue().QueryInterface(CPCADataPropertyValue::ClassId));
    if (value == nullptr || static_cast<std::size_t>(value->GetModel().GetVariablesCount()) != variables)
        return nullptr;
    return value;
}

double ToPosition(const DataModel::IConstCaptureParam& param)
{
    return param.GetInfo().GetPositionMapper()->ValueToPosition(param.GetValue());
}

// Limits a position to 0..1: 1.2 becomes 1.0 and -0.3 becomes 0.0. NaN is tested explicitly
// because both comparisons are false for it; it becomes 1.0.
double Clamped(double position)
{
    if (std::isnan(position) || position > 1.0)
        return 1.0;
    return position < 0.0 ? 0.0 : position;
}

// A parameter counts as locked when its metadata has a "locked" number other than zero. Without
// metadata, without that entry or with NaN it is unlocked.
bool IsLocked(const DataModel::ICaptureParam& param)
{
    const Runtime::IClonableNamedObjectsFactory* metadata = param.GetObjectInfo().GetMetadata();
    if (metadata == nullptr)
        return false;
    const std::optional<double> locked = DataModel::ReadMetadataNumber(*metadata, "locked");
    return locked.has_value() && !std::isnan(*locked) && *locked != 0.0;
}

// Keeps empty entries, because an id's index is its variable's index in the analysis: "a;;b" gives
// "a", "" and "b". Only a null or empty list gives no ids at all.
std::vector<std::string> SplitIds(const char* list)
{
    std::vector<std::string> ids;
    const std::string text = list != nullptr ? list : "";
    if (text.empty())
        return ids;
    for (std::size_t start = 0;;)
    {
        const std::size_t end = text.find(';', start);
        ids.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            return ids;
        start = end + 1;
    }
}

CPCActionIds ReadIds(const Containers::IConstNamedAttributes& attributes)
{
    auto text = [&](const char* name) {
        const char* value = attributes.GetValue(name);
        return std::string(value != nullptr ? value : "");
    };
    CPCActionIds ids;
    ids.property = text("property_id");
    ids.x = text("x_param_id");
    ids.y = text("y_param_id");
    ids.params = SplitIds(attributes.GetValue("param_ids"));
    ids.closestItem = text("closest_item_param_id");
    ids.ignoreLocked = Containers::IsAttributeEqual(attributes, "ignore_locked_params", "true");
    return ids;
}

} // namespace

// ---- PCSynthesize ----

void CPCSynthesizeAction::ListenTo(DataModel::IConstCaptureParam* param, bool listen)
{
    // ConnectToModel and DisconnectFromModel pass their pointers here unchecked, so null must be
    // accepted.
    if (param == nullptr)
        return;
    Core::IEventProvider* begin = param->GetBeginCaptureEventProvider();
    Core::IEventProvider* end = param->GetEndCaptureEventProvider();
    if (listen)
    {
        if (begin != nullptr)
            begin->AddListener(&mOnBegin);
        if (end != nullptr)
            end->AddListener(&mOnEnd);
    }
    else
    {
        if (begin != nullptr)
            begin->PurgeListener(&mOnBegin);
        if (end != nullptr)
            end->PurgeListener(&mOnEnd);
    }
}

bool CPCSynthesizeAction::ConnectToModel(IAppModelConnect& model)
{
    Core::IMessageLog* log = GetMessageLog();
    mProperty = ConnectObject<DataModel::ICaptureCustomProperty>(model, mIds.property, "property", log);
    mX = ConnectObject<DataModel::IConstCaptureParam>(model, mIds.x, "param", log);
    mY = ConnectObject<DataModel::IConstCaptureParam>(model, mIds.y, "param", log);
    if (!mIds.closestItem.empty())
        mClosest = ConnectObject<DataModel::ICaptureParam>(model, mIds.closestItem, "param", log);
    mTargets.clear();
    for (const std::string& id : mIds.params)
        mTargets.push_back(ConnectObject<DataModel::ICaptureParam>(model, id, "parameter", log));
    // Listening starts even if another object is missing and the result is false;
    // DisconnectFromModel removes the listeners in either case.
    ListenTo(mX, true);
    ListenTo(mY, true);
    return mProperty != nullptr && mX != nullptr && mY != nullptr;
}

void CPCSynthesizeAction::DisconnectFromModel()
{
    // The listeners go first, while mX and mY still point to the parameters they were added to.
    ListenTo(mX, false);
    ListenTo(mY, false);
    // A gesture still open on the targets ends with the connection.
    if (mNesting > 0)
    {
        // Whatever the depth, one EndCapture per target is due. With a depth of 3, setting 1 lets
        // OnEndCapture count down to 0 and release the targets, which must happen before mTargets
        // is cleared.
        mNesting = 1;
        OnEndCapture();
    }
    mProperty = nullptr;
    mX = mY = nullptr;
    mClosest = nullptr;
    mTargets.clear();
}

void CPCSynthesizeAction::OnBeginCapture()
{
    // Gestures on x and y share this counter. Beginning x takes it from 0 to 1 and captures the
    // targets; beginning y takes it to 2 and leaves them alone. Only the end that brings it back
    // to 0 releases them.
    if (mNesting++ == 0)
        for (DataModel::ICaptureParam* target : mTargets)
            if (target != nullptr)
                target->BeginCapture();
}

void CPCSynthesizeAction::OnEndCapture()
{
    // An end without a counted begin is ignored, for example when the listener was added in the
    // middle of a gesture. A negative count would make the next begin miss the capture.
    if (mNesting <= 0)
        return;
    if (--mNesting == 0)
        for (DataModel::ICaptureParam* target : mTargets)
            if (target != nullptr)
                target->EndCapture();
}

void CPCSynthesizeAction::Execute()
{
    if (mProperty == nullptr || mX == nullptr || mY == nullptr)
        return;
    const CPCADataPropertyValue* analysis = AnalysisOf(*mProperty, mTargets.size());
    if (analysis == nullptr)
        return;
    std::vector<double> buffer(mTargets.size(), 0.0);
    // The buffer receives one position per target, in list order. A negative index means there is
    // no result, and no parameter is touched.
    const int nearest = analysis->GetMap().Synthesize(buffer.data(), ToPosition(*mX), ToPosition(*mY));
    if (nearest < 0)
        return;
    // Outside a gesture this opens and closes one capture around all the writes. During a gesture
    // on x or y the count is already above 0, so it only nests.
    OnBeginCapture();
    for (std::size_t i = 0; i < mTargets.size(); ++i)
    {
        DataModel::ICaptureParam* target = mTargets[i];
        // A parameter that did not resolve keeps its place in the list and is skipped.
        if (target == nullptr || (mIds.ignoreLocked && IsLocked(*target)))
            continue;
        const auto* mapper = target->GetInfo().GetPositionMapper();
        double v = Clamped(buffer[i]);
        const double defaultPosition = mapper->ValueToPosition(target->GetInfo().GetDefaultValue());
        // Removes rounding residue so that ends and defaults are hit exactly: 0.99999999995
        // becomes 1.0, and a position within 1e-10 of the default becomes the default position.
        if (v < 1e-10)
            v = 0.0;
        else if (v > 0.9999999999)
            v = 1.0;
        else if (std::fabs(v - defaultPosition) < 1e-10)
            v = defaultPosition;
        target->SetValue(mapper->PositionToValue(v));
    }
    OnEndCapture();
    if (mClosest != nullptr)
    {
        // This parameter is not among mTargets, so the gesture counter does not cover it and it
        // needs a capture of its own.
        mClosest->BeginCapture();
        mClosest->SetValue(static_cast<double>(nearest));
        mClosest->EndCapture();
    }
}

// ---- PCProject ----

bool CPCProjectAction::ConnectToModel(IAppModelConnect& model)
{
    Core::IMessageLog* log = GetMessageLog();
    mProperty = ConnectObject<DataModel::ICaptureCustomProperty>(model, mIds.property, "property", log);
    mX = ConnectObject<DataModel::ICaptureParam>(model, mIds.x, "param", log);
    mY = ConnectObject<DataModel::ICaptureParam>(model, mIds.y, "param", log);
    mSources.clear();
    for (const std::string& id : mIds.params)
        mSources.push_back(ConnectObject<DataModel::ICaptureParam>(model, id, "parameter", log));
    return mProperty != nullptr && mX != nullptr && mY != nullptr;
}

void CPCProjectAction::DisconnectFromModel()
{
    mProperty = nullptr;
    mX = mY = nullptr;
    mSources.clear();
}

void CPCProjectAction::Execute()
{
    if (mProperty == nullptr || mX == nullptr || mY == nullptr || mSources.size() < 2)
        return;
    const CPCADataPropertyValue* analysis = AnalysisOf(*mProperty, mSources.size());
    if (analysis == nullptr)
        return;
    std::vector<double> buffer(mSources.size(), 0.0);
    // An unresolved source contributes 0.0, which keeps the later values at the index of their
    // variable.
    for (std::size_t i = 0; i < mSources.size(); ++i)
        buffer[i] = mSources[i] != nullptr ? ToPosition(*mSources[i]) : 0.0;
    double x = 0.0;
    double y = 0.0;
    analysis->GetMap().Project(buffer.data(), x, y);
    x = Clamped(x);
    y = Clamped(y);
    // Both captures open before either value is written and close after both. A listener that
    // nests the two gestures, as CPCSynthesizeAction does, sees one gesture: depth 1, 2, 1, 0.
    mX->BeginCapture();
    mY->BeginCapture();
    mX->SetValue(mX->GetInfo().GetPositionMapper()->PositionToValue(x));
    mY->SetValue(mY->GetInfo().GetPositionMapper()->PositionToValue(y));
    mX->EndCapture();
    mY->EndCapture();
}

ICustomAction* CPCSynthesizeActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    return new CPCSynthesizeAction(ReadIds(attributes));
}

ICustomAction* CPCProjectActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    return new CPCProjectAction(ReadIds(attributes));
}

} // namespace Velmor::AppEngine::ModelActions
