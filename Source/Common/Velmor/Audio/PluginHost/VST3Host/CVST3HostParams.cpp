/*
 * Presents a plug-in controller's parameters as model parameters and keeps a normalized value cell
 * beside each. Model edits arrive in plain units, are converted by the controller, then stored in
 * the cell and set on the controller. Plug-in edits take the other way through OnPerformEdit,
 * which fills the cell and lets the adapter notify. The collection holds the one counted reference
 * to the controller; the adapters hold plain pointers, which Clear nulls before that reference is
 * released.
 */
#include "Velmor/Audio/PluginHost/VST3Host/CVST3HostParams.h"

#include "Velmor/Audio/PluginHost/VST3Host/VST3Limits.h"

#include "Platform/VST3/UTF16Text.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velmor::Audio::VST3Host
{

namespace
{

using DataModel::Objects::EParamType;

/** A plain value through the controller, 0 without one. */
double ToPlain(const CVST3HostParamAdapter& param, double normalized)
{
    VST3::IEditController* controller = param.GetController();
    return controller != nullptr ? controller->normalizedParamToPlain(param.GetParameterInfo().id, normalized) : 0.0;
}

double ToNormalized(const CVST3HostParamAdapter& param, double plain)
{
    VST3::IEditController* controller = param.GetController();
    return controller != nullptr ? controller->plainParamToNormalized(param.GetParameterInfo().id, plain) : 0.0;
}

// The caller owns the returned array, which is made with new[] and includes the terminating zero.
char* CopyText(const std::string& text)
{
    auto* out = new char[text.size() + 1];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

} // namespace

double CVST3HostParamAdapter::CVST3PositionMapper::ValueToPosition(double value) const
{
    return ToNormalized(mOwner, value);
}

double CVST3HostParamAdapter::CVST3PositionMapper::PositionToValue(double position) const
{
    return ToPlain(mOwner, position);
}

CVST3HostParamAdapter::CVST3ParamInfoAdapter::CVST3ParamInfoAdapter(const CVST3HostParamAdapter& owner,
                                                                     std::string name, std::string unit)
    : mOwner(owner), mName(std::move(name)), mUnit(std::move(unit)), mMapper(owner)
{
}

EParamType CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetType() const
{
    const VST3::int32 steps = mOwner.GetParameterInfo().stepCount;
    // A step count of 1 has two states and becomes Boolean; 0 or less is continuous and becomes
    // Real; 4, for example, becomes Integer.
    return steps == 1 ? EParamType::Boolean : steps <= 0 ? EParamType::Real : EParamType::Integer;
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetMinValue() const
{
    // The normalized ends 0 and 1 are converted by the controller, so the plain range is whatever
    // it maps them to.
    return ToPlain(mOwner, 0.0);
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetDefaultValue() const
{
    return ToPlain(mOwner, mOwner.GetParameterInfo().defaultNormalizedValue);
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetMaxValue() const
{
    return ToPlain(mOwner, 1.0);
}

void CVST3HostParamAdapter::CVST3ParamInfoAdapter::ValueToText(char*& out, double value) const
{
    // Set first, so that without a controller the caller gets null and not an old pointer.
    out = nullptr;
    VST3::IEditController* controller = mOwner.GetController();
    if (controller == nullptr)
        return;
    VST3::String128 text{};
    const VST3::ParamID id = mOwner.GetParameterInfo().id;
    if (controller->getParamStringByValue(id, controller->plainParamToNormalized(id, value), text) == VST3::kResultOk)
    {
        // The plug-in filled the buffer, so the last of its 128 units is forced to zero before the
        // conversion reads it.
        text[127] = 0;
        out = CopyText(VST3::UTF16ToUTF8(text, 128));
        return;
    }
    // Reached when the controller gives no text for the value; the model's own formatting by type
    // takes over.
    DataModel::Objects::FormatParamValueDefault(out, GetType(), value);
}

bool CVST3HostParamAdapter::CVST3ParamInfoAdapter::TextToValue(const char* text, double& out) const
{
    VST3::IEditController* controller = mOwner.GetController();
    if (controller == nullptr || text == nullptr)
        return false;
    VST3::String128 wide{};
    VST3::UTF8ToUTF16(text, wide, 128);
    const VST3::ParamID id = mOwner.GetParameterInfo().id;
    VST3::ParamValue normalized = 0.0;
    if (controller->getParamValueByString(id, wide, normalized) != VST3::kResultOk)
        return false;
    // The controller parses to a normalized value, while the model expects plain units. On each
    // failure above, out stays as the caller left it.
    out = controller->normalizedParamToPlain(id, normalized);
    return true;
}

// mInfo receives this object while it is still being built; that works because it and its mapper
// only keep the reference.
CVST3HostParamAdapter::CVST3HostParamAdapter(int index, VST3::IEditController* controller, std::atomic<double>* cell,
                                             const VST3::ParameterInfo& info)
    : mIndex(index), mParameterInfo(info), mController(controller),
      mInfo(*this, VST3::UTF16ToUTF8(info.title, 128), VST3::UTF16ToUTF8(info.units, 128)), mCell(cell)
{
}

double CVST3HostParamAdapter::GetValue() const
{
    // Loaded once into a local, so a Clear between the test and the use cannot turn the pointer
    // null.
    VST3::IEditController* controller = mController.load();
    if (controller == nullptr)
        return 0.0;
    return controller->normalizedParamToPlain(mParameterInfo.id, controller->getParamNormalized(mParameterInfo.id));
}

void CVST3HostParamAdapter::Store(VST3::IEditController* controller, double normalized)
{
    // The cell is written before the controller is called, so an echo from inside that call finds
    // the new value there.
    if (std::atomic<double>* cell = mCell.load())
        cell->store(normalized);
    // A performEdit the plug-in echoes from inside setParamNormalized must not notify twice.
    ++mWriting;
    controller->setParamNormalized(mParameterInfo.id, normalized);
    --mWriting;
}

void CVST3HostParamAdapter::SetValue(double plain)
{
    VST3::IEditController* controller = mController.load();
    if (controller == nullptr)
        return;
    const double normalized = controller->plainParamToNormalized(mParameterInfo.id, plain);
    // NaN would never compare equal and would reach the controller, hence its own test. An
    // unchanged value ends here without an event, which also stops listeners that write back what
    // they were told.
    if (std::isnan(normalized) || normalized == controller->getParamNormalized(mParameterInfo.id))
        return;
    Store(controller, normalized);
    // When this edit is made from inside another write of the same parameter the counter is still
    // above 0, and the value is stored without an event.
    if (mWriting.load() == 0)
        mValueChanged.Notify();
}

void CVST3HostParamAdapter::WriteDirect(double plain)
{
    VST3::IEditController* controller = mController.load();
    if (controller == nullptr)
        return;
    const double normalized = controller->plainParamToNormalized(mParameterInfo.id, plain);
    if (!std::isnan(normalized))
        Store(controller, normalized);
}

void CVST3HostParamAdapter::OnPluginEdit()
{
    if (mWriting.load() == 0)
        mValueChanged.Notify();
}

void CVST3HostParamAdapter::BeginCapture()
{
    // The exchange lets only the change from 0 to 1 notify: two begins followed by one end raise
    // one begin event and one end event. Captures do not nest.
    if (mCaptured.exchange(1) == 0)
        mBeginCapture.Notify();
}

void CVST3HostParamAdapter::EndCapture()
{
    if (mCaptured.exchange(0) == 1)
        mEndCapture.Notify();
}

void CVST3HostParamAdapter::Clear() noexcept
{
    mController.store(nullptr);
    mCell.store(nullptr);
}

CVST3HostParamsAdapter::CVST3HostParamsAdapter(VST3::IEditController* controller)
{
    if (controller == nullptr)
        return;
    controller->addRef();
    mController.store(controller);
    // A negative count becomes 0, and the upper bound limits the three tables allocated from it.
    const int count = std::clamp(controller->getParameterCount(), 0, kMaxParameters);
    mValues = std::make_unique<std::atomic<double>[]>(static_cast<std::size_t>(count));
    mIds.assign(static_cast<std::size_t>(count), 0);
    mInfos.assign(static_cast<std::size_t>(count), VST3::ParameterInfo{});
    std::vector<VST3::ParameterInfo>& infos = mInfos;
    int lastAutomatable = -1;
    for (int i = 0; i < count; ++i)
    {
        VST3::ParameterInfo& info = infos[static_cast<std::size_t>(i)];
        if (controller->getParameterInfo(i, info) != VST3::kResultOk)
        {
            // The refused call may have filled part of the structure, so it is zeroed again. The
            // entry stays in place to keep the later indexes equal to the controller's, and its
            // NaN cell marks it.
            info = VST3::ParameterInfo{};
            mValues[static_cast<std::size_t>(i)].store(std::nan(""));
            continue;
        }
        mIds[static_cast<std::size_t>(i)] = info.id;
        // emplace keeps the first entry, so when two parameters report the same identifier,
        // lookups find the lower index.
        mValueMap.emplace(info.id, i);
        const double value = controller->getParamNormalized(info.id);
        mValues[static_cast<std::size_t>(i)].store(std::isnan(value) ? 0.0 : value);
        if ((info.flags & VST3::ParameterInfo::kCanAutomate) != 0)
        {
            mEditMap.emplace(info.id, i);
            lastAutomatable = i;
        }
    }
    // With parameters 1 and 3 of 6 automatable, adapters are made for 0 to 3, so an adapter's
    // index is also its value index. The cell addresses given out stay valid because mValues is
    // never reallocated.
    for (int i = 0; i <= lastAutomatable; ++i)
        mParams.Add(std::make_unique<CVST3HostParamAdapter>(i, controller, &mValues[static_cast<std::size_t>(i)],
                                                             infos[static_cast<std::size_t>(i)]));
}

CVST3HostParamsAdapter::~CVST3HostParamsAdapter()
{
    Clear();
}

CVST3HostParamAdapter* CVST3HostParamsAdapter::GetAdapter(int index) noexcept
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &mParams.GetOwnedItem(index);
}

void CVST3HostParamsAdapter::SetNormalized(int valueIndex, double normalized)
{
    if (valueIndex < 0 || valueIndex >= GetValueCount() || std::isnan(normalized))
        return;
    VST3::IEditController* controller = mController.load();
    if (controller == nullptr)
        return;
    // Clamped to the normalized range: 1.2 is stored and set as 1.0.
    const double value = std::clamp(normalized, 0.0, 1.0);
    mValues[static_cast<std::size_t>(valueIndex)].store(value);
    controller->setParamNormalized(GetId(valueIndex), value);
}

int CVST3HostParamsAdapter::FindValueIndex(VST3::ParamID id) const
{
    const auto found = mValueMap.find(id);
    return found != mValueMap.end() ? found->second : -1;
}

CVST3HostParamAdapter* CVST3HostParamsAdapter::FindEditable(VST3::ParamID id)
{
    const auto found = mEditMap.find(id);
    // The indexes in mEditMap do not exceed the last automatable one, so GetAdapter finds an
    // adapter for each.
    return found != mEditMap.end() ? GetAdapter(found->second) : nullptr;
}

void CVST3HostParamsAdapter::SyncFromController()
{
    VST3::IEditController* controller = mController.load();
    if (controller == nullptr)
        return;
    // Walks the identifier map and not the cells, so refused parameters keep their NaN. A NaN from
    // the controller leaves the old value in place.
    for (const auto& [id, index] : mValueMap)
    {
        const double value = controller->getParamNormalized(id);
        if (!std::isnan(value))
            mValues[static_cast<std::size_t>(index)].store(std::clamp(value, 0.0, 1.0));
    }
}

void CVST3HostParamsAdapter::OnPerformEdit(VST3::ParamID id, double normalized)
{
    if (mController.load() == nullptr)
        return;
    const int index = FindValueIndex(id);
    // The cell takes the value before the event, so listeners run when the processor's copy is
    // already up to date. An unknown identifier has no cell and is passed over.
    if (index >= 0 && !std::isnan(normalized))
        mValues[static_cast<std::size_t>(index)].store(std::clamp(normalized, 0.0, 1.0));
    if (CVST3HostParamAdapter* param = FindEditable(id))
        param->OnPluginEdit();
}

void CVST3HostParamsAdapter::Clear() noexcept
{
    // The adapters lose their pointers first, since the release below may be the controller's
    // last. The exchange makes a second Clear, such as the destructor's, release nothing.
    for (int i = 0; i < GetCount(); ++i)
        GetAdapter(i)->Clear();
    if (VST3::IEditController* controller = mController.exchange(nullptr))
        controller->release();
}

} // namespace Velmor::Audio::VST3Host
