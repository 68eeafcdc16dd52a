/*
 * Provides buffers with a process context over them, and three modules whose output can be worked
 * out by hand. A test builds SChannels, hands its context to a module or a chain of modules, and
 * reads the result through Output. The modules reach samples through the context's streams, while
 * public counters and recorded values let the test see which calls arrived. A clone of the gain or
 * delay module starts from its source's current state, counters included, rather than as a fresh
 * module.
 */
#pragma once

// Blocks of audio and small modules for the aggregate, chain and bypass manager tests.

#include "TestFilter.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProperties.h"
#include "Velmor/Containers/TPointersValueVector.h"
#include "Velmor/Core/CDirty.h"
#include "Velmor/CoreUtilities/TDynamicCollection.h"
#include "Velmor/Math/CConstantFunction.h"

#include <memory>
#include <vector>

namespace Velmor::Audio::DSP::Testing
{

/** inputs and outputs channels of n samples each, inputs filled by a function of (channel,
    sample), outputs with a marker, and a context over them. */
struct SChannels
{
    // Fills the vectors first and takes pointers into them afterwards, so their sizes are final
    // when the streams are made. A null input function leaves the inputs at 0, while the outputs
    // start at 9 so that an output nobody wrote differs from one written with zeros.
    SChannels(int inputsCount, int outputsCount, int n, float (*input)(int, int) = nullptr)
        : in(static_cast<std::size_t>(inputsCount), std::vector<float>(static_cast<std::size_t>(n), 0.0f)),
          out(static_cast<std::size_t>(outputsCount), std::vector<float>(static_cast<std::size_t>(n), 9.0f))
    {
        for (int c = 0; c < inputsCount; ++c)
            for (int k = 0; k < n && input != nullptr; ++k)
                in[c][k] = input(c, k);
        // At least one element is allocated, so a side without channels still has an array behind
        // its empty collection.
        inStreams = new CAudioStream[static_cast<std::size_t>(std::max(inputsCount, 1))];
        outStreams = new CAudioStream[static_cast<std::size_t>(std::max(outputsCount, 1))];
        // The streams view the vectors' storage, so resizing in or out later could leave them
        // pointing at freed memory.
        for (int c = 0; c < inputsCount; ++c)
            inStreams[c] = CAudioStream(in[c].data(), n);
        for (int c = 0; c < outputsCount; ++c)
            outStreams[c] = CAudioStream(out[c].data(), n);
        inputs = std::make_unique<CAudioStreams>(inputsCount, inStreams, true);
        outputs = std::make_unique<CAudioStreams>(outputsCount, outStreams, true);
        context.inputs = inputs.get();
        context.outputs = outputs.get();
        context.samplesCount = n;
    }
    /** Output channel c as the streams show it (a silent stream reads as zeros). */
    std::vector<float> Output(int c) const
    {
        // The buffer of a silent stream may still hold the marker 9 or older samples, so it is not
        // read. c must be below the outputs count given to the constructor: with 0 outputs,
        // outStreams has one element but out has none.
        if (outStreams[c].IsSilent())
            return std::vector<float>(out[c].size(), 0.0f);
        return out[c];
    }

    std::vector<std::vector<float>> in, out;
    // These are the arrays behind inputs and outputs, kept here so that a test can reach a single
    // stream and Output can ask whether it is silent.
    CAudioStream* inStreams = nullptr;
    CAudioStream* outStreams = nullptr;
    // The unique_ptr members make the struct non-copyable, which matters because a copy's context
    // and streams would still point into the original.
    std::unique_ptr<CAudioStreams> inputs, outputs;
    CProcessContext context;
};

/** CTestFilter without the recording (which may allocate): output = input × gain, counting
    the blocks it ran and skipped. */
class CGainFilter : public CTestFilter
{
public:
    explicit CGainFilter(int channels = 1, int tail = 0, double gain = 1.0) : CTestFilter(channels, tail)
    {
        // mGain is inherited, so it cannot go in the initializer list. The value holds until
        // OnInputParamsChange replaces it with parameter 0.
        mGain = gain;
    }
    IFilter* Clone() const override { return new CGainFilter(*this); }
    int mProcessed = 0;
    int mSkipped = 0;

protected:
    void OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept override
    {
        mGain = values.GetValue(0);
    }
    void OnSilence(int) noexcept override { ++mSkipped; }
    void OnProcess(const CProcessContext& context) noexcept override
    {
        // Counts the block before the null check, so a block without streams counts as run too.
        ++mProcessed;
        if (context.inputs == nullptr || context.outputs == nullptr)
            return;
        // Outputs beyond the number of inputs are left as they were.
        const int channels = std::min(context.inputs->GetCount(), context.outputs->GetCount());
        for (int c = 0; c < channels; ++c)
        {
            IAudioStream& in = context.inputs->GetItem(c);
            IAudioStream& out = context.outputs->GetItem(c);
            const float* source = in.GetData();
            const long long stride = in.GetStride();
            float* target = out.GetDataForWriting();
            // The output's size caps the loop, so the input must hold at least as many samples as
            // are written. Sample k is read before it is written, which lets input and output be
            // the same stream.
            for (int k = 0; k < context.samplesCount && k < out.GetSize(); ++k)
                target[k * out.GetStride()] = static_cast<float>(source[k * stride] * mGain);
        }
    }
};

/** A mono module delaying its input by a latency it reports; optionally handles its own
    bypass (then it passes the input through undelayed while bypassed). */
class CDelayFilter : public CBaseCoreDSPFilter
{
public:
    // The line has one cell more than the latency, since a sample is written before the delayed
    // one is read: latency 2 needs 3 cells. The latency must be 0 or more, as -1 would give an
    // empty line and a modulo by zero in OnProcess.
    explicit CDelayFilter(int latency, bool handlesBypass = false)
        : mProcessInfo(1, 1), mHandlesBypass(handlesBypass), mLine(static_cast<std::size_t>(latency) + 1, 0.0f)
    {
        mLatency = latency;
    }
    IFilter* Clone() const override { return new CDelayFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override
    {
        static const CFilterProductInfo info("Maker", "Delay");
        return info;
    }
    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    bool HandlesBypass() const override { return mHandlesBypass; }
    void SetBypass(bool bypassed) override
    {
        // Counts each call, even one that repeats the current state.
        ++mBypassCalls;
        CBaseCoreDSPFilter::SetBypass(bypassed);
    }
    int mBypassCalls = 0;

protected:
    // mWrite may stay where it is, because in a circular line of zeros the start position makes no
    // difference.
    void OnReset() override { std::fill(mLine.begin(), mLine.end(), 0.0f); }
    void OnProcess(const CProcessContext& context) noexcept override
    {
        if (context.inputs == nullptr || context.outputs == nullptr || context.inputs->GetCount() < 1 ||
            context.outputs->GetCount() < 1)
            return;
        IAudioStream& in = context.inputs->GetItem(0);
        IAudioStream& out = context.outputs->GetItem(0);
        const float* source = in.GetData();
        const int stride = in.GetStride();
        float* target = out.GetDataForWriting();
        const std::size_t size = mLine.size();
        for (int k = 0; k < context.samplesCount; ++k)
        {
            const float x = source[static_cast<long long>(k) * stride];
            // Writes first, then reads the next cell, which is the oldest. With latency 2, samples
            // a, b, c go to cells 0, 1, 2; the reads hit cells 1 and 2, both still 0, and then
            // cell 0, which holds a, two samples late. With latency 0 the single cell returns x
            // itself.
            mLine[mWrite] = x;
            const float delayed = mLine[(mWrite + 1) % size];
            mWrite = (mWrite + 1) % size;
            // The line is fed during bypass too, so when bypass ends the delayed signal continues
            // from the latest input.
            target[k] = mHandlesBypass && mBypassed ? x : delayed;
        }
    }

private:
    CProcessInfo mProcessInfo;
    bool mHandlesBypass;
    std::vector<float> mLine;
    std::size_t mWrite = 0;
};

/** A mono pass-through module with output values: two output parameters, one private output
    and one output curve, all settable by the test. */
class COutputsFilter : public CBaseCoreDSPFilter
{
public:
    COutputsFilter() : mProcessInfo(1, 1), mOutputs(2), mPrivateOutputs(1)
    {
        using DataModel::Objects::CParamInfo;
        using DataModel::Objects::EParamType;
        mInputParamsInfo.SetSize(2, false);
        mInputParamsInfo[0] = CParamInfo(EParamType::Real, "Gain", "", "", nullptr, 0.0, 2.0, 1.0);
        mInputParamsInfo[1] = CParamInfo(EParamType::Real, "Mix", "", "", nullptr, 0.0, 1.0, 0.25);
        // The sizes must agree with the value vectors made above: two output parameters for
        // mOutputs(2), and one private output for mPrivateOutputs(1).
        mOutputParamsInfo.SetSize(2, false);
        mOutputParamsInfo[0] = CParamInfo(EParamType::Real, "Level", "", "", nullptr, 0.0, 1.0, 0.0);
        mOutputParamsInfo[1] = CParamInfo(EParamType::Real, "Peak", "", "", nullptr, 0.0, 1.0, 0.0);
        mPrivateOutputParamsInfo.SetSize(1, false);
        mPrivateOutputParamsInfo[0] = CParamInfo(EParamType::Real, "Meter", "", "", nullptr, 0.0, 1.0, 0.0);
        mOutputCurvesInfo.SetSize(1, false);
        mOutputCurvesInfo[0] = DataModel::Objects::CCurveInfo("Response");
        mCurves.SetCount(1);
        // Stores the address of this object's own mCurve, which is why the copy constructor sets
        // it again.
        mCurves.SetValue(0, mCurve);
        mCurveFlags.SetSize(1, false);
        mValues.reserve(8); // recording the values of a block allocates nothing
        mFlags.reserve(8);
    }
    // IFilter is a virtual base, so the most derived class constructs it. mCurves is rebuilt in
    // the body instead of copied: a copied pointer would lead to the source's mCurve and dangle
    // once the source is gone.
    COutputsFilter(const COutputsFilter& other)
        : IFilter(),
          CBaseCoreDSPFilter(other),
          mValues(other.mValues),
          mProcessInfo(other.mProcessInfo),
          mOutputs(other.mOutputs),
          mPrivateOutputs(other.mPrivateOutputs),
          mCurve(other.mCurve)
    {
        mCurves.SetCount(1);
        mCurves.SetValue(0, mCurve);
        mCurveFlags.SetSize(1, false);
    }
    IFilter* Clone() const override { return new COutputsFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override
    {
        static const CFilterProductInfo info("Maker", "Outputs");
        return info;
    }
    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    const Containers::IConstValueVector<double>& GetOutputParamsValues() const override { return mOutputs; }
    const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
    {
        return mPrivateOutputs;
    }
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return mCurves;
    }
    IDirtyFlags& GetOutputCurvesDirtyFlags() override { return mCurveFlags; }

    /** The last parameter values handed over, and whether each was flagged. */
    std::vector<double> mValues;
    std::vector<bool> mFlags;
    // Gives the test write access to the same object that GetOutputParamsValues returns, so a
    // change is visible to callers at once.
    CParamsValues& Outputs() { return mOutputs; }
    CParamsValues& PrivateOutputs() { return mPrivateOutputs; }
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>& CurveFlags() { return mCurveFlags; }
    const Math::IFunction& Curve() const { return mCurve; }

    // Replaces the base class's handling without calling it, so the values are recorded here and
    // go no further. Set 0 of the dirty flags belongs to the parameters.
    void SetInputParamsValues(const IConstFilterProperties& values) noexcept override
    {
        const auto& params = values.GetParamsValues();
        const auto& flags = values.GetDirtyFlags(0);
        mValues.assign(static_cast<std::size_t>(params.GetCount()), 0.0);
        mFlags.assign(static_cast<std::size_t>(params.GetCount()), false);
        for (int i = 0; i < params.GetCount(); ++i)
        {
            mValues[i] = params.GetValue(i);
            // If there are fewer flags than values, the rest count as not flagged; the index test
            // has to come before GetItem.
            mFlags[i] = i < flags.GetCount() && flags.GetItem(i).IsDirty();
        }
    }

private:
    CProcessInfo mProcessInfo;
    CParamsValues mOutputs;
    CParamsValues mPrivateOutputs;
    // Declared before mCurves, so it is destroyed after the vector that points to it.
    Math::CConstantFunction mCurve{3.0};
    Containers::TPointersValueVector<Math::IFunction> mCurves;
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> mCurveFlags;
};

} // namespace Velmor::Audio::DSP::Testing
