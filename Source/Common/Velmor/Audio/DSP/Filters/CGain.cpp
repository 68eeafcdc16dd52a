#include "Velmor/Audio/DSP/Filters/CGain.h"

#include "Velmor/Audio/DSP/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Detail/FlushToZero.h"
#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"
#include "Velmor/Audio/DSP/IConstFilterPropertiesVariations.h"
#include "Velmor/Math/FunctionsLibrary.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace Velmor::Audio::DSP::Filters
{

using namespace DataModel::Objects;
using Math::FunctionsLibrary;

namespace
{

const CCurveInfos& GainCurves()
{
    static const CCurveInfos table = [] {
        CCurveInfos infos(2);
        infos[0] =
            Detail::MakeFrequencyCurve("Frequency Response (Gain)", "Gain", "dB", FunctionsLibrary::FromdB(-40.0),
                                       FunctionsLibrary::FromdB(40.0), FunctionsLibrary::FromdB(0.0));
        infos[1] = Detail::MakeFrequencyCurve("Frequency Response (Phase)", "Phase", nullptr, 0.0, 1.0, 0.0);
        return infos;
    }();
    return table;
}

} // namespace

CGain::CGain(const CConfig& config)
    : TFrameModule({std::max(config.channelsCount, 1), std::max(config.channelsCount, 1), 0}),
      mProcessInfo(std::max(config.channelsCount, 1))
{
    CParamInfos params(1);
    params[0] = CParamInfo(EParamType::Real, "Gain", "dB", nullptr, Detail::MakeNumberText(config.format),
                           config.minGain, config.maxGain, 0.0);
    SetInputParamsInfo(params);
    SetOutputCurvesInfo(GainCurves());
    BindCurves();
}

CGain::CGain(const CGain& other)
    : IFilter(), TFrameModule(other), mGainResponse(other.mGainResponse), mProcessInfo(other.mProcessInfo)
{
    BindCurves();
}

void CGain::BindCurves()
{
    mCurveValues.SetCount(2);
    mCurveValues.SetPointer(0, &mGainResponse);
    mCurveValues.SetPointer(1, &mPhaseResponse);
}

const IConstFilterProductInfo& CGain::GetProductInfo() const
{
    static const CFilterProductInfo info(Detail::kVendor, "Gain", "2.0", Detail::kRightsNotice);
    return info;
}

void CGain::UpdateOutputObjects()
{
    const double gain = mLevel[0];
    if (mGainResponse.GetValue() != gain)
    {
        mGainResponse.SetValue(gain);
        mCurveFlags[0].SetDirty();
    }
    mPhaseResponse.SetValue(0.0);
}

void CGain::OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept
{
    if (mSampleRate != 0.0 && values.GetCount() == 1)
        mLevel.Set(0, 0, static_cast<float>(FunctionsLibrary::FromdB(values.GetValue(0))));
}

void CGain::OnInit(const CProcessSetup& setup, double sampleRate)
{
    mFrames.SetChannelsCount(GetInputChannelsCount(), GetOutputChannelsCount());
}

void CGain::OnProcess(const CProcessContext& context) noexcept
{
    if (context.variations == nullptr && mLevel[0] == 1.0f && PassInPlace(context))
        return;
    ProcessFrames(context);
}

void CGain::ProcessFrames(const CProcessContext& context) noexcept
{
    RunFrames(*this, context, [&] {
        if (!IsUnityThroughout(context) || !mFrames.PassBlock(context))
            mFrames.ProcessBlock(*this, context);
    });
}

inline bool CGain::PassInPlace(const CProcessContext& context) noexcept
{
    // Each output is its own input: the frame loop's pass comes down to dropping what it would
    // not pass (not finite, denormal), channel by channel, with no cursors to set up. One vector
    // both ways holds the same streams without asking each.
    const int channels = mFrames.GetOutputsCount();
    Containers::IVector<IAudioStream>* inputs = context.inputs;
    Containers::IVector<IAudioStream>* outputs = context.outputs;
    if (mFrames.GetInputsCount() != channels || channels > kMaxInPlaceChannels || inputs == nullptr ||
        outputs == nullptr || outputs->GetCount() < channels || (inputs != outputs && inputs->GetCount() < channels))
        return false;
    std::array<IAudioStream*, kMaxInPlaceChannels> streams;
    for (int c = 0; c < channels; ++c)
    {
        IAudioStream& stream = outputs->GetItem(c);
        if (inputs != outputs && &inputs->GetItem(c) != &stream)
            return false;
        streams[static_cast<std::size_t>(c)] = &stream;
    }
    const int n = context.samplesCount;
    for (int c = 0; c < channels; ++c)
    {
        IAudioStream& stream = *streams[static_cast<std::size_t>(c)];
        float* data = stream.GetDataForWriting();
        if (data == nullptr)
            continue;
        const std::ptrdiff_t stride = stream.GetStride();
        DSP::Detail::CopyCleanSamples(data, stride, data, stride, n);
    }
    return true;
}

bool CGain::IsUnityThroughout(const CProcessContext& context) const noexcept
{
    // The frame loop steps slot s into s - 1 for every slot up to the increments' count: with
    // every level it touches at exactly 1, the gain stays 1 and each sample passes unchanged.
    int steps = 0;
    if (context.variations != nullptr)
        steps = context.variations->GetIncrements(static_cast<int>(EFilterPropertyKind::Params)).GetCount();
    return mLevel[0] == 1.0f && mLevel.IsSteady(steps);
}

void CGain::SetParamsIncrements(const Containers::IConstValueVector<double>& increments, int slot) noexcept
{
    if (slot >= 1 && slot <= 2 && increments.GetCount() == 1)
        mLevel.Set(slot, 0, static_cast<float>(FunctionsLibrary::FromdB(increments.GetValue(0))));
}

void CGain::ProcessFrame(float* frame) noexcept
{
    const float gain = mLevel[0];
    const int outputs = mFrames.GetOutputsCount();
    for (int c = 0; c < outputs; ++c)
        frame[c] = DSP::Detail::FlushToZero(frame[c] * gain);
}

} // namespace Velmor::Audio::DSP::Filters
