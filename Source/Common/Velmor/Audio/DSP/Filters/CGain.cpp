#include "Velmor/Audio/DSP/Filters/CGain.h"

#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Detail/FlushToZero.h"
#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterPropertiesVariations.h"
#include "Velmor/Math/FunctionsLibrary.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <tuple>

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
      mProcessInfo(SharedProcessInfo(std::max(config.channelsCount, 1)))
{
    SetTailInaudible(); // the output is the input times a gain: nothing sounds once the input is silent
    static Detail::TSharedTables<std::tuple<double, double, std::string>, CParamInfos> tables;
    const char* format = config.format != nullptr ? config.format : "";
    ShareInputParamsInfo(tables.Get({config.minGain, config.maxGain, format}, [&] {
        CParamInfos params(1);
        params[0] = CParamInfo(EParamType::Real, "Gain", "dB", nullptr, Detail::MakeNumberText(config.format),
                               config.minGain, config.maxGain, 0.0);
        return params;
    }));
    ShareOutputCurvesInfo(GainCurves());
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

namespace
{

/** The frame loop's pass of a stream onto itself: only what it would not pass (not finite,
    denormal) changes. */
inline void CleanStreamInPlace(IAudioStream& stream, int n) noexcept
{
    if (float* data = stream.GetDataForWriting())
        DSP::Detail::CleanSamplesInPlace(data, stream.GetStride(), n);
}

} // namespace

void CGain::OnProcess(const CProcessContext& context) noexcept
{
    if (context.variations == nullptr && mLevel[0] == 1.0f)
    {
        // At unity most gains run on one vector both ways: each stream is cleaned on itself,
        // as the frame loop's pass would leave it, without setting up its cursors.
        Containers::IVector<IAudioStream>* outputs = context.outputs;
        const int channels = mFrames.GetOutputsCount();
        if (context.inputs == outputs && outputs != nullptr && mFrames.GetInputsCount() == channels &&
            outputs->GetCount() >= channels)
        {
            for (int c = 0; c < channels; ++c)
                CleanStreamInPlace(outputs->GetItem(c), context.samplesCount);
            return;
        }
        if (PassUnity(context))
            return;
    }
    ProcessFrames(context);
}

void CGain::ProcessFrames(const CProcessContext& context) noexcept
{
    RunFrames(*this, context, [&] {
        if ((!IsUnityThroughout(context) || !mFrames.PassBlock(context)) && !RunMonoBlock(context))
            mFrames.ProcessBlock(*this, context);
    });
}

bool CGain::RunMonoBlock(const CProcessContext& context) noexcept
{
    CFrameProcessor<float>::SMonoBlock io;
    if (!mFrames.GetMonoBlock(context, io) || io.steps > 1)
        return false;
    const auto [in, inStride, out, outStride, steps, controlMask] = io;
    float gain = mLevel[0];
    const float step = mStep;
    std::ptrdiff_t inPosition = 0;
    std::ptrdiff_t outPosition = 0;
    for (int i = 0; i < context.samplesCount; ++i)
    {
        const float x = in != nullptr ? DSP::Detail::FiniteOrZero(in[inPosition]) : 0.0f;
        inPosition += inStride;
        const float y = DSP::Detail::FlushToZero(x * gain);
        if (out != nullptr)
            out[outPosition] = y;
        outPosition += outStride;
        if (steps > 0)
            gain *= step;
    }
    mLevel.Set(0, 0, gain);
    return true;
}

bool CGain::PassUnity(const CProcessContext& context) noexcept
{
    const int channels = mFrames.GetOutputsCount();
    Containers::IVector<IAudioStream>* inputs = context.inputs;
    Containers::IVector<IAudioStream>* outputs = context.outputs;
    if (mFrames.GetInputsCount() != channels || inputs == nullptr || outputs == nullptr ||
        outputs->GetCount() < channels || inputs->GetCount() < channels)
        return false;
    const int n = context.samplesCount;
    if (channels == 1)
    {
        PassOne(inputs->GetItem(0), outputs->GetItem(0), n);
        return true;
    }
    // More channels on two vectors: in place when they name the same streams, entry by entry,
    // asked all first so that a false answer has written nothing; otherwise the frame loop's
    // order across channels counts.
    if (channels > kMaxInPlaceChannels)
        return false;
    std::array<IAudioStream*, kMaxInPlaceChannels> streams;
    for (int c = 0; c < channels; ++c)
    {
        IAudioStream& stream = outputs->GetItem(c);
        if (&inputs->GetItem(c) != &stream)
            return false;
        streams[static_cast<std::size_t>(c)] = &stream;
    }
    for (int c = 0; c < channels; ++c)
        CleanStreamInPlace(*streams[static_cast<std::size_t>(c)], n);
    return true;
}

void CGain::PassOne(IAudioStream& input, IAudioStream& output, int n) noexcept
{
    if (&input == &output)
    {
        CleanStreamInPlace(output, n);
        return;
    }
    const float* source = input.GetData();
    const std::ptrdiff_t inStride = input.GetStride();
    float* target = output.GetDataForWriting();
    if (target == nullptr)
        return;
    const std::ptrdiff_t outStride = output.GetStride();
    if (source == nullptr)
    {
        for (int i = 0; i < n; ++i)
            target[i * outStride] = 0.0f;
        return;
    }
    // Sample k read, then sample k written, as the frame loop does for one channel: an output
    // overlapping its input ends as there.
    DSP::Detail::CopyCleanSamples(source, inStride, target, outStride, n);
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
    {
        const auto factor = static_cast<float>(mIncrementGain(increments.GetValue(0)));
        mLevel.Set(slot, 0, factor);
        if (slot == 1)
            mStep = factor;
    }
}

inline void CGain::ProcessFrame(float* frame) noexcept
{
    const float gain = mLevel[0];
    const int outputs = mFrames.GetOutputsCount();
    for (int c = 0; c < outputs; ++c)
        frame[c] = DSP::Detail::FlushToZero(frame[c] * gain);
}

} // namespace Velmor::Audio::DSP::Filters
