#include "Ext/VST3Plugin/CVST3ParamAdapter.h"

#include "Platform/VST3/IComponentHandler.h"
#include "Velmor/DataModel/Objects/IParamPositionMapper.h"
#include "Velmor/DataModel/Objects/MIDIControllerConversions.h"

#include <cmath>

namespace VelmorExt::VST3Plugin
{

namespace VST3 = Velmor::Platform::VST3;
namespace Objects = Velmor::DataModel::Objects;

void CVST3ParamAdapter::Init(ParamID identifier, const IConstParamInfo& info,
                             const Velmor::Audio::Plugin::IMIDICCSetting* setting)
{
    mIdentifier = identifier;
    mInfo.CopyFrom(info);
    mSetting = setting;
    mValue.store(mInfo.GetDefaultValue(), std::memory_order_release);
}

void CVST3ParamAdapter::SetComponentHandler(VST3::IComponentHandler* handler) noexcept
{
    mHandler.store(handler, std::memory_order_release);
}

double CVST3ParamAdapter::ToNormalized(double plain) const noexcept
{
    if (mSetting != nullptr)
        return Objects::ParamValueToNormalized(mInfo, *mSetting, plain);
    const Objects::IParamPositionMapper& mapper = *mInfo.GetPositionMapper();
    const double lo = mapper.ValueToPosition(mInfo.GetMinValue());
    const double hi = mapper.ValueToPosition(mInfo.GetMaxValue());
    const double t = hi != lo ? (mapper.ValueToPosition(plain) - lo) / (hi - lo) : 0.0;
    return std::isnan(t) ? 0.0 : (t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t));
}

double CVST3ParamAdapter::ToPlain(double normalized) const noexcept
{
    if (mSetting != nullptr)
        return Objects::NormalizedToParamValue(mInfo, *mSetting, normalized);
    const Objects::IParamPositionMapper& mapper = *mInfo.GetPositionMapper();
    const double lo = mapper.ValueToPosition(mInfo.GetMinValue());
    const double hi = mapper.ValueToPosition(mInfo.GetMaxValue());
    return mapper.PositionToValue(lo + (hi - lo) * normalized);
}

void CVST3ParamAdapter::Store(double plain)
{
    const double old = mValue.exchange(plain, std::memory_order_acq_rel);
    if (old != plain)
        mValueChanged.Notify();
}

void CVST3ParamAdapter::SetValue(double plain)
{
    const double old = mValue.exchange(plain, std::memory_order_acq_rel);
    if (VST3::IComponentHandler* handler = mHandler.load(std::memory_order_acquire))
        handler->performEdit(mIdentifier, ToNormalized(plain));
    if (old != plain)
        mValueChanged.Notify();
}

void CVST3ParamAdapter::SetNormalizedValue(double normalized)
{
    if (std::isnan(normalized) || normalized == GetNormalizedValue())
        return;
    Store(ToPlain(normalized));
}

void CVST3ParamAdapter::SetPlainValue(double plain)
{
    Store(plain);
}

void CVST3ParamAdapter::BeginCapture()
{
    if (mCapturing.exchange(1, std::memory_order_acq_rel) == 1)
        return;
    VST3::IComponentHandler* handler = mHandler.load(std::memory_order_acquire);
    if (handler != nullptr)
        handler->beginEdit(mIdentifier);
    mEditHandler.store(handler, std::memory_order_release);
    mBeginCapture.Notify();
}

void CVST3ParamAdapter::EndCapture()
{
    if (mCapturing.exchange(0, std::memory_order_acq_rel) != 1)
        return;
    if (VST3::IComponentHandler* handler = mEditHandler.exchange(nullptr, std::memory_order_acq_rel))
        handler->endEdit(mIdentifier);
    mEndCapture.Notify();
}

} // namespace VelmorExt::VST3Plugin
