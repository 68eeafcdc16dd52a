#pragma once

#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Detail/FlushToZero.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProperties.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterPropertiesVariations.h"
#include "Velmor/Core/Storage/Array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Velmor::Audio::DSP
{

/** Turns a block of float streams into frames, one sample of every channel at a time, for a
    module that computes per sample (T is double, or float for the gain module). A module gets
    one from TFrameModule, which runs the block protocol; the module sizes it in OnInit.

    The module provides, all noexcept:
        void ProcessFrame(T* frame);                       // the frame in place
        void SetParamsIncrements(const Containers::IConstValueVector<double>& increments, int slot);
        void StepParams(int slot);                         // folds slot into slot - 1
        void UpdateControl();                              // control-rate update
    An infinite or not-a-number input sample enters the frame as 0. The block loop allocates
    nothing and calls nothing virtual per sample. */
/** The control-rate shift of modules whose control update designs coefficients (sines, powers,
    exponentials): while a parameter moves they redesign every 32 samples, not after every sample.
    The parameter values themselves still ramp per sample and the block ends on the exact end
    design, so only the coefficients between two grid points lag the ramp, by under a millisecond. */
inline constexpr int kDesignControlShift = 5;

template <class T>
class CFrameProcessor
{
public:
    struct CFrameLayout
    {
        int inputsCount = 0;
        int outputsCount = 0;
        /** The control-rate update runs every 2^shift samples. */
        int controlShift = 0;
    };

    explicit CFrameProcessor(const CFrameLayout& layout) : mControlMask((1 << (layout.controlShift & 31)) - 1)
    {
        SetChannelsCount(layout.inputsCount, layout.outputsCount);
    }
    CFrameProcessor(const CFrameProcessor& other) = default;
    CFrameProcessor& operator=(const CFrameProcessor& other) = default;

    /** [not audio] Frame of max(inputs, outputs) samples; new samples and cursors are zeroed,
        capacity only grows. */
    void SetChannelsCount(int inputs, int outputs)
    {
        inputs = std::max(inputs, 0);
        outputs = std::max(outputs, 0);
        mFrame.SetCount(std::max(inputs, outputs));
        mInputs.SetCount(inputs);
        mOutputs.SetCount(outputs);
    }

    int GetInputsCount() const noexcept { return mInputs.GetCount(); }
    int GetOutputsCount() const noexcept { return mOutputs.GetCount(); }
    int GetControlMask() const noexcept { return mControlMask; }
    /** After BeginBlock answered true: input i's first sample and stride as the block's cursor
        holds them. */
    const float* GetInputData(int i) const noexcept { return mInputs[i].data; }
    int GetInputStride(int i) const noexcept { return mInputs[i].stride; }
    /** [audio thread] After BeginBlock answered true: whether the frames of an n-sample block
        may read inputs first and on ahead of their frame (ReadAhead): no output shares their
        samples, but as their own moving cursor, whose sample is written after its frame read it. */
    bool ReadsAhead(int first, int n) const noexcept
    {
        for (int k = std::max(first, 0); k < mInputs.GetCount(); ++k)
            for (int j = 0; j < mOutputs.GetCount(); ++j)
                if ((!SameCursor(mOutputs[j], mInputs[k]) || mInputs[k].stride == 0) &&
                    Overlap(mOutputs[j], mInputs[k], n))
                    return false;
        return true;
    }
    /** [audio thread] Input i's sample of a later frame of the block, as that frame will read it;
        only where ReadsAhead allows. */
    T ReadAhead(int i, int frame) const noexcept
    {
        const SCursor& in = mInputs[i];
        return in.data != nullptr
                   ? static_cast<T>(Detail::FiniteOrZero(in.data[static_cast<std::ptrdiff_t>(frame) * in.stride]))
                   : T(0);
    }
    T* GetFrame() noexcept { return mFrame.GetData(); }

    /** A block's one input and one output, for a module's own one-channel loop, which must keep
        ProcessBlock's order of reads, flushes, steps and control updates. */
    struct SMonoBlock
    {
        const float* in = nullptr;
        std::ptrdiff_t inStride = 0;
        float* out = nullptr;
        std::ptrdiff_t outStride = 0;
        /** Parameter-increment slots: 0 without variations. */
        int steps = 0;
        int controlMask = 0;
    };
    /** A one-channel block's reads and writes in ProcessBlock's order, each moving on by its
        stride; a loop keeps its own copy, whose positions then stay in registers. */
    class CMonoCursor
    {
    public:
        explicit CMonoCursor(const SMonoBlock& io) noexcept
            : mIn(io.in), mInStride(io.inStride), mOut(io.out), mOutStride(io.outStride)
        {
        }
        /** The next input sample: 0 without an input, an infinite or not-a-number one as 0. */
        double Read() noexcept
        {
            const double x = mIn != nullptr ? static_cast<double>(Detail::FiniteOrZero(mIn[mInPosition])) : 0.0;
            mInPosition += mInStride;
            return x;
        }
        /** y narrowed and flushed into the next output sample, where there is an output. */
        void Write(double y) noexcept
        {
            if (mOut != nullptr)
                mOut[mOutPosition] = Detail::NarrowAndFlush(y);
            mOutPosition += mOutStride;
        }

    private:
        const float* mIn;
        std::ptrdiff_t mInStride;
        float* mOut;
        std::ptrdiff_t mOutStride;
        std::ptrdiff_t mInPosition = 0;
        std::ptrdiff_t mOutPosition = 0;
    };
    /** [audio thread] After BeginBlock answered true: false unless the block has one input and
        one output. */
    bool GetMonoBlock(const CProcessContext& context, SMonoBlock& block) const noexcept
    {
        if (GetInputsCount() != 1 || GetOutputsCount() != 1 || context.outputs == nullptr ||
            context.outputs->GetCount() < 1)
            return false;
        block.steps = 0;
        if (context.variations != nullptr)
            block.steps = context.variations->GetIncrements(static_cast<int>(EFilterPropertyKind::Params)).GetCount();
        block.in = GetInputData(0);
        block.inStride = GetInputStride(0);
        IAudioStream& output = context.outputs->GetItem(0);
        block.out = output.GetDataForWriting();
        block.outStride = output.GetStride();
        block.controlMask = mControlMask;
        return true;
    }
    /** [audio thread] A one-channel block in ProcessBlock's order: each input sample (0 without
        an input, an infinite or not-a-number one as 0) through sample(x), its result narrowed and
        flushed into the output; then, while values move, the module's steps and, on the control
        grid, its UpdateControl followed by designed(). */
    template <class Module, class Sample, class Designed>
    static void RunMonoBlock(Module& module, const SMonoBlock& io, int samplesCount, Sample&& sample,
                             Designed&& designed) noexcept
    {
        CMonoCursor cursor(io);
        for (int i = 0; i < samplesCount; ++i)
        {
            cursor.Write(sample(cursor.Read()));
            if (io.steps > 0)
            {
                for (int slot = io.steps; slot >= 1; --slot)
                    module.StepParams(slot);
                if ((i & io.controlMask) == 0)
                {
                    module.UpdateControl();
                    designed();
                }
            }
        }
    }

    /** [audio thread] RunMonoBlock on a straight ramp (io.steps is 1) for a module whose
        StepParams(1) is ramp.Step(1) alone and whose sample(x) reads no ramp value: the values
        step in registers, each as TRamp::Step would (a factor or a sum), and reach the ramp
        before each control update and at the end, so the same samples and the same ramp. */
    template <class Module, class Ramp, class Sample, class Designed>
    static void RunStraightMonoBlock(Module& module, Ramp& ramp, const SMonoBlock& io, int samplesCount,
                                     Sample&& sample, Designed&& designed) noexcept
    {
        auto values = ramp.GetSlot(0);
        const auto steps = ramp.GetSlot(1);
        CMonoCursor cursor(io);
        for (int i = 0; i < samplesCount; ++i)
        {
            cursor.Write(sample(cursor.Read()));
            for (int k = 0; k < Ramp::kCount; ++k)
            {
                const auto at = static_cast<std::size_t>(k);
                values[at] = Ramp::IsGeometric(k) ? values[at] * steps[at] : values[at] + steps[at];
            }
            if ((i & io.controlMask) == 0)
            {
                ramp.SetValues(values);
                module.UpdateControl();
                designed();
            }
        }
        ramp.SetValues(values);
    }

    /** [audio thread] False, touching nothing, when the block lacks streams the frame needs.
        Otherwise hands the block's start values and parameter increments to the module and
        points the cursors at the streams (output streams lose their silent flag). */
    template <class Module>
    bool BeginBlock(Module& module, const CProcessContext& context) noexcept
    {
        if (!HasStreams(context.inputs, mInputs.GetCount()) || !HasStreams(context.outputs, mOutputs.GetCount()))
            return false;
        if (context.variations != nullptr)
        {
            module.SetInputParamsValues(context.variations->GetCurrent());
            const IConstFilterPropertiesVariations::IIncrements& increments =
                context.variations->GetIncrements(static_cast<int>(EFilterPropertyKind::Params));
            for (int j = 0; j < increments.GetCount(); ++j)
                module.SetParamsIncrements(increments.GetItem(j), j + 1);
        }
        // Counts and cursors in locals: the stream calls could otherwise change them, as far as
        // the compiler knows, and each would be read again after every call.
        const int inputs = mInputs.GetCount();
        SCursor* in = mInputs.GetData();
        for (int i = 0; i < inputs; ++i)
        {
            IAudioStream& stream = context.inputs->GetItem(i);
            in[i] = {stream.GetData(), stream.GetStride(), 0};
        }
        const int outputs = mOutputs.GetCount();
        SOutputCursor* out = mOutputs.GetData();
        for (int i = 0; i < outputs; ++i)
        {
            IAudioStream& stream = context.outputs->GetItem(i);
            out[i] = {stream.GetDataForWriting(), stream.GetStride(), 0};
        }
        return true;
    }

    /** [audio thread] The block loop over the context's samples, after BeginBlock answered true. */
    template <class Module>
    void ProcessBlock(Module& module, const CProcessContext& context) noexcept
    {
        int steps = 0;
        if (context.variations != nullptr)
            steps = context.variations->GetIncrements(static_cast<int>(EFilterPropertyKind::Params)).GetCount();
        const int inputs = mInputs.GetCount();
        const int outputs = mOutputs.GetCount();
        T* frame = mFrame.GetData();
        SCursor* in = mInputs.GetData();
        SOutputCursor* out = mOutputs.GetData();
        for (int i = 0; i < context.samplesCount; ++i)
        {
            RunFrame(module, frame, in, inputs, out, outputs);
            if (steps > 0)
            {
                for (int slot = steps; slot >= 1; --slot)
                    module.StepParams(slot);
                if ((i & mControlMask) == 0)
                    module.UpdateControl();
            }
        }
    }

    /** [audio thread] After BeginBlock answered true: the block's next count frames, reads and
        writes as ProcessBlock does them, without steps or control updates. For a module that
        knows what those would do between two of its designs and does it itself, in ProcessBlock's
        order. */
    template <class Module>
    void ProcessFrames(Module& module, int count) noexcept
    {
        const int inputs = mInputs.GetCount();
        const int outputs = mOutputs.GetCount();
        T* frame = mFrame.GetData();
        SCursor* in = mInputs.GetData();
        SOutputCursor* out = mOutputs.GetData();
        for (int i = 0; i < count; ++i)
            RunFrame(module, frame, in, inputs, out, outputs);
    }

    /** [audio thread] After BeginBlock answered true, the block loop of a module that leaves
        every sample as it is: each output gets its input as the frame loop would pass it (not
        finite or denormal reads +0), one channel at a time in a loop the compiler vectorises.
        Answers false, writing nothing, when an output overlaps another channel's input: the
        frame loop's order then matters. */
    bool PassBlock(const CProcessContext& context) noexcept
    {
        const int n = context.samplesCount;
        const int inputs = mInputs.GetCount();
        const int outputs = mOutputs.GetCount();
        const SCursor* in = mInputs.GetData();
        const SOutputCursor* out = mOutputs.GetData();
        for (int j = 0; j < outputs; ++j)
            for (int k = 0; k < inputs; ++k)
                if ((k != j || !SameCursor(out[j], in[k])) && Overlap(out[j], in[k], n))
                    return false;
        for (int j = 0; j < outputs; ++j)
        {
            float* samples = out[j].data;
            if (samples == nullptr)
                continue;
            const std::ptrdiff_t outStride = out[j].stride;
            const float* source = j < inputs ? in[j].data : nullptr;
            if (source == nullptr)
            {
                for (int i = 0; i < n; ++i)
                    samples[i * outStride] = 0.0f;
                continue;
            }
            Detail::CopyCleanSamples(source, in[j].stride, samples, outStride, n);
        }
        return true;
    }

private:
    struct SCursor
    {
        const float* data = nullptr;
        int stride = 0;
        std::int64_t position = 0;
    };
    struct SOutputCursor
    {
        float* data = nullptr;
        int stride = 0;
        std::int64_t position = 0;
    };

    /** One frame of ProcessBlock: the inputs read, the module's frame, the outputs written. */
    template <class Module>
    [[gnu::always_inline]] static void RunFrame(Module& module, T* frame, SCursor* in, int inputs, SOutputCursor* out,
                                                int outputs) noexcept
    {
        for (int j = 0; j < inputs; ++j)
        {
            frame[j] = in[j].data != nullptr ? static_cast<T>(Detail::FiniteOrZero(in[j].data[in[j].position])) : T(0);
            in[j].position += in[j].stride;
        }
        for (int j = inputs; j < outputs; ++j)
            frame[j] = T(0);
        module.ProcessFrame(frame);
        for (int j = 0; j < outputs; ++j)
        {
            if (out[j].data != nullptr)
            {
                if constexpr (std::is_same_v<T, float>)
                    out[j].data[out[j].position] = frame[j];
                else
                    out[j].data[out[j].position] = Detail::NarrowAndFlush(frame[j]);
            }
            out[j].position += out[j].stride;
        }
    }

    template <class A, class B>
    static bool Overlap(const A& a, const B& b, int n) noexcept
    {
        if (a.data == nullptr || b.data == nullptr || n <= 0)
            return false;
        // Byte ranges as addresses, so that no pointer is formed outside a stream.
        const auto span = [n](const auto& c) {
            const auto first = reinterpret_cast<std::uintptr_t>(c.data);
            const auto last = first + static_cast<std::uintptr_t>(static_cast<std::ptrdiff_t>(n - 1) * c.stride *
                                                                  static_cast<std::ptrdiff_t>(sizeof(float)));
            return std::pair{std::min(first, last), std::max(first, last) + sizeof(float)};
        };
        const auto [a0, a1] = span(a);
        const auto [b0, b1] = span(b);
        return a0 < b1 && b0 < a1;
    }
    template <class A, class B>
    static bool SameCursor(const A& a, const B& b) noexcept
    {
        return static_cast<const void*>(a.data) == static_cast<const void*>(b.data) && a.stride == b.stride;
    }

    static bool HasStreams(Containers::IVector<IAudioStream>* streams, int needed) noexcept
    {
        return needed == 0 || (streams != nullptr && streams->GetCount() >= needed);
    }

    Core::Array<T> mFrame;
    Core::Array<SCursor> mInputs;
    Core::Array<SOutputCursor> mOutputs;
    int mControlMask;
};

} // namespace Velmor::Audio::DSP
