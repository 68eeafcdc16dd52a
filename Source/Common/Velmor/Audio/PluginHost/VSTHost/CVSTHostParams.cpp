/*
 * Presents a plug-in's parameters as model values without caching them: GetValue asks the effect
 * each time. A model write passes from SetValue through SendParamValue to setParameter and then to
 * the host callback, which finds the parameter by index and calls its OnAutomate. Gestures take
 * the same way into OnBeginEdit and OnEndEdit, which keep mCaptured and notify the listeners.
 * Without a callback the value is still written, but no event follows.
 */
#include "Velmor/Audio/PluginHost/VSTHost/CVSTHostParams.h"

#include "Velmor/Audio/PluginHost/VSTHost/VSTLimits.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"

#include "Platform/VST2/Opcodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Velmor::Audio::VSTHost
{

namespace
{

using DataModel::Objects::EParamType;

std::string ParamText(VST2::AEffect* effect, VST2::VstInt32 opcode, int index)
{
    if (effect == nullptr)
        return {};
    char buffer[VST2::kVstStringBufferSize] = {};
    effect->dispatcher(effect, opcode, index, 0, buffer, 0.0f);
    buffer[sizeof(buffer) - 1] = '\0';
    return buffer;
}

} // namespace

bool ToPluginParamValue(double value, float& out) noexcept
{
    if (std::isnan(value))
        return false;
    out = static_cast<float>(std::clamp(value, 0.0, 1.0));
    return true;
}

bool SendParamValue(VST2::AEffect* effect, int index, double value) noexcept
{
    float single = 0.0f;
    if (effect == nullptr || !ToPluginParamValue(value, single))
        return false;
    effect->setParameter(effect, index, single);
    return true;
}

CVSTHostParamAdapter::CVSTParamInfoAdapter::CVSTParamInfoAdapter(const CVSTHostParamAdapter& owner)
    : CVSTParamInfoAdapter(owner, ParamText(owner.GetEffect(), VST2::effGetParamName, owner.GetIndex()),
                           ParamText(owner.GetEffect(), VST2::effGetParamLabel, owner.GetIndex()))
{
}

// Takes texts already read, so Clone copies name and label without asking the plug-in again.
CVSTHostParamAdapter::CVSTParamInfoAdapter::CVSTParamInfoAdapter(const CVSTHostParamAdapter& owner, std::string name,
                                                                 std::string label)
    : mOwner(owner), mName(std::move(name)), mLabel(std::move(label)), mMapper(EParamType::Real, 0.0, 1.0)
{
}

void CVSTHostParamAdapter::CVSTParamInfoAdapter::ValueToText(char*& out, double value) const
{
    out = nullptr;
    if (mOwner.GetEffect() == nullptr)
        return;
    // effGetParamDisplay takes no value and describes the current one, so the plug-in's text fits
    // only if the asked value is that one. The comparison is made as float: 0.1 narrows to 0.1f,
    // which equals what getParameter returned.
    if (static_cast<double>(static_cast<float>(value)) == mOwner.GetValue())
    {
        const std::string display = ParamText(mOwner.GetEffect(), VST2::effGetParamDisplay, mOwner.GetIndex());
        if (!display.empty())
        {
            out = new char[display.size() + 1];
            std::memcpy(out, display.c_str(), display.size() + 1);
            return;
        }
    }
    DataModel::Objects::FormatParamValueDefault(out, EParamType::Real, value);
}

bool CVSTHostParamAdapter::CVSTParamInfoAdapter::TextToValue(const char* text, double& out) const
{
    return text != nullptr && DataModel::Objects::ParseParamValueText(text, out, EParamType::Real);
}

// mInfo asks for its texts through this object's mEffect and mIndex while it is constructed, so it
// has to stay declared after both.
CVSTHostParamAdapter::CVSTHostParamAdapter(VST2::AEffect* effect, VST2::audioMasterCallback callback, int index)
    : mIndex(index), mEffect(effect), mCallback(callback), mInfo(*this)
{
}

double CVSTHostParamAdapter::GetValue() const
{
    return mEffect != nullptr ? mEffect->getParameter(mEffect, mIndex) : 0.0;
}

void CVSTHostParamAdapter::SetValue(double value)
{
    float single = 0.0f;
    // NaN is dropped and 1.5 becomes 1.0 before the comparison, so a write of 1.5 to a parameter
    // already at 1.0 sends nothing and raises no event.
    if (mEffect == nullptr || !ToPluginParamValue(value, single) || single == mEffect->getParameter(mEffect, mIndex))
        return;
    SendParamValue(mEffect, mIndex, single);
    // The host callback's automate raises the value-changed event, as it does for the plug-in.
    if (mCallback != nullptr)
        mCallback(mEffect, VST2::audioMasterAutomate, mIndex, 0, nullptr, single);
}

void CVSTHostParamAdapter::BeginCapture()
{
    // The exchange lets one begin through until an end clears the flag. A gesture the plug-in
    // began itself sets it too, so a model capture during it sends no second begin.
    if (mCaptured.exchange(true))
        return;
    if (mCallback != nullptr)
        mCallback(mEffect, VST2::audioMasterBeginEdit, mIndex, 0, nullptr, 0.0f);
}

void CVSTHostParamAdapter::EndCapture()
{
    if (!mCaptured.exchange(false))
        return;
    if (mCallback != nullptr)
        mCallback(mEffect, VST2::audioMasterEndEdit, mIndex, 0, nullptr, 0.0f);
}

void CVSTHostParamAdapter::OnBeginEdit()
{
    mCaptured.store(true);
    mBeginCapture.Notify();
}

void CVSTHostParamAdapter::OnEndEdit()
{
    mCaptured.store(false);
    mEndCapture.Notify();
}

CVSTHostParamsAdapter::CVSTHostParamsAdapter(VST2::AEffect* effect, VST2::audioMasterCallback callback)
{
    const int count = effect != nullptr ? BoundedParamsCount(*effect) : 0;
    for (int i = 0; i < count; ++i)
        Add(std::make_unique<CVSTHostParamAdapter>(effect, callback, i));
}

CVSTHostParamAdapter* CVSTHostParamsAdapter::Find(int index) noexcept
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &GetOwnedItem(index);
}

} // namespace Velmor::Audio::VSTHost
